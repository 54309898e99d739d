// The waypoint grid chooses exactly what the plain rule over the whole way chooses.
#include <gtest/gtest.h>

#include <random>
#include "game/crowd/WaypointIndex.h"

namespace {

using engine::Vec3;
using game::WaypointIndex;

void ExpectSameChoices(const std::vector<Vec3>& way, const std::vector<Vec3>& robbers, const char* what) {
    WaypointIndex index;
    index.Build(way);
    for (const Vec3& p : robbers)
        ASSERT_EQ(index.Choose(p), WaypointIndex::ChooseByScan(way, p))
            << what << " at " << engine::math::ToString(p);
}

TEST(WaypointIndex, MatchesThePlainRuleOnDrawnWays) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> turn(-0.6f, 0.6f), step(0.2f, 0.8f), off(-6.f, 6.f);
        // A wandering path, sampled like a drawing, sometimes crossing itself.
        std::vector<Vec3> way;
        Vec3 p{off(rng), 0.f, off(rng)};
        float heading = 0.f;
        const int n = 10 + static_cast<int>(seed) * 15;
        for (int i = 0; i < n; ++i) {
            way.push_back(p);
            heading += turn(rng);
            p += Vec3{std::sin(heading), 0.f, std::cos(heading)} * step(rng);
        }
        std::vector<Vec3> robbers;
        for (int i = 0; i < 400; ++i) {
            const Vec3& w = way[static_cast<size_t>(i) % way.size()];
            robbers.push_back(w + Vec3{off(rng), 0.f, off(rng)} * (i % 4 == 0 ? 6.f : 0.5f));
        }
        // Exactly on the reach of a waypoint, and exactly between two (a tie for the nearest).
        robbers.push_back(way[3] + Vec3{2.f, 0.f, 0.f});
        robbers.push_back(way[5] + Vec3{0.f, 0.f, -2.f});
        robbers.push_back((way[0] + way[1]) * 0.5f + Vec3{0.f, 0.f, 0.f});
        ExpectSameChoices(way, robbers, "wandering way");
    }
}

TEST(WaypointIndex, TiesAndFarRobbers) {
    // Two waypoints equally near, far out of reach: the first wins.
    std::vector<Vec3> way;
    for (int i = 0; i < 40; ++i) way.push_back({static_cast<float>(i % 20) * 0.5f, 0.f, i < 20 ? 0.f : 10.f});
    const std::vector<Vec3> robbers = {{2.f, 0.f, 5.f},      {4.75f, 0.f, 5.f},  {-30.f, 0.f, 5.f},
                                       {200.f, 0.f, -300.f}, {0.f, 0.f, -2.f},   {0.f, 3.f, 0.f},
                                       {9.5f, 0.f, 12.f},    {4.f, 0.f, 1.9999f}};
    ExpectSameChoices(way, robbers, "ties");
    WaypointIndex index;
    index.Build(way);
    EXPECT_EQ(index.Choose({2.f, 0.f, 5.f}), 4) << "equally near (0, 0) row and (10) row: the first";
}

TEST(WaypointIndex, ShortAndDegenerateWays) {
    const std::vector<Vec3> robbers = {{0.f, 0.f, 0.f}, {1.f, 0.f, 1.f}, {50.f, 0.f, 0.f}};
    ExpectSameChoices({{0.f, 0.f, 0.f}}, robbers, "one waypoint");
    ExpectSameChoices(std::vector<Vec3>(100, Vec3{3.f, 0.f, 3.f}), robbers, "all on one spot");
    WaypointIndex empty;
    empty.Build({});
    EXPECT_EQ(empty.Choose({0.f, 0.f, 0.f}), -1);
}

}  // namespace
