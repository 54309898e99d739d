#pragma once
// The steering contract. A behaviour turns one robber's situation (its position, its heading,
// its neighbours, its group) into a desired move on the ground. Behaviours are data assets:
// one asset steers every robber, so per-robber state never lives in a behaviour.
#include <vector>
#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "game/crowd/NeighbourGrid.h"

namespace game {

class FlockAgent;
class FlockCore;

// One robber's neighbours as the steering reads them. The crowd step keeps the positions and
// forwards of the whole pool in compact arrays (updated as each robber turns); the context
// names the neighbours by pool index, ascending, and reads through those arrays.
class FlockContext {
public:
    engine::Vec3 position{0.f};           // the robber's own position (world)
    engine::Vec3 forward{0.f, 0.f, 1.f};  // the direction the robber's body faces
    std::vector<int> neighbours;          // pool indices, in pool order
    // Beside each neighbour, its squared distance to `position` as the neighbour test computed
    // it (the crowd's queries fill it; a context made by hand may leave it empty).
    std::vector<float> sqrDistances;

    int size() const { return static_cast<int>(neighbours.size()); }
    bool empty() const { return neighbours.empty(); }
    const engine::Vec3& NeighbourPosition(int k) const {
        return positions_[neighbours[static_cast<size_t>(k)]];
    }
    const engine::Vec3& NeighbourForward(int k) const {
        return forwards_[neighbours[static_cast<size_t>(k)]];
    }
    // NeighbourDistanceSq(NeighbourPosition(k), position), from sqrDistances when it was filled.
    float NeighbourSqrDistance(int k) const {
        return sqrDistances.size() == neighbours.size() ? sqrDistances[static_cast<size_t>(k)]
                                                        : NeighbourDistanceSq(NeighbourPosition(k), position);
    }
    // The neighbour's robber; null when the context was built without one (tests, benchmarks).
    FlockAgent* NeighbourAgent(int k) const {
        return agents_ ? agents_[neighbours[static_cast<size_t>(k)]] : nullptr;
    }

    // The arrays the indices point into (owned by the caller, alive while the context is read).
    void Bind(const engine::Vec3* positions, const engine::Vec3* forwards,
              FlockAgent* const* agents = nullptr) {
        positions_ = positions;
        forwards_ = forwards;
        agents_ = agents;
    }

private:
    const engine::Vec3* positions_ = nullptr;
    const engine::Vec3* forwards_ = nullptr;
    FlockAgent* const* agents_ = nullptr;
};

class FlockBehaviour : public engine::DataAsset {
public:
    // Prepares the asset; called once by the crowd manager on its creation (and by a composite
    // for its members).
    virtual void Init() {}
    // The desired move of `agent` given its neighbours; a vector on the ground plane (the
    // crowd manager scales and limits it).
    virtual engine::Vec3 CalculateMove(FlockAgent& agent, const FlockContext& context,
                                       FlockCore& flockCore) = 0;
};

// Horizontal copy of v (the vertical component set to 0).
inline engine::Vec3 Horizontal(const engine::Vec3& v) {
    return {v.x, 0.f, v.z};
}

// Squared length below which a vector counts as zero.
constexpr float kZeroSqrLength = 1e-10f;

}  // namespace game
