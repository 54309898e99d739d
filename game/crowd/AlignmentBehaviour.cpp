/*
 * Averages the neighbours' forwards, so opposite headings cancel out; the early return for an
 * empty context also keeps the average from dividing by zero.
 */
#include "game/crowd/AlignmentBehaviour.h"

#include "engine/core/Registry.h"

namespace game {

engine::Vec3 AlignmentBehaviour::CalculateMove(FlockAgent&, const FlockContext& context, FlockCore&) {
    if (context.empty()) return context.forward;
    engine::Vec3 sum{0.f};
    for (int k = 0; k < context.size(); ++k) sum += context.NeighbourForward(k);
    return Horizontal(sum / static_cast<float>(context.size()));
}

LL_REGISTER_TYPE(AlignmentBehaviour, "AlignmentBehaviour") {
    t.Base<FlockBehaviour>();
}

}  // namespace game
