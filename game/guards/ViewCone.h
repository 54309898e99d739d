#pragma once
// Geometry of a guard's vision cone: a fan of horizontal rays cut short by walls, with extra
// rays where the sight passes a wall's edge so that corners stay sharp. Kept apart from the
// component so that the shape can be built against any ray query (physics in the game, plain
// geometry in tests and benchmarks).
#include <cstdint>
#include <vector>
#include "engine/core/Math.h"

namespace game {

// One ray of the fan.
struct ViewCastInfo {
    bool hit = false;
    engine::Vec3 point{0.f};  // world space: the wall hit, or the end of the ray
    float dst = 0.f;          // distance from the eye to `point`
    float angle = 0.f;        // global yaw of the ray, degrees
};

// The two sides of a wall edge found between two rays; a zero vector means "not found".
struct EdgeInfo {
    engine::Vec3 pointA{0.f};
    engine::Vec3 pointB{0.f};
};

// What blocks the sight: one ray query against the walls.
class SightRay {
public:
    virtual ~SightRay() = default;
    // True when something that blocks the sight lies within maxDistance of origin along the
    // unit direction dir; then point and distance describe the nearest such hit.
    virtual bool Cast(const engine::Vec3& origin, const engine::Vec3& dir, float maxDistance,
                      engine::Vec3& point, float& distance) const = 0;
};

// The authored shape of a cone.
struct ConeShape {
    float viewRadius = 0.f;         // world units
    float viewAngle = 0.f;          // full opening, degrees
    float meshResolution = 0.f;     // rays per degree
    int edgeResolveIterations = 0;  // halving steps per wall edge
    float edgeDstThreshold = 0.f;   // hit-distance jump between neighbouring rays that means "another wall"
};

// The ground direction of a global yaw in degrees: 0 is +z, angles grow clockwise from above.
engine::Vec3 DirFromGlobalAngle(float angleInDegrees);

// Rays between the two outermost ones: viewAngle x meshResolution, rounded half to even.
// Zero for shapes too thin to draw.
int ConeSteps(float viewAngle, float meshResolution);

ViewCastInfo ViewCast(const SightRay& ray, const engine::Vec3& eye, float viewRadius, float globalAngle);

// Halves the angle between min and max edgeResolveIterations times to find where the sight
// passes from min's wall (or open floor) to something else. Every probe is compared with min
// as given, not with the narrowed bound.
EdgeInfo FindEdge(const SightRay& ray, const engine::Vec3& eye, const ConeShape& shape,
                  const ViewCastInfo& min, const ViewCastInfo& max);

// The outline of the cone in world space, from the left edge to the right edge: every ray end
// or wall hit, with the edge points in between. `points` is cleared first (its storage is
// reused from frame to frame). `steps` must be at least 1.
void CollectConePoints(const SightRay& ray, const engine::Vec3& eye, float yaw, const ConeShape& shape,
                       int steps, std::vector<engine::Vec3>& points);

// A triangle fan around the local origin over the outline: vertex 0 is the origin, vertex
// k + 1 is points[k] taken into local space. Both arrays are cleared first.
void BuildFan(const std::vector<engine::Vec3>& points, const engine::Mat4& worldToLocal,
              std::vector<engine::Vec3>& vertices, std::vector<uint32_t>& triangles);

}  // namespace game
