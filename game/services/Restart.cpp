/*
 * The restart button's press hands onRestart to the running UITransition, which is left to raise
 * it; with no transition instance, the press does nothing.
 */
#include "game/services/Restart.h"

#include "engine/core/Registry.h"
#include "game/ui/UITransition.h"

namespace game {

void Restart::RESTART_LEVEL() {
    if (UITransition* t = UITransition::Instance()) t->StartTransition(onRestart);
}

LL_REGISTER_TYPE(Restart, "Restart") {
    t.Base<engine::Component>();
    t.Field("onRestart", &Restart::onRestart, "what resets the level while the screen is covered");
    t.Op("RESTART_LEVEL", &Restart::RESTART_LEVEL);
}

}  // namespace game
