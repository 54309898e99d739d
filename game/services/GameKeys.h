#pragma once
// The desktop's keys: R restarts the level, Esc goes back to the menu. Both go through the
// same scene events as the on-screen buttons.
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace game {

class GameKeys : public engine::Component {
public:
    engine::SceneEvent onRestartKey;  // R
    engine::SceneEvent onMenuKey;     // Esc

    void Update() override;
};

}  // namespace game
