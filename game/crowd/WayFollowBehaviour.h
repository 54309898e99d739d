#pragma once
// Keeps robbers within a circle, like StayInRadiusBehaviour: silent inside, a pull back to the
// centre outside that grows with the square of the relative distance.
#include "game/crowd/FlockBehaviour.h"

namespace game {

class WayFollowBehaviour : public FlockBehaviour {
public:
    engine::Vec3 center{0.f};  // world position; only x and z count
    float radius = 15.f;       // world units; > 0

    engine::Vec3 CalculateMove(FlockAgent& agent, const FlockContext& context, FlockCore& flockCore) override;
};

}  // namespace game
