// Group steering: the disc, the pull band, the waypoint choice and the disc's growth.
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/FlockCore.h"
#include "game/crowd/WayToGroupBehaviour.h"

namespace {

using engine::Vec3;
using game::CrowdGroup;
using game::FlockContext;
using game::WayToGroupBehaviour;

void ExpectVec(const Vec3& got, const Vec3& want, float tol = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

class WayToGroupTest : public EngineTest {
protected:
    void SetUp() override { agent.poolIndex = 3; }
    // The group's steering for the robber at p.
    Vec3 MoveAt(const Vec3& p) {
        FlockContext context;
        context.position = p;
        return groups.CalculateMove(agent, context, core);
    }
    // A group of radius 2 at the origin (no members), followed by the robber.
    CrowdGroup& Follow(std::vector<Vec3> waypoints = {}) {
        agent.groupIndex = groups.CreateNewGroup(Vec3{0.f, 0.f, 0.f}, 2.f, {}, waypoints);
        return groups.crowdGroups.back();
    }
    WayToGroupBehaviour groups;
    game::FlockAgent agent;
    game::FlockCore core;
};

TEST_F(WayToGroupTest, NoGroupNoMove) {
    Follow();
    agent.groupIndex = -1;
    EXPECT_EQ(MoveAt(Vec3{10.f, 0.f, 0.f}), Vec3{0.f});
    agent.groupIndex = 7;  // an index from before the groups were cleared
    EXPECT_EQ(MoveAt(Vec3{10.f, 0.f, 0.f}), Vec3{0.f});
}

TEST_F(WayToGroupTest, InsideTheDiscTheGroupIsSilentAndCountsTheRobber) {
    CrowdGroup& g = Follow();
    EXPECT_EQ(MoveAt(Vec3{1.9f, 0.f, 0.f}), Vec3{0.f});
    EXPECT_TRUE(g.IsInside(agent));
    ASSERT_EQ(g.agentsInside.size(), 1u);
    EXPECT_EQ(MoveAt(Vec3{0.f, 0.f, 1.f}), Vec3{0.f});
    EXPECT_EQ(g.agentsInside.size(), 1u) << "counted once";
}

TEST_F(WayToGroupTest, OnTheEdgeIsOutsideAndGrowsTheDisc) {
    CrowdGroup& g = Follow();
    MoveAt(Vec3{1.f, 0.f, 0.f});                                   // counted inside
    ExpectVec(MoveAt(Vec3{2.f, 0.f, 0.f}), Vec3{-2.f, 0.f, 0.f});  // t = 1: pulled with offset x 1
    EXPECT_FALSE(g.IsInside(agent));
    EXPECT_TRUE(g.agentsInside.empty());
    EXPECT_FLOAT_EQ(g.radius, 2.1f);
    MoveAt(Vec3{2.2f, 0.f, 0.f});  // still outside: no second growth
    EXPECT_FLOAT_EQ(g.radius, 2.1f);
}

TEST_F(WayToGroupTest, TheBandPullsAndBeyondItTheWayLeads) {
    Follow({{0.f, 0.f, 10.f}});
    // Radius 2: at distance 1.1 x 2, t is exactly 1.1 and the robber is pulled to the centre.
    const float edge = 1.1f * 2.f;
    const float t = edge / 2.f;
    ExpectVec(MoveAt(Vec3{edge, 0.f, 0.f}), Vec3{-edge * t * t, 0.f, 0.f});
    // Just beyond the band it heads for the (only) waypoint, a unit vector.
    const float beyond = std::nextafter(edge, 10.f);
    ExpectVec(MoveAt(Vec3{beyond, 0.f, 0.f}), glm::normalize(Vec3{-beyond, 0.f, 10.f}));
}

TEST_F(WayToGroupTest, HeadsForTheFurthestWaypointWithinReachElseTheNearest) {
    // A, B, C all within 2 units of the robber: the last one, C.
    Follow({{10.f, 0.f, 0.f}, {10.5f, 0.f, 0.f}, {11.f, 0.f, 0.f}, {30.f, 0.f, 0.f}});
    ExpectVec(MoveAt(Vec3{10.f, 0.f, 1.f}), glm::normalize(Vec3{1.f, 0.f, -1.f}));
    // None within reach: the nearest; of two equally near, the first.
    Follow({{20.f, 0.f, 0.f}, {10.f, 0.f, 5.f}, {10.f, 0.f, -5.f}});
    ExpectVec(MoveAt(Vec3{10.f, 0.f, 0.f}), Vec3{0.f, 0.f, 1.f});
    // A waypoint at the world origin is a waypoint like any other: the furthest in reach.
    agent.groupIndex =
        groups.CreateNewGroup(Vec3{5.f, 0.f, 0.f}, 0.5f, {}, {{0.5f, 0.f, 1.f}, {0.f, 0.f, 0.f}});
    ExpectVec(MoveAt(Vec3{0.f, 0.f, 1.f}), Vec3{0.f, 0.f, -1.f});
    // The direction keeps its vertical part (a waypoint above the robber).
    Follow({{3.f, 4.f, 30.f}});
    ExpectVec(MoveAt(Vec3{0.f, 0.f, 30.f}), Vec3{0.6f, 0.8f, 0.f});
}

TEST_F(WayToGroupTest, CreateNewGroupCopiesItsListsAndDefaultsTheWay) {
    std::vector<engine::Ref<game::FlockAgent>> members{&agent};
    std::vector<Vec3> way;
    const int g = groups.CreateNewGroup(Vec3{1.f, 0.f, 2.f}, 0.5f, members, way);
    members.clear();
    EXPECT_EQ(g, 0);
    const CrowdGroup& group = groups.crowdGroups[0];
    EXPECT_EQ(group.waypoints, std::vector<Vec3>{Vec3(1.f, 0.f, 2.f)}) << "an empty way is the centre";
    ASSERT_EQ(group.agentsInside.size(), 1u) << "the caller's list may change afterwards";
    EXPECT_TRUE(group.IsInside(agent));
    EXPECT_EQ(agent.groupIndex, -1) << "a robber not alive ignores the assignment";
    groups.Init();
    EXPECT_TRUE(groups.crowdGroups.empty());
}

}  // namespace
