/*
 * Gives a steering move of zero inside a circle and a growing pull outside it; the behaviour hands
 * its own centre and radius to the shared function.
 */
#include "game/crowd/StayInRadiusBehaviour.h"

#include "engine/core/Registry.h"

namespace game {

engine::Vec3 PullIntoCircle(const engine::Vec3& center, float radius, const engine::Vec3& p) {
    const engine::Vec3 offset = Horizontal(center) - p;
    // A circle of no size holds nothing: everything off the centre is pulled.
    if (!(radius > 0.f)) return engine::math::SqrMagnitude(offset) > 0.f ? offset : engine::Vec3{0.f};
    const float t = engine::math::Magnitude(offset) / radius;
    if (t < 1.f) return engine::Vec3{0.f};
    // With radius 15 and an offset 30 long, t is 2 and the pull is 120 long; at the edge it is 15.
    return offset * t * t;
}

engine::Vec3 StayInRadiusBehaviour::CalculateMove(FlockAgent&, const FlockContext& context, FlockCore&) {
    return PullIntoCircle(center, radius, context.position);
}

LL_REGISTER_TYPE(StayInRadiusBehaviour, "StayInRadiusBehaviour") {
    t.Base<FlockBehaviour>();
    t.Field("center", &StayInRadiusBehaviour::center, "centre of the circle (world; x and z count)");
    t.Field("radius", &StayInRadiusBehaviour::radius, "radius of the circle, world units").Min(0.001);
}

}  // namespace game
