#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr unsigned short kWalkFlag = 1;  // every polygon gets it: the default filter rejects 0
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
    std::vector<unsigned char> areas;  // RC_NULL_AREA for obstacles; floors are marked by slope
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
            areas.push_back(RC_NULL_AREA);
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

// Owners of Recast's intermediate results.
struct RecastBuild {
    rcContext ctx{false};
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastBuild() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Hands the reason to the caller, or logs it when the caller did not ask.
void Fail(std::string* error, const std::string& message) {
    if (error)
        *error = message;
    else
        Log::Error("NavMesh: " + message);
}

}  // namespace

NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::shared_ptr<NavMesh> NavMesh::Build(const GameObject& root, const NavBuildSettings& settings,
                                        std::string* error) {
    return Build(std::vector<const GameObject*>{&root}, settings, error);
}

namespace {

// Recast works in voxels: sizes below are cells, not metres.
rcConfig MakeConfig(const Geometry& geo, const NavBuildSettings& s) {
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6.f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    const Vec3 bmin = geo.bounds.min - Vec3{cfg.cs, 0.f, cfg.cs};
    const Vec3 bmax = geo.bounds.max + Vec3{cfg.cs, s.agentHeight, cfg.cs};
    std::copy(&bmin.x, &bmin.x + 3, cfg.bmin);
    std::copy(&bmax.x, &bmax.x + 3, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return cfg;
}

// Floors are walkable where flat enough (facing up); obstacles never.
void MarkWalkableFloors(rcContext& ctx, const rcConfig& cfg, Geometry& geo) {
    const int nverts = static_cast<int>(geo.verts.size() / 3);
    const int ntris = geo.triangleCount();
    std::vector<unsigned char> floorAreas(static_cast<size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts.data(), nverts, geo.tris.data(), ntris,
                            floorAreas.data());
    for (size_t i = 0; i < geo.areas.size(); ++i)
        if (geo.floor[i]) geo.areas[i] = floorAreas[i];
}

// Voxels, filters, regions, contours and polygons; the reason (to which the roots' path is
// appended) on failure, null on success.
const char* BuildPolygons(RecastBuild& b, const rcConfig& cfg, const Geometry& geo) {
    b.hf = rcAllocHeightfield();
    b.chf = rcAllocCompactHeightfield();
    b.cset = rcAllocContourSet();
    b.pmesh = rcAllocPolyMesh();
    b.dmesh = rcAllocPolyMeshDetail();
    if (!b.hf || !b.chf || !b.cset || !b.pmesh || !b.dmesh) return "out of memory building ";
    const int nverts = static_cast<int>(geo.verts.size() / 3);
    const int ntris = geo.triangleCount();
    const bool built =
        rcCreateHeightfield(&b.ctx, *b.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) &&
        rcRasterizeTriangles(&b.ctx, geo.verts.data(), nverts, geo.tris.data(), geo.areas.data(), ntris,
                             *b.hf, cfg.walkableClimb);
    if (!built) return "could not rasterize the colliders of ";
    rcFilterLowHangingWalkableObstacles(&b.ctx, cfg.walkableClimb, *b.hf);
    rcFilterLedgeSpans(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf);
    rcFilterWalkableLowHeightSpans(&b.ctx, cfg.walkableHeight, *b.hf);
    const bool meshed =
        rcBuildCompactHeightfield(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf, *b.chf) &&
        rcErodeWalkableArea(&b.ctx, cfg.walkableRadius, *b.chf) && rcBuildDistanceField(&b.ctx, *b.chf) &&
        rcBuildRegions(&b.ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
        rcBuildContours(&b.ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset) &&
        rcBuildPolyMesh(&b.ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh) &&
        rcBuildPolyMeshDetail(&b.ctx, *b.pmesh, *b.chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                              *b.dmesh);
    if (!meshed) return "could not build the walkable polygons of ";
    if (b.pmesh->npolys == 0) return "no floor wide enough for the agent radius at or below ";
    for (int i = 0; i < b.pmesh->npolys; ++i) b.pmesh->flags[i] = kWalkFlag;
    return nullptr;
}

// Detour's tile data from the polygons (Detour takes world units).
bool CreateDetourData(const RecastBuild& b, const rcConfig& cfg, const NavBuildSettings& s,
                      unsigned char*& data, int& dataSize) {
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = b.pmesh->verts;
    params.vertCount = b.pmesh->nverts;
    params.polys = b.pmesh->polys;
    params.polyAreas = b.pmesh->areas;
    params.polyFlags = b.pmesh->flags;
    params.polyCount = b.pmesh->npolys;
    params.nvp = b.pmesh->nvp;
    params.detailMeshes = b.dmesh->meshes;
    params.detailVerts = b.dmesh->verts;
    params.detailVertsCount = b.dmesh->nverts;
    params.detailTris = b.dmesh->tris;
    params.detailTriCount = b.dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    std::copy(b.pmesh->bmin, b.pmesh->bmin + 3, params.bmin);
    std::copy(b.pmesh->bmax, b.pmesh->bmax + 3, params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    data = nullptr;
    dataSize = 0;
    return dtCreateNavMeshData(&params, &data, &dataSize);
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
    // Recast: the walkable polygons.
    const rcConfig cfg = MakeConfig(geo, s);
    RecastBuild b;
    MarkWalkableFloors(b.ctx, cfg, geo);
    if (const char* failure = BuildPolygons(b, cfg, geo)) {
        Fail(error, failure + where);
        return nullptr;
    }
    // Detour: the navigation data and its query.
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!CreateDetourData(b, cfg, s, data, dataSize)) {
        Fail(error, "could not create the navigation data of " + where);
        return nullptr;
    }
    std::shared_ptr<NavMesh> nav(new NavMesh());
    nav->mesh_ = dtAllocNavMesh();
    if (!nav->mesh_ || dtStatusFailed(nav->mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (!nav->mesh_) dtFree(data);
        Fail(error, "could not load the navigation data of " + where);
        return nullptr;
    }
    nav->query_ = dtAllocNavMeshQuery();
    if (!nav->query_ || dtStatusFailed(nav->query_->init(nav->mesh_, 2048))) {
        Fail(error, "could not make the path query of " + where);
        return nullptr;
    }
    nav->filter_ = std::make_unique<dtQueryFilter>();
    nav->filter_->setIncludeFlags(kWalkFlag);
    nav->settings_ = s;
    nav->polygons_ = b.pmesh->npolys;
    nav->bounds_ = Aabb{Vec3{b.pmesh->bmin[0], b.pmesh->bmin[1], b.pmesh->bmin[2]},
                        Vec3{b.pmesh->bmax[0], b.pmesh->bmax[1], b.pmesh->bmax[2]}};
    return nav;
}

Vec3 NavMesh::searchExtents() const {
    // Generous vertically, so a point a little above or below the floor still finds it.
    return Vec3{std::max(2.f, settings_.agentRadius * 4.f), settings_.agentHeight * 2.f,
                std::max(2.f, settings_.agentRadius * 4.f)};
}

bool NavMesh::SamplePosition(const Vec3& p, float maxDistance, Vec3& hit) const {
    const Vec3 ext{maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &ext.x, filter_.get(), &ref, nearest)) || !ref)
        return false;
    const Vec3 n{nearest[0], nearest[1], nearest[2]};
    if (glm::distance(n, p) > maxDistance) return false;
    hit = n;
    return true;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners,
                            bool* partial) const {
    corners.clear();
    const Vec3 ext = searchExtents();
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(query_->findNearestPoly(&from.x, &ext.x, filter_.get(), &startRef, start)) ||
        !startRef)
        return false;
    if (dtStatusFailed(query_->findNearestPoly(&to.x, &ext.x, filter_.get(), &endRef, end)) || !endRef)
        return false;
    dtPolyRef path[kMaxPathPolys];
    int npath = 0;
    const dtStatus st =
        query_->findPath(startRef, endRef, start, end, filter_.get(), path, &npath, kMaxPathPolys);
    if (dtStatusFailed(st) || npath == 0) return false;
    bool isPartial = dtStatusDetail(st, DT_PARTIAL_RESULT);
    if (path[npath - 1] != endRef) {
        // Out of reach: end at the reachable point nearest the destination.
        const float wanted[3] = {end[0], end[1], end[2]};
        query_->closestPointOnPoly(path[npath - 1], wanted, end, nullptr);
        isPartial = true;
    }
    float straight[kMaxCorners * 3];
    int n = 0;
    query_->findStraightPath(start, end, path, npath, straight, nullptr, nullptr, &n, kMaxCorners);
    for (int i = 0; i < n; ++i)
        corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    if (partial) *partial = isPartial;
    return !corners.empty();
}

}  // namespace engine
