#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr unsigned char kNullArea = 0;       // blocks (Recast's RC_NULL_AREA)
constexpr unsigned char kWalkableArea = 63;  // Recast's RC_WALKABLE_AREA
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 64;
// The largest grid a build may allocate, per side, in cells: 2048 cells of 0.15 m is a room of
// about 300 m, ten times any level, and keeps a build to about a second and tens of MB. A
// collider far outside the world would otherwise make Recast allocate gigabytes.
constexpr float kMaxGridCells = 2048.f;
// Recast stores heights in 16 bits of cells.
constexpr float kMaxHeightCells = 60000.f;

// Triangles for Recast, world space, with their area (walkable or not).
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;  // kNullArea for obstacles; floors are marked by slope
    std::vector<bool> floor;
    Aabb bounds{Vec3{1e30f}, Vec3{-1e30f}};
    int floorTriangles = 0;
    bool finite = true;  // an infinite or NaN corner escapes the min/max of the bounds

    int AddVertex(const Vec3& v) {
        finite = finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
        verts.insert(verts.end(), {v.x, v.y, v.z});
        bounds.min = glm::min(bounds.min, v);
        bounds.max = glm::max(bounds.max, v);
        return static_cast<int>(verts.size() / 3) - 1;
    }
    // An oriented box: 6 faces, wound so that Recast's normal (v1 - v0) x (v2 - v0) points out.
    void AddBox(const Vec3& center, const Quat& rot, const Vec3& half, bool isFloor) {
        const Vec3 axes[3] = {rot * Vec3{half.x, 0, 0}, rot * Vec3{0, half.y, 0}, rot * Vec3{0, 0, half.z}};
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.f, 1.f}) {
                const Vec3 n = axes[axis] * side;
                const Vec3& u = axes[(axis + 1) % 3];
                const Vec3& v = axes[(axis + 2) % 3];
                const Vec3 fc = center + n;
                const int a = AddVertex(fc - u - v), b = AddVertex(fc + u - v), c = AddVertex(fc + u + v),
                          d = AddVertex(fc - u + v);
                const bool outward =
                    glm::dot(glm::cross((fc + u - v) - (fc - u - v), (fc + u + v) - (fc - u - v)), n) > 0;
                AddQuad(outward ? std::array<int, 4>{a, b, c, d} : std::array<int, 4>{a, d, c, b}, isFloor);
            }
    }
    void AddQuad(const std::array<int, 4>& q, bool isFloor) {
        tris.insert(tris.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        for (int i = 0; i < 2; ++i) {
            areas.push_back(kNullArea);
            floor.push_back(isFloor);
        }
    }
    int triangleCount() const { return static_cast<int>(areas.size()); }
};

// The collider's shape as a box in world space (spheres and capsules by their bounding box).
void AddCollider(Geometry& g, const Collider& c, bool isFloor) {
    const Transform& t = c.transform();
    const ColliderShape s = c.shape(t.lossyScale());
    Vec3 half{0.f};
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            half = s.halfExtents;
            break;
        case ColliderShape::Kind::Sphere:
            half = Vec3{s.radius};
            break;
        case ColliderShape::Kind::Capsule:
            half = Vec3{s.radius};
            half[s.axis] = s.height * 0.5f;
            break;
    }
    g.AddBox(t.TransformPoint(c.center), t.rotation(), half, isFloor);
}

void Collect(Geometry& g, const GameObject& go, const NavBuildSettings& s) {
    if (!go.activeSelf() || go.destroyPending()) return;  // and everything below
    const bool walkable = s.walkableLayers.Contains(go.layer());
    const bool obstacle = s.obstacleLayers.Contains(go.layer());
    if (walkable || obstacle)
        for (auto& comp : go.components()) {
            const auto* c = dynamic_cast<const Collider*>(comp.get());
            if (!c || !c->enabled() || c->isTrigger || c->attachedRigidbody()) continue;
            AddCollider(g, *c, walkable && !obstacle);
            if (walkable && !obstacle) g.floorTriangles += 12;
        }
    for (int i = 0; i < go.childCount(); ++i) Collect(g, *go.child(i), s);
}

bool AncestorsAlive(const GameObject& go) {
    for (const GameObject* p = go.parent(); p; p = p->parent())
        if (!p->activeSelf() || p->destroyPending()) return false;
    return true;
}

// Hands the reason to the caller, or logs it when the caller did not ask.
void Fail(std::string* error, const std::string& message) {
    if (error)
        *error = message;
    else
        Log::Error("NavMesh: " + message);
}

}  // namespace

NavMesh::~NavMesh() = default;

std::shared_ptr<NavMesh> NavMesh::Build(const GameObject& root, const NavBuildSettings& settings,
                                        std::string* error) {
    return Build(std::vector<const GameObject*>{&root}, settings, error);
}

namespace {

// Recast works in voxels: sizes below are cells, not metres.
void Configure(NavBuildInput& in, const Geometry& geo, const NavBuildSettings& s) {
    in.cs = s.cellSize;
    in.ch = s.cellHeight;
    in.walkableSlopeAngle = s.maxSlope;
    in.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / in.ch));
    in.walkableClimb = static_cast<int>(std::floor(s.maxClimb / in.ch));
    in.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / in.cs));
    in.maxEdgeLen = static_cast<int>(12.f / in.cs);
    in.maxSimplificationError = 1.3f;
    in.minRegionArea = 8 * 8;
    in.mergeRegionArea = 20 * 20;
    in.maxVertsPerPoly = 6;
    in.detailSampleDist = 6.f * in.cs;
    in.detailSampleMaxError = in.ch;
    const Vec3 bmin = geo.bounds.min - Vec3{in.cs, 0.f, in.cs};
    const Vec3 bmax = geo.bounds.max + Vec3{in.cs, s.agentHeight, in.cs};
    std::copy(&bmin.x, &bmin.x + 3, in.bmin);
    std::copy(&bmax.x, &bmax.x + 3, in.bmax);
    // Recast's own rounding of the grid size.
    in.width = static_cast<int>((in.bmax[0] - in.bmin[0]) / in.cs + 0.5f);
    in.height = static_cast<int>((in.bmax[2] - in.bmin[2]) / in.cs + 0.5f);
    in.agentHeight = s.agentHeight;
    in.agentRadius = s.agentRadius;
    in.maxClimb = s.maxClimb;
}

// Floors are walkable where flat enough (facing up: the normal's y at least the cosine of the
// slope); obstacles never.
void MarkWalkableFloors(const NavBuildInput& in, Geometry& geo) {
    const float walkableThr = std::cos(in.walkableSlopeAngle / 180.f * 3.14159265f);
    for (int i = 0; i < geo.triangleCount(); ++i) {
        if (!geo.floor[static_cast<size_t>(i)]) continue;
        const int* t = &geo.tris[static_cast<size_t>(i) * 3];
        const float* v0 = &geo.verts[static_cast<size_t>(t[0]) * 3];
        const float* v1 = &geo.verts[static_cast<size_t>(t[1]) * 3];
        const float* v2 = &geo.verts[static_cast<size_t>(t[2]) * 3];
        const float e0[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
        const float e1[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
        float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2],
                      e0[0] * e1[1] - e0[1] * e1[0]};
        const float d = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (d > 0) n[1] *= 1.f / d;
        if (n[1] > walkableThr) geo.areas[static_cast<size_t>(i)] = kWalkableArea;
    }
}

}  // namespace

std::shared_ptr<NavMesh> NavMesh::Build(const std::vector<const GameObject*>& roots,
                                        const NavBuildSettings& s, std::string* error) {
    // The colliders at or below the roots.
    Geometry geo;
    std::string where;
    for (const GameObject* r : roots) {
        if (!r) continue;
        if (where.empty()) where = r->path();
        if (AncestorsAlive(*r)) Collect(geo, *r, s);
    }
    if (geo.floorTriangles == 0) {
        Fail(error, "no walkable collider at or below " + (where.empty() ? std::string("(nothing)") : where));
        return nullptr;
    }
    if (!(s.cellSize > 0.f) || !(s.cellHeight > 0.f)) {
        Fail(error, "cellSize and cellHeight must be greater than 0 (" + where + ")");
        return nullptr;
    }
    const Vec3 extent = geo.bounds.max - geo.bounds.min;
    const bool finite = geo.finite && std::isfinite(extent.x) && std::isfinite(extent.y) &&
                        std::isfinite(extent.z) && std::isfinite(geo.bounds.min.x) &&
                        std::isfinite(geo.bounds.min.y) && std::isfinite(geo.bounds.min.z);
    if (!finite || extent.x / s.cellSize > kMaxGridCells || extent.z / s.cellSize > kMaxGridCells ||
        (extent.y + s.agentHeight) / s.cellHeight > kMaxHeightCells) {
        Fail(error, fmt::format("the colliders of {} span {} x {} x {} m, more than a navigation mesh covers "
                                "({:.0f} m across at a cell size of {} m)",
                                where, extent.x, extent.y, extent.z, kMaxGridCells * s.cellSize, s.cellSize));
        return nullptr;
    }
    // The library: the walkable polygons, their navigation data and its query.
    NavBuildInput in;
    Configure(in, geo, s);
    MarkWalkableFloors(in, geo);
    in.verts = std::move(geo.verts);
    in.tris = std::move(geo.tris);
    in.areas = std::move(geo.areas);
    std::shared_ptr<NavMesh> nav(new NavMesh());
    nav->backend_ = NavBackend::Create();
    std::string failure;
    if (!nav->backend_->Build(in, failure)) {
        Fail(error, failure + where);
        return nullptr;
    }
    nav->settings_ = s;
    nav->polygons_ = nav->backend_->polygonCount();
    nav->bounds_ = nav->backend_->bounds();
    return nav;
}

Vec3 NavMesh::searchExtents() const {
    // Generous vertically, so a point a little above or below the floor still finds it.
    return Vec3{std::max(2.f, settings_.agentRadius * 4.f), settings_.agentHeight * 2.f,
                std::max(2.f, settings_.agentRadius * 4.f)};
}

bool NavMesh::SamplePosition(const Vec3& p, float maxDistance, Vec3& hit) const {
    NavPolyRef ref = 0;
    Vec3 n;
    if (!backend_->FindNearestPoly(p, Vec3{maxDistance}, ref, n) || !ref) return false;
    if (glm::distance(n, p) > maxDistance) return false;
    hit = n;
    return true;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners,
                            bool* partial) const {
    corners.clear();
    const Vec3 ext = searchExtents();
    NavPolyRef startRef = 0, endRef = 0;
    Vec3 start, end;
    if (!backend_->FindNearestPoly(from, ext, startRef, start) || !startRef) return false;
    if (!backend_->FindNearestPoly(to, ext, endRef, end) || !endRef) return false;
    std::vector<NavPolyRef> path;
    bool isPartial = false;
    if (!backend_->FindPath(startRef, endRef, start, end, kMaxPathPolys, path, isPartial) || path.empty())
        return false;
    if (path.back() != endRef) {
        // Out of reach: end at the reachable point nearest the destination.
        end = backend_->ClosestPointOnPoly(path.back(), end);
        isPartial = true;
    }
    std::vector<bool> offMesh;
    backend_->FindStraightPath(start, end, path, kMaxCorners, corners, offMesh);
    if (partial) *partial = isPartial;
    return !corners.empty();
}

}  // namespace engine
