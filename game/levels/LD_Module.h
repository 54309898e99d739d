#pragma once
// Base of every level device (switches, slabs, loot, the key, the safe door). A device does
// nothing of its level role until its level calls Init.
#include "engine/core/Component.h"

namespace game {

class LevelRoot;

class LD_Module : public engine::Component {
public:
    virtual void Init(LevelRoot& level) = 0;
    // Seconds of game time from the level's Init to this device's (the key waits a moment).
    virtual float InitDelay() const { return 0.f; }
};

}  // namespace game
