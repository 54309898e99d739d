#pragma once
// The rating prompt's test buttons.
#include "engine/core/Component.h"

namespace game {

class Sample : public engine::Component {
public:
    // Counts one significant event toward the rating prompt.
    void IncreaseEvent();
    // Asks the rating prompt to show itself now.
    void ShowRatePopup();
};

}  // namespace game
