#pragma once
// The desktop's keys: R restarts the level, Esc goes back to the menu. Both go through the
// same scene events as the on-screen buttons. R does nothing while a screen over the room is
// open (the ending: there is no room in play to restart).
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "game/ui/UIBehaviourBase.h"

namespace game {

class GameKeys : public engine::Component {
public:
    engine::SceneEvent onRestartKey;                             // R
    engine::SceneEvent onMenuKey;                                // Esc
    std::vector<engine::Ref<UIBehaviourBase>> restartBlockedBy;  // screens during which R is ignored

    void Update() override;

private:
    bool RestartBlocked() const;
};

}  // namespace game
