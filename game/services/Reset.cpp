/*
 * Deletes all saved prefs and then requests a scene reload, in that order, so that the scene
 * starts again without the old values; RELOAD alone keeps them.
 */
#include "game/services/Reset.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"

namespace game {

void Reset::RESET_PLAYER_PREFS() {
    engine::Prefs::DeleteAll();
    engine::Log::Info("saved data reset");
    RELOAD();
}

void Reset::RELOAD() {
    engine::Platform::RequestSceneReload();
}

LL_REGISTER_TYPE(Reset, "Reset") {
    t.Base<engine::Component>();
    t.Op("RESET_PLAYER_PREFS", &Reset::RESET_PLAYER_PREFS);
    t.Op("RELOAD", &Reset::RELOAD);
}

}  // namespace game
