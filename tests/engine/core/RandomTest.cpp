// The seeded generator: inclusive float ranges, exclusive integer ranges, the unit ball, the
// same numbers for the same seed, and a cosmetic stream that never shifts the gameplay one.
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>
#include "engine/core/Random.h"

namespace {

using engine::Random;
using engine::Vec3;

// Seeds whose first draw is the largest and the smallest value the generator can give (found
// by search), so both ends of a float range are seen exactly.
constexpr uint32_t kSeedFirstDrawIsOne = 14784396u;
constexpr uint32_t kSeedFirstDrawIsZero = 68341133u;

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    Random::InitState(kSeedFirstDrawIsOne);
    EXPECT_EQ(Random::Range(2.f, 5.f), 5.f);
    Random::InitState(kSeedFirstDrawIsZero);
    EXPECT_EQ(Random::Range(2.f, 5.f), 2.f);
    Random::InitState(7);
    for (int i = 0; i < 10000; ++i) {
        const float v = Random::Range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
    }
    EXPECT_EQ(Random::Range(3.f, 3.f), 3.f);
}

TEST(RandomTest, IntRangeExcludesTheUpperEnd) {
    Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(Random::Range(-1, 3));
    EXPECT_EQ(seen, (std::set<int>{-1, 0, 1, 2}));
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(0, 1), 0);
}

TEST(RandomTest, InsideUnitSphereIsUniformInTheBall) {
    Random::InitState(11);
    const int n = 20000;
    int inner = 0;
    Vec3 sum{0.f};
    for (int i = 0; i < n; ++i) {
        const Vec3 p = Random::InsideUnitSphere();
        ASSERT_LE(glm::dot(p, p), 1.f);
        inner += glm::length(p) <= 0.5f;
        sum += p;
    }
    // An eighth of a uniform ball's volume lies within half its radius.
    EXPECT_NEAR(static_cast<double>(inner) / n, 0.125, 0.01);
    EXPECT_LT(glm::length(sum / static_cast<float>(n)), 0.02f);
    for (int i = 0; i < 100; ++i) EXPECT_NEAR(glm::length(Random::OnUnitSphere()), 1.f, 1e-5f);
    for (int i = 0; i < 100; ++i) EXPECT_LE(glm::length(Random::InsideUnitCircle()), 1.f);
}

TEST(RandomTest, SameSeedSameNumbers) {
    auto draw = [](uint32_t seed) {
        Random::InitState(seed);
        std::vector<float> v;
        for (int i = 0; i < 50; ++i) {
            v.push_back(Random::value());
            v.push_back(static_cast<float>(Random::Range(0, 1000)));
            v.push_back(Random::InsideUnitSphere().x);
        }
        return v;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

// Effects draw from their own stream: however many cosmetic numbers a frame takes, the
// gameplay numbers stay the same, and the cosmetic stream is itself seeded and repeatable.
TEST(RandomTest, CosmeticDrawsNeverShiftGameplayNumbers) {
    auto gameplay = [](int cosmeticDrawsBetween) {
        Random::InitState(42);
        std::vector<float> v;
        for (int i = 0; i < 20; ++i) {
            v.push_back(Random::Range(0.f, 1.f));
            for (int k = 0; k < cosmeticDrawsBetween; ++k) Random::Cosmetic().InsideUnitSphere();
        }
        return v;
    };
    EXPECT_EQ(gameplay(0), gameplay(7));

    auto cosmetic = [](uint32_t seed) {
        Random::InitState(seed);
        std::vector<uint32_t> v;
        for (int i = 0; i < 20; ++i) v.push_back(Random::Cosmetic().Bits());
        return v;
    };
    EXPECT_EQ(cosmetic(42), cosmetic(42));
    EXPECT_NE(cosmetic(42), cosmetic(43));
    // Not the gameplay sequence under another name.
    Random::InitState(42);
    std::vector<uint32_t> plain;
    for (int i = 0; i < 20; ++i) plain.push_back(Random::Gameplay().Bits());
    EXPECT_NE(cosmetic(42), plain);
}

// Whole numbers are drawn by our own algorithm on every platform (the browser build's standard
// library would draw others from the same seed); it is the one g++'s library uses, so the
// desktop's sequences, and every solution script tuned on them, stay as they were. Spans
// that divide 2^32, that do not, of one and near the top exercise the rejection.
TEST(RandomTest, IntRangeDrawsWhatTheDesktopLibraryDraws) {
    struct Case {
        int a, b;
    };
    const Case cases[] = {{0, 1},         {0, 2},     {0, 3},       {-5, 5},
                          {0, 7},         {10, 1000}, {0, 1 << 30}, {-2000000000, 2000000000},
                          {0, 2147483647}};
    for (uint32_t seed : {1u, 7u, 12345u}) {
        for (const Case& c : cases) {
            engine::RandomStream ours(seed);
            std::mt19937 reference(seed);
            const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(c.b) - c.a);
            std::uniform_int_distribution<uint32_t> d(0, span - 1);
            for (int i = 0; i < 200; ++i)
                ASSERT_EQ(ours.Range(c.a, c.b), static_cast<int>(int64_t{c.a} + int64_t{d(reference)}))
                    << "seed " << seed << ", [" << c.a << ", " << c.b << "), draw " << i;
        }
    }
}

}  // namespace
