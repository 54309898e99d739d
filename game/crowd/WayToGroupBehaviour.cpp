#include "game/crowd/WayToGroupBehaviour.h"

#include <limits>
#include "engine/core/Registry.h"
#include "game/crowd/FlockAgent.h"

namespace game {
void WayToGroupBehaviour::Init() {
    crowdGroups.clear();
}

engine::Vec3 WayToGroupBehaviour::CalculateMove(FlockAgent& agent, const FlockContext& context, FlockCore&) {
    const int g = agent.groupIndex;
    // No group, or an index from before the last Init: nothing to head for.
    if (g < 0 || static_cast<size_t>(g) >= crowdGroups.size()) return engine::Vec3{0.f};
    CrowdGroup& group = crowdGroups[static_cast<size_t>(g)];
    const engine::Vec3& p = context.position;

    const engine::Vec3 offset = Horizontal(group.center) - p;
    const float distance = engine::math::Magnitude(offset);
    // A disc of no size holds only its exact centre.
    const float t = group.radius > 0.f ? distance / group.radius
                                       : (distance > 0.f ? std::numeric_limits<float>::infinity() : 0.f);
    const bool inside = group.IsInside(agent);

    // In the disc: counted there, left to the other behaviours.
    if (t < 1.f) {
        if (!inside) group.AddInside(agent);
        return engine::Vec3{0.f};
    }
    // Pushed out of the disc: the group needs a little more room.
    if (inside) {
        group.RemoveInside(agent);
        group.IncrementRadius(kRadiusGrowth);
    }
    // Far: follow the way. Near the edge: straight back to the centre.
    if (t > kPullBand) {
        const int w = group.ChooseWaypoint(p);
        return w >= 0 ? engine::math::Normalized(group.waypoints[static_cast<size_t>(w)] - p)
                      : engine::Vec3{0.f};
    }
    return offset * t * t;
}

int WayToGroupBehaviour::CreateNewGroup(const engine::Vec3& center, float radius,
                                        const std::vector<engine::Ref<FlockAgent>>& agentsInside,
                                        const std::vector<engine::Vec3>& waypoints) {
    const int g = static_cast<int>(crowdGroups.size());
    for (size_t i = 0; i < agentsInside.size(); ++i)
        if (FlockAgent* a = agentsInside[i].get()) a->AssignToGroup(static_cast<float>(i) * kJoinInterval, g);

    CrowdGroup group;
    group.center = center;
    group.radius = radius;
    group.agentsInside = agentsInside;
    group.waypoints = waypoints.empty() ? std::vector<engine::Vec3>{center} : waypoints;
    group.RebuildIndex();
    crowdGroups.push_back(std::move(group));
    return g;
}

int WayToGroupBehaviour::CreateNewGroup(const CrowdGroup& crowdGroup) {
    return CreateNewGroup(crowdGroup.center, crowdGroup.radius, crowdGroup.agentsInside,
                          crowdGroup.waypoints);
}

LL_REGISTER_TYPE(WayToGroupBehaviour, "WayToGroupBehaviour") {
    t.Base<FlockBehaviour>();
    t.State("crowdGroups", &WayToGroupBehaviour::crowdGroups, "every group made since the last Init");
    t.Op("Init", &WayToGroupBehaviour::Init);
}

}  // namespace game
