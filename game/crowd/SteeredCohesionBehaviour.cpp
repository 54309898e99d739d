#include "game/crowd/SteeredCohesionBehaviour.h"

#include <limits>
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/crowd/CohesionBehaviour.h"

namespace game {

// The smoothing runs in the ground plane (x and z), where robbers move: the heading's x and z
// are damped towards the offset's x and z, and the result is a move on the ground. (Damping
// the x and y components instead would throw away the z part of every move and steer with the
// heading's vertical part, which is always zero for a robber.) The asset keeps one smoothing
// state for every robber it steers, which blends their turns a little; that is the intended
// softness of this behaviour, and the reason it is cheap.
engine::Vec3 SteeredCohesionBehaviour::CalculateMove(FlockAgent&, const FlockContext& context, FlockCore&) {
    if (context.empty()) return engine::Vec3{0.f};
    const engine::Vec3 offset = Horizontal(NeighbourCentre(context) - context.position);
    engine::Vec3 velocity{currentVelocity.x, 0.f, currentVelocity.y};
    const engine::Vec3 move =
        engine::math::SmoothDamp(Horizontal(context.forward), offset, velocity, agentSmoothTime,
                                 std::numeric_limits<float>::infinity(), engine::Time::deltaTime);
    currentVelocity = {velocity.x, velocity.z};
    return Horizontal(move);
}

LL_REGISTER_TYPE(SteeredCohesionBehaviour, "SteeredCohesionBehaviour") {
    t.Base<FlockBehaviour>();
    t.Field("agentSmoothTime", &SteeredCohesionBehaviour::agentSmoothTime, "smooth time of the turn, seconds")
        .Min(0.0001);
    t.State("currentVelocity", &SteeredCohesionBehaviour::currentVelocity, "smoothing state (x, z)");
}

}  // namespace game
