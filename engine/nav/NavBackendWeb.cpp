// The browser's navigation: the web build of Recast/Detour, loaded by the page (web/nav.js),
// reached through JavaScript. Polygon references travel as JavaScript numbers.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include "engine/nav/NavBackend.h"

// clang-format off
EM_JS(int, llnav_build, (const float* verts, int nverts, const int* tris, const unsigned char* areas, int ntris,
                          const float* cfg, char* failure, int failureSize), {
    const nav = globalThis.lootloopNav;
    if (!nav || !nav.ready) {
        // 0 is the handle that means failure. The text ends in "for " because the caller appends
        // what the mesh was built from.
        stringToUTF8('the navigation library did not load, for ', failure, failureSize);
        return 0;
    }
    const f = (i) => HEAPF32[(cfg >> 2) + i];
    const c = {cs: f(0), ch: f(1), walkableSlopeAngle: f(2), walkableHeight: f(3), walkableClimb: f(4),
               walkableRadius: f(5), maxEdgeLen: f(6), maxSimplificationError: f(7), minRegionArea: f(8),
               mergeRegionArea: f(9), maxVertsPerPoly: f(10), detailSampleDist: f(11),
               detailSampleMaxError: f(12), bmin: [f(13), f(14), f(15)], bmax: [f(16), f(17), f(18)],
               width: f(19), height: f(20), agentHeight: f(21), agentRadius: f(22), maxClimb: f(23)};
    const r = nav.build(HEAPF32.slice(verts >> 2, (verts >> 2) + nverts * 3),
                        HEAP32.slice(tris >> 2, (tris >> 2) + ntris * 3), HEAPU8.slice(areas, areas + ntris), c);
    if (r.error) {
        // stringToUTF8 cuts the text to failureSize bytes, ending zero included, so a long message
        // can't overrun the buffer.
        stringToUTF8(r.error, failure, failureSize);
        return 0;
    }
    return r.handle;
});
// Does nothing when the library is absent, so destroying a backend doesn't depend on the page's
// state.
EM_JS(void, llnav_free, (int h), { if (globalThis.lootloopNav) globalThis.lootloopNav.free(h); });
// The calls from here on use the library without a check: a handle other than 0 comes only from a
// build that found it ready.
EM_JS(int, llnav_polygons, (int h), { return globalThis.lootloopNav.polygonCount(h); });
// Writes one float for each value the library returns; out must have room for six, the minimum
// corner and then the maximum.
EM_JS(void, llnav_bounds, (int h, float* out), {
    globalThis.lootloopNav.bounds(h).forEach((v, i) => { HEAPF32[(out >> 2) + i] = v; });
});
// Pointers are byte addresses, while the heap views are indexed by element: address 4096 is
// HEAPF32[1024] or HEAPF64[512]. When nothing is found it returns 0 and leaves ref and out
// untouched.
EM_JS(int, llnav_nearest, (int h, const float* p, const float* ext, double* ref, float* out), {
    const v = (ptr) => [HEAPF32[ptr >> 2], HEAPF32[(ptr >> 2) + 1], HEAPF32[(ptr >> 2) + 2]];
    const r = globalThis.lootloopNav.findNearestPoly(h, v(p), v(ext));
    if (!r) return 0;
    HEAPF64[ref >> 3] = r.ref;
    r.point.forEach((x, i) => { HEAPF32[(out >> 2) + i] = x; });
    return 1;
});
// Returns the path's length (-1 on failure); bit 0 of *flags: partial.
EM_JS(int, llnav_path, (int h, double startRef, double endRef, const float* s, const float* e, int maxPolys,
                         double* path, int* partial), {
    const v = (ptr) => [HEAPF32[ptr >> 2], HEAPF32[(ptr >> 2) + 1], HEAPF32[(ptr >> 2) + 2]];
    const r = globalThis.lootloopNav.findPath(h, startRef, endRef, v(s), v(e), maxPolys);
    if (!r) return -1;
    const n = Math.min(r.path.length, maxPolys);
    for (let i = 0; i < n; ++i) HEAPF64[(path >> 3) + i] = r.path[i];
    HEAP32[partial >> 2] = r.partial ? 1 : 0;
    return n;
});
// Has no failure result; out receives whatever coordinates the library returns.
EM_JS(void, llnav_closest, (int h, double ref, const float* p, float* out), {
    const v = (ptr) => [HEAPF32[ptr >> 2], HEAPF32[(ptr >> 2) + 1], HEAPF32[(ptr >> 2) + 2]];
    globalThis.lootloopNav.closestPointOnPoly(h, ref, v(p)).forEach((x, i) => { HEAPF32[(out >> 2) + i] = x; });
});
// The length of r.offMesh is the number of corners, and r.points holds three numbers for each.
// Capping n keeps the writes inside the caller's buffers: 5 corners with maxCorners 3 write 9
// floats and 3 flags. HEAPU8 is indexed by byte, so offMesh needs no shift. Array.from gives the
// library a plain copy of the path rather than a view of the heap.
EM_JS(int, llnav_straight, (int h, const float* s, const float* e, const double* path, int npath, int maxCorners,
                             float* out, unsigned char* offMesh), {
    const v = (ptr) => [HEAPF32[ptr >> 2], HEAPF32[(ptr >> 2) + 1], HEAPF32[(ptr >> 2) + 2]];
    const polys = Array.from(HEAPF64.subarray(path >> 3, (path >> 3) + npath));
    const r = globalThis.lootloopNav.findStraightPath(h, v(s), v(e), polys, maxCorners);
    const n = Math.min(r.offMesh.length, maxCorners);
    for (let i = 0; i < n * 3; ++i) HEAPF32[(out >> 2) + i] = r.points[i];
    for (let i = 0; i < n; ++i) HEAPU8[offMesh + i] = r.offMesh[i] ? 1 : 0;
    return n;
});
// Returns the number of polygons visited (-1 on failure).
EM_JS(int, llnav_move, (int h, double startRef, const float* from, const float* to, int maxVisited, float* out,
                         double* visited), {
    const v = (ptr) => [HEAPF32[ptr >> 2], HEAPF32[(ptr >> 2) + 1], HEAPF32[(ptr >> 2) + 2]];
    const r = globalThis.lootloopNav.moveAlongSurface(h, startRef, v(from), v(to), maxVisited);
    if (!r) return -1;
    r.point.forEach((x, i) => { HEAPF32[(out >> 2) + i] = x; });
    const n = Math.min(r.visited.length, maxVisited);
    for (let i = 0; i < n; ++i) HEAPF64[(visited >> 3) + i] = r.visited[i];
    return n;
});
// Compared with null and not tested for truth, because a height of 0 is valid and would count as
// false.
EM_JS(int, llnav_height, (int h, double ref, const float* p, float* out), {
    const v = (ptr) => [HEAPF32[ptr >> 2], HEAPF32[(ptr >> 2) + 1], HEAPF32[(ptr >> 2) + 2]];
    const r = globalThis.lootloopNav.getPolyHeight(h, ref, v(p));
    if (r === null) return 0;
    HEAPF32[out >> 2] = r;
    return 1;
});
// clang-format on

namespace engine {

namespace {

// A double holds whole numbers exactly up to 2^53. References reach C++ as JavaScript numbers in
// the first place, so the way there and back keeps their value.
double Js(NavPolyRef r) {
    return static_cast<double>(r);
}

// Holds only a number that names the mesh; the mesh itself lives on the JavaScript side. The
// queries pass handle_ on unchecked, so they need a Build that returned true.
class WebBackend final : public NavBackend {
public:
    ~WebBackend() override {
        // 0 means that nothing was built, so there is nothing to free. The JavaScript side has to
        // be told, since C++ can't release its mesh.
        if (handle_) llnav_free(handle_);
    }

    bool Build(const NavBuildInput& in, std::string& failure) override {
        // The order is a contract with f(0) to f(23) in llnav_build: width, for instance, is entry
        // 19 on both sides. A new field needs a place in both lists and a larger array. Whole
        // numbers travel as floats, which are exact up to 2^24.
        const float cfg[24] = {in.cs,
                               in.ch,
                               in.walkableSlopeAngle,
                               static_cast<float>(in.walkableHeight),
                               static_cast<float>(in.walkableClimb),
                               static_cast<float>(in.walkableRadius),
                               static_cast<float>(in.maxEdgeLen),
                               in.maxSimplificationError,
                               static_cast<float>(in.minRegionArea),
                               static_cast<float>(in.mergeRegionArea),
                               static_cast<float>(in.maxVertsPerPoly),
                               in.detailSampleDist,
                               in.detailSampleMaxError,
                               in.bmin[0],
                               in.bmin[1],
                               in.bmin[2],
                               in.bmax[0],
                               in.bmax[1],
                               in.bmax[2],
                               static_cast<float>(in.width),
                               static_cast<float>(in.height),
                               in.agentHeight,
                               in.agentRadius,
                               in.maxClimb};
        char reason[256] = {0};
        // The vertex count is a third of the floats, and the triangle count comes from areas, so
        // tris must hold three indices per area. llnav_build slices the arrays, which copies them,
        // so the library keeps no view of in or of the heap, whose views are replaced when memory
        // grows.
        handle_ =
            llnav_build(in.verts.data(), static_cast<int>(in.verts.size() / 3), in.tris.data(),
                        in.areas.data(), static_cast<int>(in.areas.size()), cfg, reason, sizeof(reason));
        if (!handle_) {
            failure = reason;
            return false;
        }
        // Minimum x, y, z first, then maximum x, y, z.
        float b[6];
        llnav_bounds(handle_, b);
        bounds_ = Aabb{Vec3{b[0], b[1], b[2]}, Vec3{b[3], b[4], b[5]}};
        // Kept here, like the bounds, so that reading them later needs no call into JavaScript.
        polygons_ = llnav_polygons(handle_);
        return true;
    }
    int polygonCount() const override { return polygons_; }
    Aabb bounds() const override { return bounds_; }

    bool FindNearestPoly(const Vec3& p, const Vec3& ext, NavPolyRef& ref, Vec3& nearest) const override {
        // A double because llnav_nearest writes it through HEAPF64; it becomes an integer
        // reference again only after success.
        double r = 0;
        if (!llnav_nearest(handle_, &p.x, &ext.x, &r, &nearest.x)) return false;
        ref = static_cast<NavPolyRef>(r);
        return true;
    }
    bool FindPath(NavPolyRef startRef, NavPolyRef endRef, const Vec3& start, const Vec3& end, int maxPolys,
                  std::vector<NavPolyRef>& path, bool& partial) const override {
        // Room for maxPolys doubles, the limit at which llnav_path stops writing.
        std::vector<double> polys(static_cast<size_t>(maxPolys));
        int isPartial = 0;
        const int n = llnav_path(handle_, Js(startRef), Js(endRef), &start.x, &end.x, maxPolys, polys.data(),
                                 &isPartial);
        // Only a negative count is a failure; path and partial then keep their old contents. A
        // count of 0 is a success with an empty path.
        if (n < 0) return false;
        path.assign(polys.begin(), polys.begin() + n);
        partial = isPartial != 0;
        return true;
    }
    Vec3 ClosestPointOnPoly(NavPolyRef ref, const Vec3& p) const override {
        // Starts as p, so a coordinate the library doesn't return keeps its value from p.
        Vec3 out = p;
        llnav_closest(handle_, Js(ref), &p.x, &out.x);
        return out;
    }
    void FindStraightPath(const Vec3& start, const Vec3& end, const std::vector<NavPolyRef>& path,
                          int maxCorners, std::vector<Vec3>& corners,
                          std::vector<bool>& offMesh) const override {
        // Has to be converted, not passed as it is: JavaScript reads the buffer as doubles, and
        // the bits of a 64-bit integer would come out as a different number.
        const std::vector<double> polys(path.begin(), path.end());
        std::vector<float> verts(static_cast<size_t>(maxCorners) * 3);
        std::vector<unsigned char> flags(static_cast<size_t>(maxCorners));
        // n is at most maxCorners, so the loop below stays within verts and flags.
        const int n = llnav_straight(handle_, &start.x, &end.x, polys.data(), static_cast<int>(polys.size()),
                                     maxCorners, verts.data(), flags.data());
        // Both lists are replaced, not extended, and end up with the same length.
        corners.clear();
        offMesh.clear();
        for (int i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i);
            corners.emplace_back(verts[k * 3], verts[k * 3 + 1], verts[k * 3 + 2]);
            offMesh.push_back(flags[k] != 0);
        }
    }
    bool MoveAlongSurface(NavPolyRef startRef, const Vec3& from, const Vec3& to, int maxVisited, Vec3& result,
                          std::vector<NavPolyRef>& visited) const override {
        std::vector<double> polys(static_cast<size_t>(maxVisited));
        // result is written straight by JavaScript, and only on success. At most maxVisited
        // polygons come back, so a longer list loses its end.
        const int n = llnav_move(handle_, Js(startRef), &from.x, &to.x, maxVisited, &result.x, polys.data());
        if (n < 0) return false;
        visited.assign(polys.begin(), polys.begin() + n);
        return true;
    }
    bool GetPolyHeight(NavPolyRef ref, const Vec3& p, float& height) const override {
        // height is written only when the answer is true.
        return llnav_height(handle_, Js(ref), &p.x, &height) != 0;
    }

private:
    int handle_ = 0;
    Aabb bounds_;
    int polygons_ = 0;
};

}  // namespace

// The same function is defined in the Detour backend; __EMSCRIPTEN__ lets just one of the two into
// a build. Build still has to be called on the object returned.
std::unique_ptr<NavBackend> NavBackend::Create() {
    return std::make_unique<WebBackend>();
}

}  // namespace engine
#endif
