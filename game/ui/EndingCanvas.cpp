#include "game/ui/EndingCanvas.h"

#include "engine/core/Registry.h"
#include "game/ui/UITransition.h"

namespace game {

LL_REGISTER_TYPE(EndingCanvas, "EndingCanvas") {
    t.Base<UIBehaviourBase>();
    t.Field("onNextRoom", &EndingCanvas::onNextRoom,
            "raised while the transition covers the screen, for the next room");
    t.Field("onGoingToMenu", &EndingCanvas::onGoingToMenu,
            "raised while the transition covers the screen, for the menu");
    t.Op("NextRoom", &EndingCanvas::NextRoom);
    t.Op("GoToMenu", &EndingCanvas::GoToMenu);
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
