#include "game/levels/LevelData.h"

#include "engine/core/Registry.h"
#include "game/levels/LevelRoot.h"

namespace game {

LL_REGISTER_ENUM(TutorialStep, "None", "ControlsAndKey");

LL_REGISTER_TYPE(LevelData, "LevelData") {
    t.Field("tutorial", &LevelData::tutorial, "played from levelTutoPrefab instead of levelPrefab");
    t.Field("tutorialStep", &LevelData::tutorialStep, "what the level teaches: None or ControlsAndKey");
    t.Field("levelPrefab", &LevelData::levelPrefab, "level template whose root is a LevelSystem");
    t.Field("levelTutoPrefab", &LevelData::levelTutoPrefab,
            "tutorial template whose root is a LevelSystemTuto");
    t.Field("robbersCount", &LevelData::robbersCount, "robbers spawned in the level").Min(0);
    t.State("levelInstance", &LevelData::levelInstance, "the live copy of the last load");
}

}  // namespace game
