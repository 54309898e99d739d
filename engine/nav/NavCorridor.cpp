#include "engine/nav/NavCorridor.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kMinCornerDistance = 0.01f;  // metres: a corner this close is where we stand
constexpr int kMaxVisited = 16;              // polygons one step may cross

// The path after moving: the polygons crossed replace the start of the corridor up to the
// furthest corridor polygon the move reached (its first visit), so nothing behind is kept.
void MergeStartMoved(std::vector<NavPolyRef>& path, int maxPath, const std::vector<NavPolyRef>& visited) {
    int furthestPath = -1, furthestVisited = -1;
    for (int i = static_cast<int>(path.size()) - 1; i >= 0 && furthestPath < 0; --i)
        for (int j = static_cast<int>(visited.size()) - 1; j >= 0; --j)
            if (path[static_cast<size_t>(i)] == visited[static_cast<size_t>(j)]) {
                furthestPath = i;
                furthestVisited = j;
            }
    if (furthestPath < 0) return;  // the move left the corridor: keep it as it is
    const int req = static_cast<int>(visited.size()) - furthestVisited;
    std::vector<NavPolyRef> merged;
    merged.reserve(path.size() + static_cast<size_t>(req));
    for (int i = 0; i < req; ++i) merged.push_back(visited[visited.size() - 1 - static_cast<size_t>(i)]);
    const int rest = std::min(static_cast<int>(path.size()) - (furthestPath + 1), maxPath - req);
    for (int i = 0; i < rest; ++i) merged.push_back(path[static_cast<size_t>(furthestPath + 1 + i)]);
    path = std::move(merged);
}
}  // namespace

void NavCorridor::Reset(NavPolyRef ref, const Vec3& pos) {
    path_.assign(1, ref);
    pos_ = pos;
    target_ = pos;
}

void NavCorridor::SetCorridor(const Vec3& target, const std::vector<NavPolyRef>& path) {
    target_ = target;
    path_.assign(path.begin(),
                 path.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(path.size()), maxPath_));
}

std::vector<Vec3> NavCorridor::FindCorners(const NavBackend& nav, int maxCorners) const {
    std::vector<Vec3> corners;
    std::vector<bool> offMesh;
    if (path_.empty()) return corners;
    nav.FindStraightPath(pos_, target_, path_, maxCorners, corners, offMesh);
    // Corners under our feet are behind us; a link's start is kept, and nothing after it.
    size_t first = 0;
    while (first < corners.size() && !offMesh[first]) {
        const float dx = corners[first].x - pos_.x, dz = corners[first].z - pos_.z;
        if (dx * dx + dz * dz > kMinCornerDistance * kMinCornerDistance) break;
        ++first;
    }
    corners.erase(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(first));
    offMesh.erase(offMesh.begin(), offMesh.begin() + static_cast<std::ptrdiff_t>(first));
    for (size_t i = 0; i < corners.size(); ++i)
        if (offMesh[i]) {
            corners.resize(i + 1);
            break;
        }
    return corners;
}

bool NavCorridor::MovePosition(const NavBackend& nav, const Vec3& wanted) {
    if (path_.empty()) return false;
    Vec3 result;
    std::vector<NavPolyRef> visited;
    if (!nav.MoveAlongSurface(path_[0], pos_, wanted, kMaxVisited, result, visited)) return false;
    MergeStartMoved(path_, maxPath_, visited);
    // Stay on the surface's height.
    float h = pos_.y;
    nav.GetPolyHeight(path_[0], result, h);
    result.y = h;
    pos_ = result;
    return true;
}

}  // namespace engine
