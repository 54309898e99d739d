#pragma once
// Abstract base of the game's screens: something that opens and closes.
#include "engine/core/Component.h"

namespace game {

class UIBehaviour : public engine::Component {
public:
    virtual void Open() = 0;
    virtual void Close() = 0;
};

}  // namespace game
