#include "game/crowd/AvoidanceBehaviour.h"

#include "engine/core/Registry.h"
#include "game/crowd/FlockCore.h"

namespace game {

engine::Vec3 AvoidanceBehaviour::CalculateMove(FlockAgent&, const FlockContext& context,
                                               FlockCore& flockCore) {
    if (context.empty()) return engine::Vec3{0.f};
    const float avoid = flockCore.SquareAvoidanceRadius();
    const engine::Vec3 self = Horizontal(context.position);
    engine::Vec3 sum{0.f};
    int counted = 0;
    // The squared distances come from the neighbour query (the same sum as SqrMagnitude of
    // the offset), so only the neighbours inside the avoidance radius are read at all.
    for (int k = 0; k < context.size(); ++k) {
        if (context.NeighbourSqrDistance(k) < avoid) {
            sum += self - context.NeighbourPosition(k);
            ++counted;
        }
    }
    if (counted > 0) sum /= static_cast<float>(counted);
    return Horizontal(sum);
}

LL_REGISTER_TYPE(AvoidanceBehaviour, "AvoidanceBehaviour") {
    t.Base<FlockBehaviour>();
}

}  // namespace game
