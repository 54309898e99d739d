#pragma once
// Heads the way the neighbours head: the horizontal average of their forwards.
#include "game/crowd/FlockBehaviour.h"

namespace game {

class AlignmentBehaviour : public FlockBehaviour {
public:
    // With no neighbour, the robber's own forward, unchanged.
    engine::Vec3 CalculateMove(FlockAgent& agent, const FlockContext& context, FlockCore& flockCore) override;
};

}  // namespace game
