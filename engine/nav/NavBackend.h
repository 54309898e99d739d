#pragma once
// The navigation library behind NavMesh and NavMeshAgent. On the desktop it is Recast/Detour
// linked in; in the browser, the web build of the same library reached through JavaScript.
// Both are given the same triangles and the same Recast configuration and answer the same
// Detour queries, so everything above (meshes, paths, the agents' corridors) is shared code.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"  // Aabb

namespace engine {

// A polygon of a built mesh; 0 is none.
using NavPolyRef = std::uint64_t;

// What Recast rasterizes: world-space triangles with an area each (0: blocks, 63: walkable),
// and its configuration, in voxels where Recast takes voxels.
struct NavBuildInput {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    float cs = 0.f, ch = 0.f;
    float walkableSlopeAngle = 0.f;
    int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;
    int maxEdgeLen = 0;
    float maxSimplificationError = 0.f;
    int minRegionArea = 0, mergeRegionArea = 0, maxVertsPerPoly = 0;
    float detailSampleDist = 0.f, detailSampleMaxError = 0.f;
    float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
    int width = 0, height = 0;  // of the grid, in cells
    // Detour's agent figures, metres.
    float agentHeight = 0.f, agentRadius = 0.f, maxClimb = 0.f;
};

class NavBackend {
public:
    virtual ~NavBackend() = default;

    // The platform's backend, not built yet.
    static std::unique_ptr<NavBackend> Create();

    // Builds the mesh; the reason on failure (the caller appends what it was built from).
    virtual bool Build(const NavBuildInput& in, std::string& failure) = 0;
    virtual int polygonCount() const = 0;
    virtual Aabb bounds() const = 0;

    // Detour's queries, over polygons that carry the walkable flag.
    virtual bool FindNearestPoly(const Vec3& p, const Vec3& halfExtents, NavPolyRef& ref,
                                 Vec3& nearest) const = 0;
    // False when the search fails; `partial` when it ended short of `end`.
    virtual bool FindPath(NavPolyRef startRef, NavPolyRef endRef, const Vec3& start, const Vec3& end,
                          int maxPolys, std::vector<NavPolyRef>& path, bool& partial) const = 0;
    virtual Vec3 ClosestPointOnPoly(NavPolyRef ref, const Vec3& p) const = 0;
    // The corners of the string pulled through `path`; `offMesh` flags corners that start an
    // off-mesh link (none are made today, but the corridor keeps Detour's rule for them).
    virtual void FindStraightPath(const Vec3& start, const Vec3& end, const std::vector<NavPolyRef>& path,
                                  int maxCorners, std::vector<Vec3>& corners,
                                  std::vector<bool>& offMesh) const = 0;
    // Slides from `from` (on startRef) towards `to` along the surface; the polygons crossed, in order.
    virtual bool MoveAlongSurface(NavPolyRef startRef, const Vec3& from, const Vec3& to, int maxVisited,
                                  Vec3& result, std::vector<NavPolyRef>& visited) const = 0;
    virtual bool GetPolyHeight(NavPolyRef ref, const Vec3& p, float& height) const = 0;
};

}  // namespace engine
