#pragma once
// Draws a robber to the centre of its neighbours.
#include "game/crowd/FlockBehaviour.h"

namespace game {

class CohesionBehaviour : public FlockBehaviour {
public:
    engine::Vec3 CalculateMove(FlockAgent& agent, const FlockContext& context, FlockCore& flockCore) override;
};

// The average position of the context's neighbours (the context must not be empty).
engine::Vec3 NeighbourCentre(const FlockContext& context);

}  // namespace game
