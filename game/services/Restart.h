#pragma once
// The restart button: the level content is reset behind the covered screen by whatever
// `onRestart` calls.
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace game {

class Restart : public engine::Component {
public:
    engine::SceneEvent onRestart;  // raised while the transition covers the screen

    void RESTART_LEVEL();
};

}  // namespace game
