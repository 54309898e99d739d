// The cone's outline against walls given as exact segments.
#include <gtest/gtest.h>

#include <cmath>
#include "EngineTest.h"
#include "game/guards/ViewCone.h"
#include "SegmentWalls.h"

namespace {

using engine::Vec3;
using game::ConeShape;
using guards_test::SegmentWalls;

constexpr int kIterations = 6;

ConeShape Shape(float radius, float angle, float resolution) {
    return ConeShape{radius, angle, resolution, kIterations, 0.5f};
}

float Horizontal(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(DirFromGlobalAngle, ZeroFacesForwardAndAnglesTurnClockwise) {
    struct Case {
        float angle;
        Vec3 dir;
    };
    for (const Case& c :
         {Case{0, {0, 0, 1}}, Case{90, {1, 0, 0}}, Case{-90, {-1, 0, 0}}, Case{180, {0, 0, -1}}}) {
        const Vec3 d = game::DirFromGlobalAngle(c.angle);
        EXPECT_NEAR(d.x, c.dir.x, 1e-6f) << c.angle;
        EXPECT_EQ(d.y, 0.f) << c.angle;
        EXPECT_NEAR(d.z, c.dir.z, 1e-6f) << c.angle;
    }
}

TEST(ConeSteps, RoundsHalvesToEvenAndRejectsShapesTooThin) {
    EXPECT_EQ(game::ConeSteps(90.f, 0.25f), 22);  // 22.5
    EXPECT_EQ(game::ConeSteps(14.f, 0.25f), 4);   // 3.5
    EXPECT_EQ(game::ConeSteps(10.f, 0.25f), 2);   // 2.5
    EXPECT_EQ(game::ConeSteps(360.f, 1.f), 360);
    EXPECT_EQ(game::ConeSteps(1.f, 0.25f), 0);
}

TEST(ConeOutline, NothingInReachGivesASmoothSector) {
    SegmentWalls none;
    const Vec3 eye{1.f, 0.1f, 2.f};
    const ConeShape shape = Shape(4.f, 90.f, 0.5f);
    const int steps = game::ConeSteps(shape.viewAngle, shape.meshResolution);
    std::vector<Vec3> points;
    game::CollectConePoints(none, eye, 30.f, shape, steps, points);

    ASSERT_EQ(points.size(), static_cast<size_t>(steps + 1));
    EXPECT_EQ(none.casts, steps + 1);  // no edge search between rays that both miss
    for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_NEAR(Horizontal(points[k], eye), 4.f, 1e-4f) << k;
        EXPECT_FLOAT_EQ(points[k].y, eye.y) << k;
    }
    const Vec3 left = game::DirFromGlobalAngle(30.f - 45.f), right = game::DirFromGlobalAngle(30.f + 45.f);
    EXPECT_NEAR(points.front().x, eye.x + 4.f * left.x, 1e-4f);
    EXPECT_NEAR(points.back().z, eye.z + 4.f * right.z, 1e-4f);

    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
    game::BuildFan(points, engine::Mat4{1.f}, vertices, triangles);
    EXPECT_EQ(vertices.size(), static_cast<size_t>(steps + 2));
    EXPECT_EQ(triangles.size(), static_cast<size_t>(steps * 3));
    EXPECT_EQ(vertices[0], Vec3{0.f});
    EXPECT_EQ((std::vector<uint32_t>{triangles.end() - 3, triangles.end()}),
              (std::vector<uint32_t>{0, static_cast<uint32_t>(steps), static_cast<uint32_t>(steps + 1)}));
}

// A near wall on the left whose end hides a far wall on the right: the corner lies at
// atan(0.5 / 3), between the rays at 9 and 10 degrees.
struct EdgeCase {
    const char* name;
    bool farWall;
};

class ConeEdges : public EngineTestWithParam<EdgeCase> {};

TEST_P(ConeEdges, OneEdgeSearchBetweenTheRaysAroundTheCorner) {
    SegmentWalls walls;
    walls.walls.push_back({{-10.f, 3.f}, {0.5f, 3.f}});
    if (GetParam().farWall) walls.walls.push_back({{0.f, 6.f}, {10.f, 6.f}});
    const ConeShape shape = Shape(10.f, 90.f, 1.f);
    std::vector<Vec3> points;
    game::CollectConePoints(walls, Vec3{0.f}, 0.f, shape, 90, points);

    EXPECT_EQ(walls.casts, 91 + kIterations);
    ASSERT_EQ(points.size(), 93u);
    // points[54] is the ray at 9 degrees; the two edge points follow it.
    const Vec3 a = points[55], b = points[56];
    EXPECT_NEAR(a.z, 3.f, 1e-4f);
    EXPECT_GT(a.x, 3.f * std::tan(9.f * engine::math::kDeg2Rad));
    EXPECT_LE(a.x, 0.5f + 1e-4f);
    if (GetParam().farWall)
        EXPECT_NEAR(b.z, 6.f, 1e-4f);
    else
        EXPECT_NEAR(glm::length(b), 10.f, 1e-4f);
    // The two sides of the edge are one halving step apart.
    const float aAngle = std::atan2(a.x, a.z), bAngle = std::atan2(b.x, b.z);
    EXPECT_NEAR(bAngle - aAngle, engine::math::kDeg2Rad / (1 << kIterations), 1e-5f);
    // Then the ray at 10 degrees, past the corner.
    const float expected10 = GetParam().farWall ? 6.f / std::cos(10.f * engine::math::kDeg2Rad) : 10.f;
    EXPECT_NEAR(glm::length(points[57]), expected10, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Walls, ConeEdges,
                         testing::Values(EdgeCase{"OnDifferentWalls", true},
                                         EdgeCase{"WallThenOpenFloor", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindEdge, ComparesEveryProbeWithTheFirstRayNotTheNarrowedBound) {
    // One slanted wall: neighbouring probes differ little, but the far end is much farther
    // than the first ray, so the search must end with a point on either side of the jump.
    SegmentWalls walls;
    walls.walls.push_back({{-4.f, 2.f}, {4.f, 10.f}});
    const ConeShape shape{20.f, 90.f, 1.f, 10, 0.5f};
    const Vec3 eye{0.f};
    const game::ViewCastInfo min = game::ViewCast(walls, eye, shape.viewRadius, -20.f);
    const game::ViewCastInfo max = game::ViewCast(walls, eye, shape.viewRadius, 20.f);
    ASSERT_TRUE(min.hit && max.hit);
    ASSERT_GT(std::fabs(max.dst - min.dst), shape.edgeDstThreshold);

    const game::EdgeInfo edge = game::FindEdge(walls, eye, shape, min, max);
    ASSERT_NE(edge.pointA, Vec3{0.f});
    ASSERT_NE(edge.pointB, Vec3{0.f});
    EXPECT_LE(std::fabs(glm::length(edge.pointA) - min.dst), shape.edgeDstThreshold);
    EXPECT_GT(std::fabs(glm::length(edge.pointB) - min.dst), shape.edgeDstThreshold);
    EXPECT_LT(glm::length(edge.pointB - edge.pointA), 0.1f);
}

TEST(FindEdge, LeavesASideZeroWhenNoProbeLandsOnIt) {
    // Every probe hits the near wall like min, so no point of max's side is ever found.
    SegmentWalls walls;
    walls.walls.push_back({{-10.f, 3.f}, {10.f, 3.f}});
    const ConeShape shape = Shape(10.f, 90.f, 1.f);
    const game::ViewCastInfo min = game::ViewCast(walls, Vec3{0.f}, 10.f, 0.f);
    const game::ViewCastInfo max{false, Vec3{0.f, 0.f, 10.f}, 10.f, 1.f};
    const game::EdgeInfo edge = game::FindEdge(walls, Vec3{0.f}, shape, min, max);
    EXPECT_NE(edge.pointA, Vec3{0.f});
    EXPECT_EQ(edge.pointB, Vec3{0.f});
}

TEST(BuildFan, TakesThePointsIntoTheLocalSpaceOfTheCone) {
    // A cone object at (1, 0, 2) turned 90 degrees: world +x is its local +z.
    const engine::Mat4 localToWorld = glm::translate(engine::Mat4{1.f}, Vec3{1, 0, 2}) *
                                      glm::mat4_cast(engine::math::Euler(0.f, 90.f, 0.f));
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
    game::BuildFan({Vec3{4, 0, 2}, Vec3{1, 0, 5}}, glm::inverse(localToWorld), vertices, triangles);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_NEAR(vertices[1].z, 3.f, 1e-5f);
    EXPECT_NEAR(vertices[1].x, 0.f, 1e-5f);
    EXPECT_NEAR(vertices[2].x, -3.f, 1e-5f);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2}));
}

}  // namespace
