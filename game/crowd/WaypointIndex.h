#pragma once
// Which waypoint of a group's way a robber heads for, without reading the whole way for every
// robber every frame. The rule (WayToGroupBehaviour): the furthest waypoint along the way that
// lies within reach (squared distance below 4); failing that, the nearest one, the first of
// equals. Short ways are scanned; long ones (drawn paths have hundreds of points) get a grid on
// the ground plane, built once, whose answers are exactly the scan's:
//  - within reach: the 3x3 cells around the robber (cells a hair wider than the reach, as in
//    NeighbourGrid) hold every waypoint within reach; the largest index among them wins;
//  - nearest: cells are visited in rings around the robber until no unvisited cell can hold a
//    waypoint as near as the best found (with a margin for rounding), ties to the lower index.
#include <vector>
#include "engine/core/Math.h"

namespace game {

class WaypointIndex {
public:
    // Indexes `waypoints` (kept by the caller, unchanged while the index is used).
    void Build(const std::vector<engine::Vec3>& waypoints);
    // True when built for this very list (same storage and length).
    bool BuiltFor(const std::vector<engine::Vec3>& waypoints) const {
        return built_ && data_ == waypoints.data() && size_ == waypoints.size();
    }
    // The index of the waypoint to head for from p; -1 for an empty way.
    int Choose(const engine::Vec3& p) const;

    // The plain rule over the whole list (reference and short ways).
    static int ChooseByScan(const std::vector<engine::Vec3>& waypoints, const engine::Vec3& p);

    static constexpr float kReachSq = 4.f;    // world units squared
    static constexpr size_t kScanBelow = 24;  // ways shorter than this are scanned

private:
    int CellX(float x) const;
    int CellZ(float z) const;
    int Nearest(const engine::Vec3& p) const;

    const engine::Vec3* data_ = nullptr;
    size_t size_ = 0;
    bool built_ = false;
    bool grid_ = false;
    float minX_ = 0.f, minZ_ = 0.f, maxX_ = 0.f, maxZ_ = 0.f, cell_ = 1.f, invCell_ = 1.f;
    int nx_ = 0, nz_ = 0;
    std::vector<int> cellStart_;  // nx*nz + 1 offsets
    std::vector<int> sorted_;     // waypoint indices by cell, ascending within a cell
};

}  // namespace game
