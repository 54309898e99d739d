/*
 * Keeps the members of a disc in a dense list, with slotByPool_ mapping an agent's poolIndex to
 * its slot in that list, so pooled agents are tested, added and removed without a search. Agents
 * with a negative poolIndex are searched for instead. The list and the index must change together:
 * after agentsInside is altered by other means, RebuildIndex has to run before the membership
 * calls can be relied on.
 */
#include "game/crowd/CrowdGroup.h"

#include <algorithm>
#include "engine/core/Registry.h"
#include "game/crowd/FlockAgent.h"

namespace game {

int* CrowdGroup::SlotOf(const FlockAgent& agent) {
    const int i = agent.poolIndex;
    if (i < 0) return nullptr;  // outside any pool: searched for in the list
    // New entries are -1, meaning not inside. Growing may move the storage, so a returned pointer
    // holds only until the next call.
    if (static_cast<size_t>(i) >= slotByPool_.size()) slotByPool_.resize(static_cast<size_t>(i) + 1, -1);
    return &slotByPool_[static_cast<size_t>(i)];
}

bool CrowdGroup::IsInside(const FlockAgent& agent) const {
    const int i = agent.poolIndex;
    if (i >= 0)
        return static_cast<size_t>(i) < slotByPool_.size() && slotByPool_[static_cast<size_t>(i)] >= 0;
    return std::any_of(agentsInside.begin(), agentsInside.end(),
                       [&agent](const engine::Ref<FlockAgent>& a) { return a.get() == &agent; });
}

void CrowdGroup::AddInside(FlockAgent& agent) {
    if (IsInside(agent)) return;
    // The slot is taken before the append, when the size is still the newcomer's index.
    if (int* s = SlotOf(agent)) *s = static_cast<int>(agentsInside.size());
    agentsInside.emplace_back(&agent);
}

void CrowdGroup::RemoveInside(const FlockAgent& agent) {
    size_t slot;
    if (int* s = SlotOf(agent)) {
        if (*s < 0) return;
        slot = static_cast<size_t>(*s);
        *s = -1;
    } else {
        auto it = std::find_if(agentsInside.begin(), agentsInside.end(),
                               [&agent](const engine::Ref<FlockAgent>& a) { return a.get() == &agent; });
        if (it == agentsInside.end()) return;
        slot = static_cast<size_t>(it - agentsInside.begin());
    }
    // The last member takes the leaver's place.
    if (slot + 1 != agentsInside.size()) {
        // Removing B from [A, B, C, D] gives [A, D, C], and D's slot becomes 1; order is not kept.
        agentsInside[slot] = std::move(agentsInside.back());
        if (FlockAgent* moved = agentsInside[slot].get())
            if (int* s = SlotOf(*moved)) *s = static_cast<int>(slot);
    }
    agentsInside.pop_back();
}

void CrowdGroup::RebuildIndex() {
    slotByPool_.clear();
    std::vector<engine::Ref<FlockAgent>> listed;
    listed.reserve(agentsInside.size());
    for (auto& a : agentsInside) {
        FlockAgent* agent = a.get();
        // The index was just cleared, so IsInside is true only for agents already listed in this
        // pass: [A, B, A] becomes [A, B].
        const bool twice =
            agent &&
            (agent->poolIndex >= 0
                 ? IsInside(*agent)
                 : std::any_of(listed.begin(), listed.end(),
                               [agent](const engine::Ref<FlockAgent>& r) { return r.get() == agent; }));
        if (twice) continue;
        // An empty reference is kept and takes up a place, but has no slot to record.
        if (int* s = agent ? SlotOf(*agent) : nullptr) *s = static_cast<int>(listed.size());
        listed.push_back(a);
    }
    agentsInside = std::move(listed);
}

int CrowdGroup::ChooseWaypoint(const engine::Vec3& p) const {
    if (!waypointIndex_.BuiltFor(waypoints)) waypointIndex_.Build(waypoints);
    return waypointIndex_.Choose(p);
}

LL_REGISTER_TYPE(CrowdGroup, "CrowdGroup") {
    t.State("center", &CrowdGroup::center, "centre of the destination disc");
    t.State("radius", &CrowdGroup::radius, "radius of the disc, world units");
    t.State("agentsInside", &CrowdGroup::agentsInside, "members known to be inside the disc");
    t.State("waypoints", &CrowdGroup::waypoints, "the way to the disc");
}

}  // namespace game
