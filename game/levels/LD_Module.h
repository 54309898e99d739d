#pragma once
// Base of every level device (switches, slabs, loot, the key, the safe door). A device does
// nothing of its level role until its level calls Init.
#include "engine/core/Component.h"

namespace game {

class LevelSystem;

class LD_Module : public engine::Component {
public:
    virtual void Init(LevelSystem& levelSystem) = 0;
};

}  // namespace game
