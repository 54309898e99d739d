/*
 * Steers by the same formula as StayInRadiusBehaviour, through the shared PullIntoCircle, but as a
 * separately registered type whose centre and radius are set on their own.
 */
#include "game/crowd/WayFollowBehaviour.h"

#include "engine/core/Registry.h"
#include "game/crowd/StayInRadiusBehaviour.h"

namespace game {

engine::Vec3 WayFollowBehaviour::CalculateMove(FlockAgent&, const FlockContext& context, FlockCore&) {
    return PullIntoCircle(center, radius, context.position);
}

LL_REGISTER_TYPE(WayFollowBehaviour, "WayFollowBehaviour") {
    t.Base<FlockBehaviour>();
    t.Field("center", &WayFollowBehaviour::center, "centre of the circle (world; x and z count)");
    t.Field("radius", &WayFollowBehaviour::radius, "radius of the circle, world units").Min(0.001);
}

}  // namespace game
