#pragma once
// Keeps robbers apart: away from every neighbour strictly inside the crowd's avoidance radius,
// each counted one with its full offset (closer ones do not weigh more).
#include "game/crowd/FlockBehaviour.h"

namespace game {

class AvoidanceBehaviour : public FlockBehaviour {
public:
    engine::Vec3 CalculateMove(FlockAgent& agent, const FlockContext& context, FlockCore& flockCore) override;
};

}  // namespace game
