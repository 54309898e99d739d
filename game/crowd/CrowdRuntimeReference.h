#pragma once
// The robber lists shared by the crowd manager, the robbers, the drawing control, the guards'
// vision, the level's ending, the end room and the tutorial. The lists hold handles: a robber
// whose scene is gone reads as null instead of dangling.
#include <vector>
#include "engine/core/DataAsset.h"
#include "engine/core/Object.h"
#include "game/crowd/LossCause.h"

namespace game {

class FlockAgent;

class CrowdRuntimeReference : public engine::DataAsset {
public:
    // The whole pool in creation order: living, dead, and robbers not spawned in this level.
    std::vector<engine::Ref<FlockAgent>> agents;
    // The robbers alive in the current level, in spawn order; a robber removes itself when it
    // dies or is caught.
    std::vector<engine::Ref<FlockAgent>> aliveAgents;
    // The robbers the player has selected (kept by the drawing control).
    std::vector<engine::Ref<FlockAgent>> selectedAgents;
    // How the robber that left aliveAgents last was lost (None after the crowd is reset).
    LossCause lastLoss = LossCause::None;

    // Removes `agent` from aliveAgents (order kept); false when it was not there.
    bool RemoveAlive(const FlockAgent* agent);
};

}  // namespace game
