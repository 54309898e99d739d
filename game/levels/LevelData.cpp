/*
 * Works out what a level pays when its asset names no reward, and registers the asset's fields,
 * with the live copy as state beside the authored ones.
 */
#include "game/levels/LevelData.h"

#include <algorithm>
#include <climits>
#include "engine/core/Registry.h"
#include "game/levels/LevelRoot.h"

namespace game {

LL_REGISTER_ENUM(TutorialStep, "None", "ControlsAndKey");

int LevelData::DefaultReward(int room) {
    // Rooms below 1 count as 1, so room 0 pays 100 and room 7 pays 700. The product is taken in 64
    // bits because it passes INT_MAX from room 21,474,837 on.
    const long long r = static_cast<long long>(std::max(room, 1)) * kRewardPerRoom;
    return static_cast<int>(std::min<long long>(r, INT_MAX));
}

LL_REGISTER_TYPE(LevelData, "LevelData") {
    t.Field("tutorial", &LevelData::tutorial, "played from levelTutoPrefab instead of levelPrefab");
    t.Field("tutorialStep", &LevelData::tutorialStep, "what the level teaches: None or ControlsAndKey");
    t.Field("levelPrefab", &LevelData::levelPrefab, "level template whose root is a LevelSystem");
    t.Field("levelTutoPrefab", &LevelData::levelTutoPrefab,
            "tutorial template whose root is a LevelSystemTuto");
    t.Field("robbersCount", &LevelData::robbersCount, "robbers spawned in the level").Min(0);
    t.Field("reward", &LevelData::reward,
            "money paid for winning the level; -1 (the default) pays 100 per room number")
        .Min(-1);
    t.State("levelInstance", &LevelData::levelInstance, "the live copy of the last load");
}

}  // namespace game
