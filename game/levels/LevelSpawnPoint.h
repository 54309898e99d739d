#pragma once
// A spawn area of a level's robbers: the world position of `point` is its centre, `radius` its
// size (0 or less: the crowd's spawnRadius). The area must lie on the room's floor, clear of
// its walls (`lootloop --check` says when it does not).
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

struct LevelSpawnPoint {
    engine::Ref<engine::GameObject> point;  // an object of the level template
    float radius = 0.f;                     // world units; <= 0: the crowd's spawnRadius
};

}  // namespace game
