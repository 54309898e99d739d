#pragma once
// The band of polygons an agent walks through, from where it stands to its target: Detour's
// path corridor, over whichever backend built the mesh. Moving slides along the surface and
// drops the polygons left behind; the corners are the string pulled from here to the target.
#include <vector>
#include "engine/nav/NavBackend.h"

namespace engine {

class NavCorridor {
public:
    explicit NavCorridor(int maxPath) : maxPath_(maxPath) {}

    // Standing on `ref` at `pos`, going nowhere.
    void Reset(NavPolyRef ref, const Vec3& pos);
    // The polygons to walk through (the first under the position) and where they end.
    void SetCorridor(const Vec3& target, const std::vector<NavPolyRef>& path);
    // Up to maxCorners corners ahead, nearest first, without one the agent already stands on.
    std::vector<Vec3> FindCorners(const NavBackend& nav, int maxCorners) const;
    // Moves towards `wanted` along the surface; false (position kept) when the move fails.
    bool MovePosition(const NavBackend& nav, const Vec3& wanted);

    const Vec3& position() const { return pos_; }
    const Vec3& target() const { return target_; }
    const std::vector<NavPolyRef>& path() const { return path_; }

private:
    int maxPath_;
    Vec3 pos_{0.f};
    Vec3 target_{0.f};
    std::vector<NavPolyRef> path_;
};

}  // namespace engine
