// The lasso's inside test and the path resampler, on hand-made polygons and paths.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "game/drawing/DrawingMath.h"

namespace {

using engine::Vec3;

std::vector<Vec3> Square(float half) {
    return {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
}

struct ContainsCase {
    const char* name;
    std::vector<Vec3> poly;
    Vec3 p;
    bool inside;
};

TEST(PolygonContains, Cases) {
    // A concave "C" opening towards +x: the notch between z = -1 and z = 1 is outside.
    const std::vector<Vec3> c = {{-3, 0, -3}, {3, 0, -3}, {3, 0, -1}, {-1, 0, -1},
                                 {-1, 0, 1},  {3, 0, 1},  {3, 0, 3},  {-3, 0, 3}};
    const std::vector<ContainsCase> cases = {
        {"centre of a square", Square(1), {0, 0, 0}, true},
        {"outside on x", Square(1), {1.5f, 0, 0}, false},
        {"outside on z", Square(1), {0, 0, -1.5f}, false},
        {"y is ignored", Square(1), {0, 25, 0}, true},
        {"points off the ground are flattened",
         {{-1, 5, -1}, {1, -3, -1}, {1, 2, 1}, {-1, 9, 1}},
         {0, 0, 0},
         true},
        {"concave arm", c, {-2, 0, 0}, true},
        {"concave notch", c, {1, 0, 0}, false},
        {"concave upper arm", c, {2, 0, 2}, true},
        {"two points", {{-1, 0, -1}, {1, 0, 1}}, {0, 0, 0}, false},
        {"no points", {}, {0, 0, 0}, false},
        // The lower z end of an edge belongs to it and the upper one does not, so a corner at
        // exactly p.z flips once: a diamond's left corner lies at p.z = 0.
        {"corner at the point's z, point inside",
         {{-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, 1}},
         {0.5f, 0, 0},
         true},
        {"corner at the point's z, point left of it",
         {{-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, 1}},
         {-2, 0, 0},
         false},
        {"on the lower edge (z = zi) counts in", Square(1), {0, 0, -1}, true},
        {"on the upper edge does not", Square(1), {0, 0, 1}, false},
        {"self-crossing figure eight: lobe",
         {{-2, 0, -1}, {2, 0, 1}, {2, 0, -1}, {-2, 0, 1}},
         {1.5f, 0, 0},
         true},
        {"self-crossing figure eight: crossing",
         {{-2, 0, -1}, {2, 0, 1}, {2, 0, -1}, {-2, 0, 1}},
         {0, 0, 0.5f},
         false},
    };
    for (const auto& tc : cases) EXPECT_EQ(game::PolygonContains(tc.poly, tc.p), tc.inside) << tc.name;
}

TEST(PolygonContains, LassoOfManyFramePointsWithRepeats) {
    // A drawn loop repeats points when the finger rests; repeated points make zero-height edges.
    std::vector<Vec3> loop;
    for (int i = 0; i < 90; ++i) {
        const float a = static_cast<float>(i) / 90.f * 2.f * engine::math::kPi;
        const Vec3 p{2.f * std::cos(a), 0, 2.f * std::sin(a)};
        loop.push_back(p);
        if (i % 10 == 0) loop.push_back(p);
    }
    EXPECT_TRUE(game::PolygonContains(loop, {0, 0, 0}));
    EXPECT_TRUE(game::PolygonContains(loop, {1.9f, 0, 0.1f}));
    EXPECT_FALSE(game::PolygonContains(loop, {2.1f, 0, 0}));
}

std::vector<Vec3> Line(int count, float spacing) {
    std::vector<Vec3> v;
    for (int i = 0; i < count; ++i) v.push_back({spacing * static_cast<float>(i), 0, 0});
    return v;
}

std::vector<Vec3> Resampled(const std::vector<Vec3>& raw) {
    std::vector<Vec3> out;
    game::ResamplePath(raw, out);
    return out;
}

TEST(ResamplePath, FastDragComesOutInTenthSteps) {
    // Raw points 0.5 apart up to x = 2: the walker lays 0.1 steps from the first point and stops
    // short of the last one.
    const auto out = Resampled(Line(5, 0.5f));
    ASSERT_GE(out.size(), 17u);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].x, 0.1f * static_cast<float>(i), 1e-4f) << i;
        EXPECT_EQ(out[i].y, 0.f);
        EXPECT_EQ(out[i].z, 0.f);
    }
    EXPECT_GT(out.back().x, 2.f - 0.35f);
    EXPECT_LT(out.back().x, 2.f);
}

TEST(ResamplePath, SlowDragKeepsRawPointsButTheLast) {
    const auto raw = Line(8, 0.15f);
    const auto out = Resampled(raw);
    ASSERT_EQ(out.size(), raw.size() - 1);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], raw[i]) << i;
}

TEST(ResamplePath, OvershootFallsBackToRawPoints) {
    // Raw points 0.37 apart: 0 .. 0.8 in tenths, then the walker jumps to the raw point 1.11.
    const auto out = Resampled(Line(6, 0.37f));
    const std::vector<float> expected = {0,    0.1f, 0.2f,  0.3f,  0.4f,  0.5f, 0.6f,
                                         0.7f, 0.8f, 1.11f, 1.21f, 1.31f, 1.41f};
    ASSERT_GE(out.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(out[i].x, expected[i], 1e-4f) << i;
}

TEST(ResamplePath, OnePointAndEmptyPaths) {
    const auto one = Resampled({{3, 0, 4}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (Vec3{3, 0, 4}));
    // Two points closer than the jump distance: the first is kept, the walker's last spot is not.
    const auto two = Resampled({{0, 0, 0}, {0.2f, 0, 0}});
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0], (Vec3{0, 0, 0}));
    EXPECT_TRUE(Resampled({}).empty());
}

TEST(ResamplePath, EndsWhateverTheCoordinates) {
    // Far from the origin a 0.1 step is lost in float precision; the walk must still end.
    const auto far = Resampled({{1e8f, 0, 0}, {1e8f + 64.f, 0, 0}});
    EXPECT_FALSE(far.empty());
    const auto nan = Resampled({{0, 0, 0}, {NAN, 0, 0}, {1, 0, 0}});
    EXPECT_FALSE(nan.empty());
}

TEST(ResamplePath, TurnsFollowTheCorner) {
    // An L: along +x, then +z. Every step stays 0.1 long, also across the corner.
    const auto out = Resampled({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2}});
    ASSERT_GT(out.size(), 12u);
    for (size_t i = 1; i < out.size(); ++i) EXPECT_NEAR(glm::length(out[i] - out[i - 1]), 0.1f, 1e-4f) << i;
    EXPECT_NEAR(out.back().x, 1.f, 0.1f);
    EXPECT_GT(out.back().z, 1.5f);
}

}  // namespace
