#pragma once
// Cohesion with a smoothed turn: instead of the raw offset to the neighbours' centre it returns
// the robber's heading critically damped towards that offset.
#include "game/crowd/FlockBehaviour.h"

namespace game {

class SteeredCohesionBehaviour : public FlockBehaviour {
public:
    float agentSmoothTime = 0.5f;       // seconds to close most of the turn; > 0
    engine::Vec2 currentVelocity{0.f};  // smoothing state (x, z), one for the whole asset

    engine::Vec3 CalculateMove(FlockAgent& agent, const FlockContext& context, FlockCore& flockCore) override;
};

}  // namespace game
