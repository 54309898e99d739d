/*
 * Turns the saved level index into a live level and moves that index on after a win. Awake has to
 * come first, since it makes the bank work out which chapter and level the index stands for.
 * LoadLevel then relies on lastLevelData to find the copy it must remove before making the new
 * one. LevelEnded itself loads nothing; the next LoadLevel picks up the index it leaves behind.
 */
#include "game/levels/LevelManager.h"

#include "engine/audio/Audio.h"
#include "game/databank/Sfx.h"
#include <climits>
#include <string>
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/platform/Analytics.h"
#include "engine/render/Material.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelRoot.h"
#include "game/levels/LevelsBank.h"

namespace game {

void LevelManager::Awake() {
    if (levelsBank) levelsBank->Init();
}

// Callers pass their own name for the message and must return on false, because the code after the
// check dereferences levelsBank.
bool LevelManager::CheckBank(const char* operation) const {
    if (levelsBank) return true;
    engine::Log::Error("LevelManager on \"" + gameObject().path() + "\" has no levelsBank; " + operation +
                       " does nothing");
    return false;
}

void LevelManager::Paint(engine::Material* material, const char* field, const char* property,
                         const engine::Color& c) {
    if (material) {
        material->SetColor(property, c);
        return;
    }
    // One flag serves all the materials: after the first missing one is logged, the others are
    // skipped silently for as long as this component lives.
    if (reportedMissingMaterial_) return;
    reportedMissingMaterial_ = true;
    engine::Log::Error("LevelManager on \"" + gameObject().path() + "\" has no " + field +
                       "; that part of the scenery keeps its colour");
}

void LevelManager::LoadLevel() {
    if (!CheckBank("LoadLevel")) return;
    const int id = levelsBank->CurrentLevelID();
    // Complete, not Start: the publisher's dashboards count level starts this way.
    engine::Analytics::Progression(engine::ProgressionStatus::Complete, "Level_Start_" + std::to_string(id),
                                   0);
    engine::Log::Warning("WOW");

    // The scenery is painted before the level data is looked up, so a load that stops further down
    // still leaves the new chapter's colours.
    const Chapter& chapter = levelsBank->GetCurrentChapter();
    Paint(backgroundMaterial, "backgroundMaterial", "_Color", chapter.backgroundColor);
    Paint(groundMaterial, "groundMaterial", "_Color", chapter.groundColor);
    Paint(wallMaterial, "wallMaterial", "_Color", chapter.wallColor);
    Paint(wallTopMaterial, "wallTopMaterial", "_Color", chapter.wallTopColor);
    Paint(fogMaterial, "fogMaterial", "_Tint", chapter.fogColor);

    // The previous copy goes at the end of the frame.
    if (lastLevelData && lastLevelData->levelInstance)
        engine::Destroy(&lastLevelData->levelInstance->gameObject());

    // Replaced only now, as the old value was needed above to reach the previous copy. When it
    // becomes null, the next load has nothing to remove.
    lastLevelData = levelsBank->GetCurrentLevelData();
    if (!lastLevelData) return;  // the catalogue reported why
    const engine::TemplateRef& tmpl = lastLevelData->SelectedTemplate();
    if (!tmpl.prototype) {
        engine::Log::Error("the level \"" + lastLevelData->name() + "\" has no " +
                           lastLevelData->SelectedTemplateField() + "; nothing was loaded");
        return;
    }
    // Copying runs the root's Awake, which collects the devices, so the list is ready when Init is
    // called below.
    engine::GameObject* copy = scene()->Instantiate(*tmpl.prototype, &gameObject());
    auto* level = copy->GetComponent<LevelRoot>();
    if (!level) {
        engine::Log::Error("the root of level template \"" + tmpl.name +
                           "\" has no LevelSystem; nothing was loaded");
        // This copy must be destroyed here: levelInstance, the handle by which a later load
        // removes a level, is set only further down.
        engine::Destroy(copy);
        return;
    }
    // Stored before Init, so that code set off by the devices or by onLevelInitialized can already
    // reach the new level through its data.
    lastLevelData->levelInstance = engine::Ref<LevelRoot>(level);
    level->Init(*this);
}

void LevelManager::LevelEnded() {
    if (!CheckBank("LevelEnded")) return;
    engine::Analytics::Progression(engine::ProgressionStatus::Complete,
                                   "Level_Win_" + std::to_string(levelsBank->CurrentLevelID()), 0);
    engine::Audio::Play(sfx::kWin);
    // Listeners run while the index still names the won level. One that called LoadLevel directly
    // would load that same level again.
    onLevelEnded.Invoke();
    const int id = levelsBank->CurrentLevelID();
    // Winning the tutorial takes -1 to 0. Winning a replay of index 3 with 9 as the furthest
    // stores 4 here, and the call below then makes it 9. At INT_MAX the index stays put instead of
    // overflowing.
    levelsBank->SetCurrentLevelID(id < INT_MAX ? id + 1 : id);
    // A won replay of an earlier room leads on to the furthest room reached, not the next one.
    levelsBank->ReturnToFurthest();
}

// Once LevelEnded has run, the bank points at the next level, so this shows that level's chapter
// colour ahead of its load.
void LevelManager::SetBackgroundColor() {
    if (!CheckBank("SetBackgroundColor")) return;
    Paint(backgroundMaterial, "backgroundMaterial", "_Color",
          levelsBank->GetCurrentChapter().backgroundColor);
}

LL_REGISTER_TYPE(LevelManager, "LevelManager") {
    t.Base<engine::Component>();
    t.Field("levelsBank", &LevelManager::levelsBank, "the level catalogue");
    t.Field("backgroundMaterial", &LevelManager::backgroundMaterial, "shared material of the background");
    t.Field("groundMaterial", &LevelManager::groundMaterial, "shared material of the ground");
    t.Field("wallMaterial", &LevelManager::wallMaterial, "shared material of the walls");
    t.Field("wallTopMaterial", &LevelManager::wallTopMaterial, "shared material of the wall tops");
    t.Field("fogMaterial", &LevelManager::fogMaterial,
            "shared fog material; its \"_Tint\" takes the fog colour");
    t.Field("onLevelEnded", &LevelManager::onLevelEnded, "raised when a level is won");
    t.State("lastLevelData", &LevelManager::lastLevelData, "the level loaded now");
    t.Op("LoadLevel", &LevelManager::LoadLevel);
    t.Op("LevelEnded", &LevelManager::LevelEnded);
    t.Op("SetBackgroundColor", &LevelManager::SetBackgroundColor);
}

}  // namespace game
