#pragma once
// Several behaviours combined with weights. Each entry contributes its move times its weight,
// at most its weight in length; the sum is not normalised (the crowd manager's speed limit
// bounds it).
#include <vector>
#include "game/crowd/FlockBehaviour.h"

namespace game {

struct BehaviourWeight {
    FlockBehaviour* behaviour = nullptr;
    float weight = 0.f;  // length the entry may contribute at most; >= 0
};

class CompositeBehaviour : public FlockBehaviour {
public:
    std::vector<BehaviourWeight> behaviours;  // applied in this order

    void Init() override;
    engine::Vec3 CalculateMove(FlockAgent& agent, const FlockContext& context, FlockCore& flockCore) override;

    // True when `behaviour` is this composite or one of its members, at any depth.
    bool Contains(const FlockBehaviour* behaviour) const;

private:
    mutable bool busy_ = false;  // guards against a composite that contains itself
};

}  // namespace game
