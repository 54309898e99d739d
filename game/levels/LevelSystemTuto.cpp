/*
 * Gives tutorial templates a root type of their own, with LevelSystem's Init unchanged.
 */
#include "game/levels/LevelSystemTuto.h"

#include "engine/core/Registry.h"

namespace game {

void LevelSystemTuto::Init(LevelManager& levelManager) {
    LevelSystem::Init(levelManager);
}

LL_REGISTER_TYPE(LevelSystemTuto, "LevelSystemTuto") {
    t.Base<LevelSystem>();
}

}  // namespace game
