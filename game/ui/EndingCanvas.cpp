#include "game/ui/EndingCanvas.h"

#include "engine/core/Registry.h"
#include "game/levels/LevelsBank.h"
#include "game/ui/UITransition.h"

namespace game {

LL_REGISTER_TYPE(EndingCanvas, "EndingCanvas") {
    t.Base<UIBehaviourBase>();
    t.Field("onNextRoom", &EndingCanvas::onNextRoom,
            "raised while the transition covers the screen, for the next room");
    t.Field("onGoingToMenu", &EndingCanvas::onGoingToMenu,
            "raised while the transition covers the screen, for the menu");
    t.Field("titleText", &EndingCanvas::titleText, "the title naming the room just cleared");
    t.Field("levelsBank", &EndingCanvas::levelsBank, "the level catalogue (the saved index)");
    t.Op("NextRoom", &EndingCanvas::NextRoom);
    t.Op("GoToMenu", &EndingCanvas::GoToMenu);
}

void EndingCanvas::Open() {
    if (engine::Text* title = titleText.get(); title && levelsBank) {
        if (levelsBank->IsTutorial())
            title->SetText("Training done!");
        else
            title->SetText("Room " +
                           std::to_string(static_cast<long long>(levelsBank->CurrentLevelID()) + 1) +
                           " cleared!");
    }
    UIBehaviourBase::Open();
}

// The transition outlives a screen that is destroyed meanwhile (a scene reload): the callback
// holds a handle and does nothing once the screen is gone.
void EndingCanvas::NextRoom() {
    if (UITransition* t = UITransition::Instance())
        t->StartTransition([self = engine::Ref<EndingCanvas>(this)] {
            if (self) self->NextLevelClosing();
        });
}

void EndingCanvas::GoToMenu() {
    // Esc is bound here too: in a room (the screen shut) it must not leave for the menu.
    if (!IsOpen()) return;
    if (UITransition* t = UITransition::Instance())
        t->StartTransition([self = engine::Ref<EndingCanvas>(this)] {
            if (self) self->GoToMenuClosing();
        });
}

void EndingCanvas::NextLevelClosing() {
    if (!onNextRoom.empty()) onNextRoom.Invoke();
    Close();
}

void EndingCanvas::GoToMenuClosing() {
    if (!onGoingToMenu.empty()) onGoingToMenu.Invoke();
    Close();
}

}  // namespace game
