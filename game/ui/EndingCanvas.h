#pragma once
// The screen after a won level. Its two buttons lead, behind the transition, to the next room
// or to the menu; the choice's scene event is raised while the transition covers the screen,
// then the screen closes. Its title names the room just cleared.
#include "engine/core/SceneEvent.h"
#include "engine/ui/Text.h"
#include "game/ui/UIBehaviourBase.h"

namespace game {

class LevelsBank;

class EndingCanvas : public UIBehaviourBase {
public:
    engine::Ref<engine::Text> titleText;  // "Room N cleared!"
    LevelsBank* levelsBank = nullptr;     // read when the screen opens, before the index moves on

    engine::SceneEvent onNextRoom;     // raised, screen covered, when the next room was chosen
    engine::SceneEvent onGoingToMenu;  // raised, screen covered, when the menu was chosen

    // Opens with the title of the room the saved index names now (the cleared one: the level's
    // ending opens this screen before it advances the index).
    void Open() override;
    // Bound to the next-room button.
    void NextRoom();
    // Bound to the menu button.
    void GoToMenu();

private:
    void NextLevelClosing();
    void GoToMenuClosing();
};

}  // namespace game
