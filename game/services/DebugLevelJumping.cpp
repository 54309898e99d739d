/*
 * Stores a chosen level index as the saved progress, then raises the event that enters play. The
 * progress is set first, so that listeners reading it find the new level. Without a catalogue
 * neither step happens.
 */
#include "game/services/DebugLevelJumping.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/databank/Event.h"
#include "game/levels/LevelsBank.h"

namespace game {

void DebugLevelJumping::GoToLevel() {
    if (!levelsBank) {
        engine::Log::Error("DebugLevelJumping on \"" + gameObject().name() + "\": no levelsBank");
        return;
    }
    // A jump moves the progress itself, so it is no replay of an earlier room.
    levelsBank->SetProgress(levelID);
    engine::Log::Info("debug: jump to level " + std::to_string(levelID));
    // With no event set the progress has still moved, but nothing here enters the level.
    if (onInGameEnter) onInGameEnter->Invoke();
}

LL_REGISTER_TYPE(DebugLevelJumping, "DebugLevelJumping") {
    t.Base<engine::Component>();
    t.Field("levelsBank", &DebugLevelJumping::levelsBank, "the level catalogue");
    t.Field("levelID", &DebugLevelJumping::levelID, "saved level index to jump to (-1 = tutorial)").Min(-1);
    t.Field("onInGameEnter", &DebugLevelJumping::onInGameEnter, "event raised after the jump");
    t.Op("GoToLevel", &DebugLevelJumping::GoToLevel);
}

}  // namespace game
