/*
 * Sums the moves of member behaviours, each scaled by its weight and capped at it, and passes Init
 * on to the members. Members can be composites themselves, so Init, CalculateMove and Contains may
 * come back to an object they are still inside. All three raise the same busy_ flag to stop there,
 * so calls on one composite must not overlap.
 */
#include "game/crowd/CompositeBehaviour.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace game {

void CompositeBehaviour::Init() {
    if (busy_) {
        engine::Log::Error("CompositeBehaviour @" + name() + ": contains itself; the loop is skipped");
        return;
    }
    busy_ = true;
    for (size_t i = 0; i < behaviours.size(); ++i) {
        if (behaviours[i].behaviour)
            behaviours[i].behaviour->Init();
        else
            engine::Log::Error("CompositeBehaviour @" + name() + ": behaviours[" + std::to_string(i) +
                               "]: no behaviour; the entry is skipped");
    }
    busy_ = false;
}

engine::Vec3 CompositeBehaviour::CalculateMove(FlockAgent& agent, const FlockContext& context,
                                               FlockCore& flockCore) {
    engine::Vec3 sum{0.f};
    // A zero move leaves the outer sum unchanged.
    if (busy_) return sum;  // reached again through itself (reported by Init)
    busy_ = true;
    for (const BehaviourWeight& entry : behaviours) {
        if (!entry.behaviour) continue;
        const float w = entry.weight;
        engine::Vec3 m = entry.behaviour->CalculateMove(agent, context, flockCore) * w;
        const float sq = engine::math::SqrMagnitude(m);
        // Near-zero moves are dropped before Normalized needs a direction from them.
        if (sq < kZeroSqrLength) continue;
        // With weight 2, a member move of length 3 becomes 6; 36 > 4, so it is cut to length 2.
        // One of length 0.5 becomes 1 and is kept.
        if (sq > w * w) m = engine::math::Normalized(m) * w;
        sum += m;
    }
    busy_ = false;
    return sum;
}

bool CompositeBehaviour::Contains(const FlockBehaviour* behaviour) const {
    if (behaviour == this) return true;
    // The search is already running in this composite further up, so answering false loses no
    // match.
    if (busy_) return false;
    busy_ = true;
    bool found = false;
    for (const BehaviourWeight& entry : behaviours) {
        if (entry.behaviour == behaviour)
            found = true;
        else if (auto* c = dynamic_cast<const CompositeBehaviour*>(entry.behaviour))
            found = c->Contains(behaviour);
        if (found) break;
    }
    busy_ = false;
    return found;
}

LL_REGISTER_TYPE(BehaviourWeight, "BehaviourWeight") {
    t.Field("behaviour", &BehaviourWeight::behaviour, "the member behaviour");
    // The cap compares against the squared weight, which loses the sign, hence the lower limit of
    // 0.
    t.Field("weight", &BehaviourWeight::weight, "the most length this entry contributes").Min(0);
}

LL_REGISTER_TYPE(CompositeBehaviour, "CompositeBehaviour") {
    t.Base<FlockBehaviour>();
    t.Field("behaviours", &CompositeBehaviour::behaviours, "member behaviours and weights, applied in order");
}

}  // namespace game
