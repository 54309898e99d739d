// The neighbour grid must return exactly the plain scan's lists, in pool order, whatever the
// crowd looks like: dense, sparse, spread far, robbers exactly on the radius, piled on one
// spot, at non-finite positions, and robbers moved while a crowd step runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include "EngineTest.h"
#include "game/crowd/NeighbourGrid.h"

namespace {

using engine::Vec3;
using game::NeighbourGrid;

// The neighbour test written out here, apart from the code under test: the full 3D squared
// distance (heights count), summed in the same order so ties on the radius compare alike.
std::vector<int> Oracle(const std::vector<Vec3>& pos, float r2, int self) {
    std::vector<int> out;
    const Vec3& p = pos[static_cast<size_t>(self)];
    for (int j = 0; j < static_cast<int>(pos.size()); ++j) {
        const Vec3& q = pos[static_cast<size_t>(j)];
        const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        if (j != self && (dx * dx + dy * dy) + dz * dz < r2) out.push_back(j);
    }
    return out;
}

// The oracle's squared distance of each of its neighbours, as bits.
std::vector<uint32_t> OracleDistanceBits(const std::vector<Vec3>& pos, const std::vector<int>& list,
                                         int self) {
    std::vector<uint32_t> out;
    const Vec3& p = pos[static_cast<size_t>(self)];
    for (int j : list) {
        const Vec3& q = pos[static_cast<size_t>(j)];
        const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        const float d2 = (dx * dx + dy * dy) + dz * dz;
        uint32_t bits;
        std::memcpy(&bits, &d2, sizeof bits);
        out.push_back(bits);
    }
    return out;
}

std::vector<uint32_t> Bits(const std::vector<float>& v) {
    std::vector<uint32_t> out(v.size());
    if (!v.empty()) std::memcpy(out.data(), v.data(), v.size() * sizeof(float));
    return out;
}

// Every robber's list from the grid equals the scan's, and both equal the oracle's; so do the
// squared distances handed out with the lists, bit for bit.
void ExpectSameAsScan(NeighbourGrid& grid, const std::vector<Vec3>& pos, float r2, const char* what) {
    std::vector<int> a, b, c, d;
    std::vector<float> da, db;
    const int n = static_cast<int>(pos.size());
    for (int i = 0; i < n; ++i) {
        const Vec3& p = pos[static_cast<size_t>(i)];
        grid.Query(i, p, a);
        NeighbourGrid::Scan(pos.data(), n, r2, i, p, b);
        ASSERT_EQ(a, b) << what << ": robber " << i << " at " << engine::math::ToString(p);
        const std::vector<int> want = Oracle(pos, r2, i);
        ASSERT_EQ(b, want) << what << ": robber " << i << " at " << engine::math::ToString(p);
        grid.Query(i, p, c, da);
        NeighbourGrid::Scan(pos.data(), n, r2, i, p, d, db);
        ASSERT_EQ(c, want) << what << ": robber " << i << ", with distances";
        ASSERT_EQ(d, want) << what << ": robber " << i << ", scan with distances";
        const std::vector<uint32_t> wantBits = OracleDistanceBits(pos, want, i);
        ASSERT_EQ(Bits(da), wantBits) << what << ": robber " << i;
        ASSERT_EQ(Bits(db), wantBits) << what << ": robber " << i;
    }
}

struct CrowdShape {
    const char* name;
    int count;
    float extent;  // robbers spread over [-extent, extent] on x and z
    float height;  // and over [0, height] on y
    float radius;
    float offset = 0.f;  // the crowd's centre on x and z
};

class NeighbourGridRandom : public EngineTestWithParam<CrowdShape> {};

TEST_P(NeighbourGridRandom, MatchesThePlainScan) {
    const CrowdShape& shape = GetParam();
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> xz(-shape.extent, shape.extent), y(0.f, shape.height);
        std::vector<Vec3> pos(static_cast<size_t>(shape.count));
        for (Vec3& p : pos) p = {shape.offset + xz(rng), y(rng), shape.offset + xz(rng)};
        const float r2 = shape.radius * shape.radius;
        // Robbers placed exactly on the radius of others (along an axis and on a diagonal).
        for (size_t i = 0; i + 1 < pos.size(); i += 7) {
            pos[i + 1] = pos[i] + Vec3{shape.radius, 0.f, 0.f};
            if (i + 2 < pos.size()) pos[i + 2] = pos[i] + Vec3{0.f, 0.f, -shape.radius};
            if (i + 3 < pos.size()) pos[i + 3] = pos[i] + Vec3{0.6f, 0.f, 0.8f} * shape.radius;
        }
        NeighbourGrid grid;
        grid.Build(pos.data(), shape.count, r2);
        ExpectSameAsScan(grid, pos, r2, shape.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Crowds, NeighbourGridRandom,
                         ::testing::Values(CrowdShape{"dense", 400, 6.f, 0.f, 1.5f},
                                           CrowdShape{"level", 300, 40.f, 0.f, 1.5f},
                                           CrowdShape{"heights", 300, 8.f, 3.f, 1.5f},
                                           CrowdShape{"sparse_far", 200, 5000.f, 0.f, 1.5f},
                                           CrowdShape{"tiny_radius", 300, 2.f, 0.f, 0.01f},
                                           CrowdShape{"big_radius", 200, 10.f, 0.f, 9.f},
                                           CrowdShape{"far_from_origin", 300, 20.f, 0.f, 1.5f, 30000.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NeighbourGrid, OnTheRadiusIsNotANeighbourAndPileUpsAreAllNeighbours) {
    // Distances in binary-exact steps so "exactly the radius" is exact. The distance is taken
    // in 3D: robber 6 stands 1 unit across and 1.25 up (1 + 1.5625 > 2.25), robber 7 right
    // above robber 0 at the radius, robber 8 up and across but inside (0.5625 + 1 < 2.25).
    const std::vector<Vec3> pos = {{0, 0, 0},       {1.5f, 0, 0},  {0, 0, 1.5f},
                                   {0, 0, 0},       {0.75f, 0, 0}, {-1.5f, 0, 0},
                                   {1.f, 1.25f, 0}, {0, 1.5f, 0},  {0, 1.f, -0.75f}};
    NeighbourGrid grid;
    grid.Build(pos.data(), 9, 1.5f * 1.5f);
    std::vector<int> out;
    grid.Query(0, pos[0], out);
    // The two at 1.5 on the ground and the one 1.5 above are out, the one on the same spot is in;
    // the one within 1.5 on the ground but too high is out.
    EXPECT_EQ(out, (std::vector<int>{3, 4, 8}));
    grid.Query(3, pos[3], out);
    EXPECT_EQ(out, (std::vector<int>{0, 4, 8}));
    grid.Query(1, pos[1], out);
    EXPECT_EQ(out, (std::vector<int>{4, 6}));  // 6 is 0.5 across and 1.25 up: 1.8125 < 2.25
    grid.Query(7, pos[7], out);
    EXPECT_EQ(out, (std::vector<int>{6, 8}));  // 6: 1 + 0.0625; 8: 0.25 + 0.5625
    ExpectSameAsScan(grid, pos, 1.5f * 1.5f, "exact");
}

TEST(NeighbourGrid, PairsStraddlingCellEdgesAreFound) {
    // Pairs just inside the radius, one robber a hair either side of a cell edge: the float
    // rounding of the cell coordinates must never put the two more than one cell apart.
    const float r = 1.5f, r2 = r * r;
    std::vector<Vec3> pos(400, Vec3{25.f, 0.f, 25.f});
    pos[0] = {0.f, 0.f, 0.f};
    pos[1] = {50.f, 0.f, 50.f};
    NeighbourGrid probe;
    probe.Build(pos.data(), 400, r2);
    const float c = probe.cellSize();
    ASSERT_EQ(probe.mode(), NeighbourGrid::Mode::Grid);
    for (size_t i = 2; i + 1 < pos.size(); i += 2) {
        const float k = static_cast<float>(1 + (i / 2) % 30);
        const float edge = k * c;
        const float side = (i / 2) % 2 ? std::nextafter(edge, 0.f) : std::nextafter(edge, 100.f);
        pos[i] = {side, 0.f, edge};
        pos[i + 1] = {side - std::nextafter(r, 0.f), 0.f, edge + ((i / 2) % 3 == 0 ? 0.f : 1e-3f)};
    }
    NeighbourGrid grid;
    grid.Build(pos.data(), 400, r2);
    ASSERT_EQ(grid.cellSize(), c);
    ExpectSameAsScan(grid, pos, r2, "cell edges");
}

TEST(NeighbourGrid, NonFinitePositionsAreNobodysNeighbours) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const std::vector<Vec3> pos = {{0, 0, 0},      {nan, 0, 0},     {0.5f, 0, 0},  {inf, 0, 0},
                                   {0, nan, 0.2f}, {0.1f, 0, -inf}, {3e38f, 0, 0}, {-3e38f, 0, 0}};
    NeighbourGrid grid;
    grid.Build(pos.data(), static_cast<int>(pos.size()), 1.f);
    ExpectSameAsScan(grid, pos, 1.f, "non-finite");
    std::vector<int> out;
    grid.Query(0, pos[0], out);
    EXPECT_EQ(out, (std::vector<int>{2}));
    grid.Query(1, pos[1], out);
    EXPECT_TRUE(out.empty());
}

TEST(NeighbourGrid, ZeroAndInfiniteRadius) {
    const std::vector<Vec3> pos = {{0, 0, 0}, {0, 0, 0}, {1e6f, 0, 0}};
    NeighbourGrid grid;
    std::vector<int> out;
    grid.Build(pos.data(), 3, 0.f);  // nothing is strictly closer than 0
    grid.Query(0, pos[0], out);
    EXPECT_TRUE(out.empty());
    const float inf = std::numeric_limits<float>::infinity();
    grid.Build(pos.data(), 3, inf);
    ExpectSameAsScan(grid, pos, inf, "infinite radius");
    grid.Query(0, pos[0], out);
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
}

TEST(NeighbourGrid, PositionsRewrittenDuringAStepAreSeenByLaterQueries) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(-10.f, 10.f), step(-2.f, 2.f);
    std::vector<Vec3> pos(300);
    for (Vec3& p : pos) p = {xz(rng), 0.f, xz(rng)};
    NeighbourGrid grid;
    grid.Build(pos.data(), 300, 2.25f);
    std::vector<int> a, b;
    std::vector<float> da;
    for (int i = 0; i < 300; ++i) {
        grid.Query(i, pos[static_cast<size_t>(i)], a, da);
        NeighbourGrid::Scan(pos.data(), 300, 2.25f, i, pos[static_cast<size_t>(i)], b);
        ASSERT_EQ(a, b) << "robber " << i;
        ASSERT_EQ(Bits(da), OracleDistanceBits(pos, b, i)) << "robber " << i;
        // Some robbers move a little, some across cells, some far out of the grid.
        Vec3& p = pos[static_cast<size_t>(i)];
        if (i % 3 == 0) p += Vec3{step(rng) * 0.01f, 0.f, 0.f};
        if (i % 5 == 0) p += Vec3{step(rng), 0.f, step(rng)};
        if (i % 50 == 0) p = {500.f, 0.f, -500.f};
        grid.Update(i);
    }
}

}  // namespace
