#pragma once
// One level of the catalogue: its template and how many robbers it spawns. The live copy made by
// the last load is kept here, on the shared asset, so the crowd can reach its spawn points.
#include "engine/core/DataAsset.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "game/levels/TutorialStep.h"

namespace game {

class LevelRoot;

class LevelData : public engine::DataAsset {
public:
    bool tutorial = false;  // played from levelTutoPrefab
    TutorialStep tutorialStep = TutorialStep::None;
    engine::TemplateRef levelPrefab;         // root: LevelSystem; used when tutorial is false
    engine::TemplateRef levelTutoPrefab;     // root: LevelSystemTuto; used when tutorial is true
    engine::Ref<LevelRoot> levelInstance;  // the copy made by the last load of this level
    int robbersCount = 10;                   // robbers spawned, >= 0

    // The template the tutorial flag selects, and the name of its field (for messages).
    const engine::TemplateRef& SelectedTemplate() const { return tutorial ? levelTutoPrefab : levelPrefab; }
    const char* SelectedTemplateField() const { return tutorial ? "levelTutoPrefab" : "levelPrefab"; }
};

}  // namespace game
