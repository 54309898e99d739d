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
    engine::TemplateRef levelPrefab;       // root: LevelSystem; used when tutorial is false
    engine::TemplateRef levelTutoPrefab;   // root: LevelSystemTuto; used when tutorial is true
    engine::Ref<LevelRoot> levelInstance;  // the copy made by the last load of this level
    int robbersCount = 10;                 // robbers spawned, >= 0
    int reward = -1;                       // money paid for winning it, >= 0; -1: DefaultReward

    static constexpr int kRewardPerRoom = 100;
    // The reward of a level that names none: grows with the room number (saved index + 1),
    // 100 per room, the tutorial paying like the first room; held below the 32-bit limit.
    static int DefaultReward(int room);
    // What winning this level as room `room` pays.
    int RewardForRoom(int room) const { return reward >= 0 ? reward : DefaultReward(room); }

    // The template the tutorial flag selects, and the name of its field (for messages).
    const engine::TemplateRef& SelectedTemplate() const { return tutorial ? levelTutoPrefab : levelPrefab; }
    const char* SelectedTemplateField() const { return tutorial ? "levelTutoPrefab" : "levelPrefab"; }
};

}  // namespace game
