#pragma once
// A crowd group: a destination disc on the ground and the way that leads to it. Made only by
// WayToGroupBehaviour::CreateNewGroup; its index in that asset's list is its identity.
#include <cstdint>
#include <vector>
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/crowd/WaypointIndex.h"

namespace game {

class FlockAgent;

struct CrowdGroup {
    engine::Vec3 center{0.f};  // centre of the disc; only x and z count
    float radius = 0.5f;       // world units; only grows
    // The members known to be inside the disc (a record of who is there, in no particular
    // order; it does not decide which group a robber follows). Change it through AddInside /
    // RemoveInside, which keep a robber listed once.
    std::vector<engine::Ref<FlockAgent>> agentsInside;
    std::vector<engine::Vec3> waypoints;  // from the start of the way to its end; never empty

    void IncrementRadius(float count) { radius += count; }

    bool IsInside(const FlockAgent& agent) const;
    void AddInside(FlockAgent& agent);
    void RemoveInside(const FlockAgent& agent);
    // Rebuilds the fast membership test after agentsInside was assigned as a whole (a robber
    // listed twice is kept once).
    void RebuildIndex();

    // The waypoint a robber at p heads for: the furthest along the way within reach (2 units),
    // else the nearest (the first of equals); -1 for an empty way.
    int ChooseWaypoint(const engine::Vec3& p) const;

private:
    int* SlotOf(const FlockAgent& agent);
    // Place in agentsInside by pool index (-1: not inside), so that the per-frame test and the
    // removal cost no search of a long list.
    std::vector<int> slotByPool_;
    // Built on first use (the way does not change once the group is made).
    mutable WaypointIndex waypointIndex_;
};

}  // namespace game
