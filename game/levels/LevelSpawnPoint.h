#pragma once
// A spawn area of a level's robbers: the world position of `point` is its centre.
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

struct LevelSpawnPoint {
    engine::Ref<engine::GameObject> point;  // an object of the level template
};

}  // namespace game
