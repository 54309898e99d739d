#pragma once
// Keeps robbers within a circle: silent inside, outside a pull back to the centre that grows
// with the square of the relative distance.
#include "game/crowd/FlockBehaviour.h"

namespace game {

class StayInRadiusBehaviour : public FlockBehaviour {
public:
    engine::Vec3 center{0.f};  // world position; only x and z count
    float radius = 15.f;       // world units; > 0

    engine::Vec3 CalculateMove(FlockAgent& agent, const FlockContext& context, FlockCore& flockCore) override;
};

// offset = (center on the ground) - p; zero while |offset| / radius is below 1, otherwise
// offset * t * t. Shared with the way-follow behaviour.
engine::Vec3 PullIntoCircle(const engine::Vec3& center, float radius, const engine::Vec3& p);

}  // namespace game
