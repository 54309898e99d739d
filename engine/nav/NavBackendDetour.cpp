// The desktop's navigation: Recast/Detour from Debian, linked in.
#ifndef __EMSCRIPTEN__
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <cstring>
#include "engine/nav/NavBackend.h"

namespace engine {

namespace {

constexpr unsigned short kWalkFlag = 1;  // every polygon gets it: the default filter rejects 0
// Size of the node pool for path searches. A search that uses it up can end with a partial path.
constexpr int kMaxQueryNodes = 2048;

// Owners of Recast's intermediate results.
struct RecastBuild {
    // False turns off Recast's logging and timers.
    rcContext ctx{false};
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    // The free functions accept null, so a build that stopped halfway is cleaned up the same way
    // as a finished one.
    ~RecastBuild() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Voxels, filters, regions, contours and polygons; the reason on failure, null on success.
const char* BuildPolygons(RecastBuild& b, const NavBuildInput& in) {
    // All five results are allocated first and checked once, so the steps below can dereference
    // them. Whatever is allocated belongs to b, also on an early return. The reasons end in a
    // space because the caller appends a name.
    b.hf = rcAllocHeightfield();
    b.chf = rcAllocCompactHeightfield();
    b.cset = rcAllocContourSet();
    b.pmesh = rcAllocPolyMesh();
    b.dmesh = rcAllocPolyMeshDetail();
    if (!b.hf || !b.chf || !b.cset || !b.pmesh || !b.dmesh) return "out of memory building ";
    // Three floats make a vertex, and each triangle has one area, so tris must hold three indices
    // for each entry of areas.
    const int nverts = static_cast<int>(in.verts.size() / 3);
    const int ntris = static_cast<int>(in.areas.size());
    const bool built =
        rcCreateHeightfield(&b.ctx, *b.hf, in.width, in.height, in.bmin, in.bmax, in.cs, in.ch) &&
        rcRasterizeTriangles(&b.ctx, in.verts.data(), nverts, in.tris.data(), in.areas.data(), ntris, *b.hf,
                             in.walkableClimb);
    if (!built) return "could not rasterize the colliders of ";
    // The order matters: this filter can turn low obstacles within climbing height walkable, and
    // the next two then judge those spans as well, removing ledges and places without headroom.
    rcFilterLowHangingWalkableObstacles(&b.ctx, in.walkableClimb, *b.hf);
    rcFilterLedgeSpans(&b.ctx, in.walkableHeight, in.walkableClimb, *b.hf);
    rcFilterWalkableLowHeightSpans(&b.ctx, in.walkableHeight, *b.hf);
    // Each step reads the result of the one before, and && stops at the first failure. Erosion
    // comes before the regions so that the polygons keep the agent's radius away from walls and
    // edges. The border size of 0 fits a mesh made of a single tile.
    const bool meshed =
        rcBuildCompactHeightfield(&b.ctx, in.walkableHeight, in.walkableClimb, *b.hf, *b.chf) &&
        rcErodeWalkableArea(&b.ctx, in.walkableRadius, *b.chf) && rcBuildDistanceField(&b.ctx, *b.chf) &&
        rcBuildRegions(&b.ctx, *b.chf, 0, in.minRegionArea, in.mergeRegionArea) &&
        rcBuildContours(&b.ctx, *b.chf, in.maxSimplificationError, in.maxEdgeLen, *b.cset) &&
        rcBuildPolyMesh(&b.ctx, *b.cset, in.maxVertsPerPoly, *b.pmesh) &&
        rcBuildPolyMeshDetail(&b.ctx, *b.pmesh, *b.chf, in.detailSampleDist, in.detailSampleMaxError,
                              *b.dmesh);
    if (!meshed) return "could not build the walkable polygons of ";
    // An empty mesh is not an error to Recast. Catching it here gives a reason the user can act
    // on, where dtCreateNavMeshData would merely refuse it.
    if (b.pmesh->npolys == 0) return "no floor wide enough for the agent radius at or below ";
    for (int i = 0; i < b.pmesh->npolys; ++i) b.pmesh->flags[i] = kWalkFlag;
    return nullptr;
}

// Detour's tile data from the polygons (Detour takes world units).
bool CreateDetourData(const RecastBuild& b, const NavBuildInput& in, unsigned char*& data, int& dataSize) {
    dtNavMeshCreateParams params;
    // Fields not set below must be zero: they mean no off-mesh links and a single tile at position
    // 0, 0.
    std::memset(&params, 0, sizeof(params));
    // These pointers only borrow from b. dtCreateNavMeshData copies what it needs into its own
    // block, so b may be freed afterwards.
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
    // The agent's figures in metres, not in.walkableHeight and its siblings, which count voxels.
    params.walkableHeight = in.agentHeight;
    params.walkableRadius = in.agentRadius;
    params.walkableClimb = in.maxClimb;
    std::copy(b.pmesh->bmin, b.pmesh->bmin + 3, params.bmin);
    std::copy(b.pmesh->bmax, b.pmesh->bmax + 3, params.bmax);
    params.cs = in.cs;
    params.ch = in.ch;
    // The tree lets box lookups such as findNearestPoly skip most polygons.
    params.buildBvTree = true;
    data = nullptr;
    dataSize = 0;
    // On success the caller owns data, which comes from Detour's allocator and has to be released
    // with dtFree or handed to a mesh.
    return dtCreateNavMeshData(&params, &data, &dataSize);
}

// dtPolyRef may be narrower than NavPolyRef. References handed out by this backend were widened
// from dtPolyRef, so converting them back loses nothing.
dtPolyRef Ref(NavPolyRef r) {
    return static_cast<dtPolyRef>(r);
}

// Owns one Detour mesh and the query that runs on it. The queries use query_ without a check, so
// they need a Build that returned true.
class DetourBackend final : public NavBackend {
public:
    ~DetourBackend() override {
        // The query points at the mesh, so it is freed first. Both calls accept null, which covers
        // an object whose Build failed or never ran.
        dtFreeNavMeshQuery(query_);
        dtFreeNavMesh(mesh_);
    }

    bool Build(const NavBuildInput& in, std::string& failure) override {
        // Recast's results live only for this call; every return frees them, and what lasts is
        // Detour's tile data.
        RecastBuild b;
        if (const char* reason = BuildPolygons(b, in)) {
            failure = reason;
            return false;
        }
        unsigned char* data = nullptr;
        int dataSize = 0;
        if (!CreateDetourData(b, in, data, dataSize)) {
            failure = "could not create the navigation data of ";
            return false;
        }
        mesh_ = dtAllocNavMesh();
        // DT_TILE_FREE_DATA makes the mesh the owner of data, to be freed along with it.
        if (!mesh_ || dtStatusFailed(mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
            // With no mesh object to take it over, data is still this method's to free.
            if (!mesh_) dtFree(data);
            failure = "could not load the navigation data of ";
            return false;
        }
        query_ = dtAllocNavMeshQuery();
        // On failure the mesh and the query stay in their members, and the destructor frees them.
        if (!query_ || dtStatusFailed(query_->init(mesh_, kMaxQueryNodes))) {
            failure = "could not make the path query of ";
            return false;
        }
        // A polygon passes when its flags share a bit with the included ones, so this value has to
        // match the flag set in BuildPolygons.
        filter_.setIncludeFlags(kWalkFlag);
        // Kept as copies because b is gone once Build returns.
        polygons_ = b.pmesh->npolys;
        bounds_ = Aabb{Vec3{b.pmesh->bmin[0], b.pmesh->bmin[1], b.pmesh->bmin[2]},
                       Vec3{b.pmesh->bmax[0], b.pmesh->bmax[1], b.pmesh->bmax[2]}};
        return true;
    }
    int polygonCount() const override { return polygons_; }
    Aabb bounds() const override { return bounds_; }

    bool FindNearestPoly(const Vec3& p, const Vec3& ext, NavPolyRef& ref, Vec3& nearest) const override {
        dtPolyRef r = 0;
        // &p.x hands the vector over as three consecutive floats, so Vec3 must keep x, y and z
        // adjacent. Finding no polygon inside the box is still a success: ref becomes 0 and
        // nearest is not written, so callers have to test ref.
        if (dtStatusFailed(query_->findNearestPoly(&p.x, &ext.x, &filter_, &r, &nearest.x))) return false;
        ref = r;
        return true;
    }
    bool FindPath(NavPolyRef startRef, NavPolyRef endRef, const Vec3& start, const Vec3& end, int maxPolys,
                  std::vector<NavPolyRef>& path, bool& partial) const override {
        std::vector<dtPolyRef> polys(static_cast<size_t>(maxPolys));
        int n = 0;
        const dtStatus st = query_->findPath(Ref(startRef), Ref(endRef), &start.x, &end.x, &filter_,
                                             polys.data(), &n, maxPolys);
        if (dtStatusFailed(st)) return false;
        path.assign(polys.begin(), polys.begin() + n);
        // A partial result counts as success: the path then leads to the reached polygon that lies
        // closest to the goal.
        partial = dtStatusDetail(st, DT_PARTIAL_RESULT);
        return true;
    }
    Vec3 ClosestPointOnPoly(NavPolyRef ref, const Vec3& p) const override {
        // Starts as p, so an invalid reference gives back the point unchanged.
        Vec3 out = p;
        query_->closestPointOnPoly(Ref(ref), &p.x, &out.x, nullptr);
        return out;
    }
    void FindStraightPath(const Vec3& start, const Vec3& end, const std::vector<NavPolyRef>& path,
                          int maxCorners, std::vector<Vec3>& corners,
                          std::vector<bool>& offMesh) const override {
        const std::vector<dtPolyRef> polys(path.begin(), path.end());
        std::vector<float> verts(static_cast<size_t>(maxCorners) * 3);
        std::vector<unsigned char> flags(static_cast<size_t>(maxCorners));
        int n = 0;
        // The status is not needed: on failure, for example with an empty path, n stays 0 and both
        // lists come out empty.
        query_->findStraightPath(&start.x, &end.x, polys.data(), static_cast<int>(polys.size()), verts.data(),
                                 flags.data(), nullptr, &n, maxCorners);
        corners.clear();
        offMesh.clear();
        for (int i = 0; i < n; ++i) {
            // Corners are packed three floats each: corner 2 is read from floats 6, 7 and 8.
            corners.emplace_back(verts[static_cast<size_t>(i) * 3], verts[static_cast<size_t>(i) * 3 + 1],
                                 verts[static_cast<size_t>(i) * 3 + 2]);
            offMesh.push_back(flags[static_cast<size_t>(i)] & DT_STRAIGHTPATH_OFFMESH_CONNECTION);
        }
    }
    bool MoveAlongSurface(NavPolyRef startRef, const Vec3& from, const Vec3& to, int maxVisited, Vec3& result,
                          std::vector<NavPolyRef>& visited) const override {
        std::vector<dtPolyRef> polys(static_cast<size_t>(maxVisited));
        int n = 0;
        // Filling the visited buffer still counts as success, with the list cut at maxVisited. The
        // height of result is not fitted to the surface; GetPolyHeight does that.
        if (!dtStatusSucceed(query_->moveAlongSurface(Ref(startRef), &from.x, &to.x, &filter_, &result.x,
                                                      polys.data(), &n, maxVisited)))
            return false;
        visited.assign(polys.begin(), polys.begin() + n);
        return true;
    }
    bool GetPolyHeight(NavPolyRef ref, const Vec3& p, float& height) const override {
        // Fails when p lies outside the polygon seen from above; height is then not to be used.
        return dtStatusSucceed(query_->getPolyHeight(Ref(ref), &p.x, &height));
    }

private:
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
    Aabb bounds_;
    int polygons_ = 0;
};

}  // namespace

std::unique_ptr<NavBackend> NavBackend::Create() {
    return std::make_unique<DetourBackend>();
}

}  // namespace engine
#endif
