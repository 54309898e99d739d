/*
 * Takes a lost robber out of the living list by comparing handle targets, and registers the three
 * lists as state.
 */
#include "game/crowd/CrowdRuntimeReference.h"

#include <algorithm>
#include "engine/core/Registry.h"
#include "game/crowd/FlockAgent.h"

namespace game {

bool CrowdRuntimeReference::RemoveAlive(const FlockAgent* agent) {
    auto it = std::find_if(aliveAgents.begin(), aliveAgents.end(),
                           [agent](const engine::Ref<FlockAgent>& a) { return a.get() == agent; });
    if (it == aliveAgents.end()) return false;
    // Erased in place, not swapped with the last, because the crowd step walks this list in spawn
    // order.
    aliveAgents.erase(it);
    return true;
}

LL_REGISTER_TYPE(CrowdRuntimeReference, "CrowdRuntimeReference") {
    t.State("agents", &CrowdRuntimeReference::agents, "the whole robber pool, in creation order");
    t.State("aliveAgents", &CrowdRuntimeReference::aliveAgents, "robbers alive in the level, in spawn order");
    t.State("selectedAgents", &CrowdRuntimeReference::selectedAgents, "robbers selected by the player");
}

}  // namespace game
