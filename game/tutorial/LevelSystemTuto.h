#pragma once
// The root of the tutorial level's template. Until the tutorial's own sequence takes over, its
// Init is the plain level's.
#include "game/devices/LevelSystem.h"

namespace game {

class LevelSystemTuto : public LevelSystem {
public:
    void Init(LevelManager& levelManager) override;
};

}  // namespace game
