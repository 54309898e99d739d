#pragma once
// The screen after a won level. Its two buttons lead, behind the transition, to the next room
// or to the menu; the choice's scene event is raised while the transition covers the screen,
// then the screen closes.
#include "engine/core/SceneEvent.h"
#include "game/ui/UIBehaviourBase.h"

namespace game {

class EndingCanvas : public UIBehaviourBase {
public:
    engine::SceneEvent onNextRoom;     // raised, screen covered, when the next room was chosen
    engine::SceneEvent onGoingToMenu;  // raised, screen covered, when the menu was chosen

    // Bound to the next-room button.
    void NextRoom();
    // Bound to the menu button.
    void GoToMenu();

private:
    void NextLevelClosing();
    void GoToMenuClosing();
};

}  // namespace game
