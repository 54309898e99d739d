/*
 * Turns the way from a robber to a settable point into a move on the ground.
 */
#include "game/crowd/TargetBehaviour.h"

#include "engine/core/Registry.h"

namespace game {

engine::Vec3 TargetBehaviour::CalculateMove(FlockAgent&, const FlockContext& context, FlockCore&) {
    // Flattening comes after normalizing: a point 3 across and 4 up gives length 0.6.
    return Horizontal(engine::math::Normalized(targetPoint - context.position));
}

LL_REGISTER_TYPE(TargetBehaviour, "TargetBehaviour") {
    t.Base<FlockBehaviour>();
    t.Field("targetPoint", &TargetBehaviour::targetPoint, "the point to head for (world)");
    t.Op("SetTargetPoint", &TargetBehaviour::SetTargetPoint);
}

}  // namespace game
