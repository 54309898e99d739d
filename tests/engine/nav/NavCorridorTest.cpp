// The agents' corridor over any backend: what a move keeps of the corridor, and which corners
// are left ahead. A scripted backend stands in for the library.
#include <gtest/gtest.h>
#include "engine/nav/NavCorridor.h"

namespace nav_corridor_test {
namespace {

using engine::NavPolyRef;
using engine::Vec3;

// Answers moves with the polygons they cross and string pulls with the corners given.
struct ScriptedBackend : engine::NavBackend {
    std::vector<NavPolyRef> visited;
    Vec3 moveResult{0.f};
    // False scripts a failed move. The result and the visited list are filled in all the same, so
    // a caller has to look at the return value before it uses them.
    bool moveOk = true;
    std::vector<Vec3> corners;
    // Unlike the y of 0 in the scripted moves, so a position with y = 0.25 can only have come from
    // GetPolyHeight.
    float height = 0.25f;

    bool Build(const engine::NavBuildInput&, std::string&) override { return true; }
    int polygonCount() const override { return 0; }
    engine::Aabb bounds() const override { return {}; }
    bool FindNearestPoly(const Vec3&, const Vec3&, NavPolyRef&, Vec3&) const override { return false; }
    bool FindPath(NavPolyRef, NavPolyRef, const Vec3&, const Vec3&, int, std::vector<NavPolyRef>&,
                  bool&) const override {
        return false;
    }
    Vec3 ClosestPointOnPoly(NavPolyRef, const Vec3& p) const override { return p; }
    void FindStraightPath(const Vec3&, const Vec3&, const std::vector<NavPolyRef>&, int,
                          std::vector<Vec3>& out, std::vector<bool>& offMesh) const override {
        out = corners;
        // One flag per corner keeps the two lists the same length; none of the corners starts an
        // off-mesh link.
        offMesh.assign(corners.size(), false);
    }
    bool MoveAlongSurface(NavPolyRef, const Vec3&, const Vec3&, int, Vec3& result,
                          std::vector<NavPolyRef>& v) const override {
        result = moveResult;
        v = visited;
        return moveOk;
    }
    bool GetPolyHeight(NavPolyRef, const Vec3&, float& h) const override {
        h = height;
        return true;
    }
};

// When the visited list and the path share a polygon, the corridor wanted starts at the last one
// visited: path {2, 3, 4} with visited {2, 1} puts 1 in front of 2. With none shared, as {8, 9}
// against {1, 2, 3}, nothing is cut or added.
TEST(NavCorridorTest, MovesKeepTheCorridorFromThePolygonNowUnderfoot) {
    struct Case {
        const char* what;
        std::vector<NavPolyRef> path, visited, want;
        // Longer than any corridor in the cases, so only the case that sets 3 is trimmed, and from
        // the far end: {1, 2, 3, 4, 5} becomes {1, 2, 3}.
        int maxPath = 16;
    };
    const std::vector<Case> cases = {
        {"a step within the first polygon", {1, 2, 3, 4}, {1}, {1, 2, 3, 4}},
        {"into the next polygon: the one left behind goes", {1, 2, 3, 4}, {1, 2}, {2, 3, 4}},
        {"across two at once", {1, 2, 3, 4}, {1, 2, 3}, {3, 4}},
        {"back out of the corridor's start: the polygon re-entered is kept", {2, 3, 4}, {2, 1}, {1, 2, 3, 4}},
        {"a detour through a polygon off the corridor, back onto it", {1, 2, 3}, {1, 7, 2}, {2, 3}},
        {"somewhere the corridor never went: kept as it was", {1, 2, 3}, {8, 9}, {1, 2, 3}},
        {"never longer than its maximum", {2, 3, 4, 5}, {2, 1}, {1, 2, 3}, 3},
    };
    for (const Case& c : cases) {
        ScriptedBackend nav;
        engine::NavCorridor corridor(c.maxPath);
        // Reset puts the agent on the path's first polygon; SetCorridor then adds the target and
        // the polygons leading there.
        corridor.Reset(c.path[0], Vec3{0.f});
        corridor.SetCorridor(Vec3{10.f, 0.f, 0.f}, c.path);
        nav.visited = c.visited;
        nav.moveResult = Vec3{1.f, 0.f, 2.f};
        ASSERT_TRUE(corridor.MovePosition(nav, Vec3{1.f, 0.f, 2.f})) << c.what;
        EXPECT_EQ(corridor.path(), c.want) << c.what;
        // The position follows the surface's height.
        EXPECT_EQ(corridor.position(), (Vec3{1.f, 0.25f, 2.f})) << c.what;
    }
}

TEST(NavCorridorTest, AFailedMoveKeepsPositionAndCorridor) {
    ScriptedBackend nav;
    nav.moveOk = false;
    engine::NavCorridor corridor(8);
    corridor.Reset(1, Vec3{0.f});
    corridor.SetCorridor(Vec3{5.f, 0.f, 0.f}, {1, 2});
    EXPECT_FALSE(corridor.MovePosition(nav, Vec3{1.f, 0.f, 0.f}));
    EXPECT_EQ(corridor.position(), Vec3{0.f});
    EXPECT_EQ(corridor.path(), (std::vector<NavPolyRef>{1, 2}));
}

// The second corner scripted lies about 0.007 from the agent on the ground but 0.3 above it. It
// still has to go, so a difference in height does not save a corner underfoot.
TEST(NavCorridorTest, CornersUnderfootAreDropped) {
    ScriptedBackend nav;
    engine::NavCorridor corridor(8);
    corridor.Reset(1, Vec3{1.f, 0.f, 1.f});
    corridor.SetCorridor(Vec3{5.f, 0.f, 5.f}, {1, 2});
    // The string pull starts where the agent stands (and, a hair away, again); then two corners.
    nav.corners = {{1.f, 0.f, 1.f}, {1.005f, 0.3f, 1.005f}, {3.f, 0.f, 1.f}, {5.f, 0.f, 5.f}};
    EXPECT_EQ(corridor.FindCorners(nav, 8), (std::vector<Vec3>{{3.f, 0.f, 1.f}, {5.f, 0.f, 5.f}}));
    // Arrived: nothing is left ahead.
    nav.corners = {{1.f, 0.f, 1.f}};
    EXPECT_TRUE(corridor.FindCorners(nav, 8).empty());
}

}  // namespace
}  // namespace nav_corridor_test
