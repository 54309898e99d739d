/*
 * Shows the menu and starts play from it: PLAY hands a callback to the screen transition, and that
 * callback raises onPlay and then closes the menu.
 */
#include "game/ui/MenuCanvas.h"

#include "engine/core/Registry.h"
#include "game/ui/UITransition.h"

namespace game {

void MenuCanvas::Open() {
    open_ = true;
    // Rearms PLAY, which ignores further presses once one has been accepted.
    starting_ = false;
    UIBehaviourBase::Open();
    onOpen.Invoke();
}

void MenuCanvas::Close() {
    open_ = false;
    UIBehaviourBase::Close();
}

void MenuCanvas::PLAY() {
    // A second press while the transition runs would load the level twice.
    if (!open_ || starting_) return;
    starting_ = true;
    UITransition* t = UITransition::Instance();
    if (!t) return;
    // The callback may run after this call, so it holds a Ref and does nothing if the menu is gone
    // by then.
    engine::Ref<MenuCanvas> self(this);
    t->StartTransition([self] {
        if (MenuCanvas* m = self.get()) {
            m->onPlay.Invoke();
            m->Close();
        }
    });
}

LL_REGISTER_TYPE(MenuCanvas, "MenuCanvas") {
    t.Base<UIBehaviourBase>();
    t.Field("onPlay", &MenuCanvas::onPlay, "raised behind the covered screen when play is pressed");
    t.Field("onOpen", &MenuCanvas::onOpen, "raised every time the menu shows");
    t.Op("PLAY", &MenuCanvas::PLAY);
}

}  // namespace game
