/*
 * Replaces the inherited target search with a walk over the crowd's living robbers, filling
 * visibleAgents. The base class still decides when the search runs and draws the cone. Between
 * searches the list stands unchanged, so readers may find robbers in it that have since moved or
 * died.
 */
#include "game/guards/FieldOfViewDistBase.h"

#include <cmath>
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"

namespace game {

using engine::Vec3;

void FieldOfViewDistBase::FindVisibleTargets() {
    visibleAgents.clear();
    if (!crowdRuntimeReference) return;
    const Vec3 eye = transform().position();
    // The robbers are tested against this object's own facing, not transformRef's.
    const Vec3 forward = transform().forward();
    const float sqrRadius = viewRadius * viewRadius;
    const float halfAngle = viewAngle / 2.f;
    for (const engine::Ref<FlockAgent>& ref : crowdRuntimeReference->aliveAgents) {
        FlockAgent* agent = ref.get();
        if (!agent) continue;
        const Vec3 offset = agent->transform().position() - eye;
        const float sqrDistance = glm::dot(offset, offset);
        // Comparing squares spares a square root for robbers out of reach. The limit is excluded:
        // with viewRadius 5, an offset of (3, 0, 4) gives 25 against 25 and is skipped.
        if (sqrDistance >= sqrRadius) continue;
        const Vec3 dir = engine::math::Normalized(offset);
        if (engine::math::Angle(forward, dir) >= halfAngle) continue;
        if (engine::Physics::Raycast(eye, dir, std::sqrt(sqrDistance), obstacleMask)) continue;
        visibleAgents.push_back(ref);
    }
}

LL_REGISTER_TYPE(FieldOfViewDistBase, "FieldOfViewDistBase") {
    t.Base<FieldOfView>();
    t.Field("crowdRuntimeReference", &FieldOfViewDistBase::crowdRuntimeReference,
            "source of the living robbers");
    t.State("visibleAgents", &FieldOfViewDistBase::visibleAgents);
}

}  // namespace game
