#pragma once
// A navigation mesh (Recast/Detour, through the platform's NavBackend), built from a level's static
// colliders: the tops of the colliders on walkable layers become floor, colliders on obstacle layers block
// it, and the floor is shrunk by the agent's radius so agents keep clear of walls.
//
//   NavBuildSettings s;
//   s.walkableLayers = Layers::GetMask({"Ground"});
//   s.obstacleLayers = Layers::GetMask({"Walls"});
//   std::shared_ptr<NavMesh> mesh = NavMesh::Build(levelRoot, s);
//
// Colliders count when they are enabled, solid (not triggers), static (no Rigidbody on their
// object or above), on active objects, and not pending destruction (with their ancestors):
// a level built while the previous one waits for the end of the frame ignores the old one.
// Boxes are exact; spheres and capsules count as their bounding boxes.
#include <memory>
#include <string>
#include <vector>
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavBackend.h"
#include "engine/physics/Collider.h"

namespace engine {

struct NavBuildSettings {
    LayerMask walkableLayers = LayerMask::Everything();  // floors
    LayerMask obstacleLayers = LayerMask::Nothing();     // walls, pillars (never walkable)
    float agentRadius = 0.5f;                            // metres kept clear of obstacles and floor edges
    float agentHeight = 2.f;                             // metres of headroom needed
    float maxClimb = 0.4f;                               // metres of step an agent walks up
    float maxSlope = 45.f;                               // degrees
    float cellSize = 0.15f;   // metres, horizontal voxel size (smaller: finer, slower to build)
    float cellHeight = 0.1f;  // metres, vertical voxel size
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Null (with the reason in `error` and the log) when nothing walkable is found or Recast fails.
    static std::shared_ptr<NavMesh> Build(const GameObject& root, const NavBuildSettings& settings,
                                          std::string* error = nullptr);
    // From several trees at once (a whole scene's roots).
    static std::shared_ptr<NavMesh> Build(const std::vector<const GameObject*>& roots,
                                          const NavBuildSettings& settings, std::string* error = nullptr);

    // The nearest point of the mesh within maxDistance of p.
    bool SamplePosition(const Vec3& p, float maxDistance, Vec3& hit) const;
    // Corner points of the shortest path, `from` (on the mesh) first. A destination that cannot be
    // reached gives the path to the nearest reachable point, with *partial set.
    bool CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners,
                       bool* partial = nullptr) const;

    int polygonCount() const { return polygons_; }
    const Aabb& bounds() const { return bounds_; }
    const NavBuildSettings& settings() const { return settings_; }

    // The library's queries, for path following (NavMeshAgent).
    const NavBackend& backend() const { return *backend_; }
    // Half size of the box searched around a point for the nearest polygon.
    Vec3 searchExtents() const;

private:
    NavMesh() = default;

    std::unique_ptr<NavBackend> backend_;
    NavBuildSettings settings_;
    Aabb bounds_;
    int polygons_ = 0;
};

}  // namespace engine
