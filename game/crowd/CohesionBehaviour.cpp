#include "game/crowd/CohesionBehaviour.h"

#include "engine/core/Registry.h"

namespace game {

engine::Vec3 NeighbourCentre(const FlockContext& context) {
    engine::Vec3 sum{0.f};
    for (int k = 0; k < context.size(); ++k) sum += context.NeighbourPosition(k);
    return sum / static_cast<float>(context.size());
}

engine::Vec3 CohesionBehaviour::CalculateMove(FlockAgent&, const FlockContext& context, FlockCore&) {
    if (context.empty()) return engine::Vec3{0.f};
    return Horizontal(NeighbourCentre(context) - context.position);
}

// Cohesion keeps no state, so its Init has nothing to do and is safe wherever it is placed.
LL_REGISTER_TYPE(CohesionBehaviour, "CohesionBehaviour") {
    t.Base<FlockBehaviour>();
}

}  // namespace game
