// The conventions of space and the numeric rules game code relies on.
#include <gtest/gtest.h>
#include <cmath>
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace {

using namespace engine;
using namespace engine::math;

// Rotation, interpolation, rounding and layer masks are pinned down here by small tables of inputs
// and worked results. Angles are in degrees, and these axes serve as right, up and forward
// throughout. Results expected to be exact are compared with equality, while those that pass
// through trigonometry or normalising get a tolerance.
const Vec3 kRight{1, 0, 0}, kUp{0, 1, 0}, kForward{0, 0, 1};

// The tolerance is absolute and applies to each axis separately, which suits the roughly
// unit-length vectors compared here.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, LerpFactorsAreClamped) {
    struct Case {
        float t, expected;
    };
    for (const Case c :
         {Case{-1.f, 2.f}, Case{0.f, 2.f}, Case{0.25f, 4.f}, Case{1.f, 10.f}, Case{3.f, 10.f}}) {
        // With t = 0.25 the result is 2 + 0.25 * 8 = 4; t = -1 and t = 3 stop at the ends, 2 and
        // 10.
        EXPECT_EQ(Lerp(2.f, 10.f, c.t), c.expected) << c.t;
        EXPECT_EQ(Lerp(Vec3{2.f}, Vec3{10.f}, c.t), Vec3{c.expected}) << c.t;
        EXPECT_EQ(Color::Lerp(Color{0, 0, 0, 0}, Color{1, 1, 1, 1}, c.t).r, Clamp01(c.t)) << c.t;
    }
    EXPECT_EQ(InverseLerp(2.f, 10.f, 0.f), 0.f);
    EXPECT_EQ(InverseLerp(2.f, 10.f, 4.f), 0.25f);
    EXPECT_EQ(InverseLerp(2.f, 10.f, 20.f), 1.f);
    // Equal ends leave a range of zero to divide by; the expected answer is 0, not NaN.
    EXPECT_EQ(InverseLerp(3.f, 3.f, 3.f), 0.f);
}

// Euler angles apply z, then x, then y: y is the yaw about world up.
TEST(MathTest, EulerAppliesZThenXThenY) {
    struct Case {
        Vec3 euler, v, expected;
    };
    // The mixed cases give another result if the order changes. For {90, 90, 0}, pitching first
    // sends +z to -y, which the yaw leaves alone; yawing first would send +z to +x, which the
    // pitch leaves alone. The last case spells the order out, with the z rotation innermost.
    const Case cases[] = {
        {{0, 90, 0}, kForward, kRight},       // yaw turns +z to +x
        {{90, 0, 0}, kForward, {0, -1, 0}},   // pitch down
        {{0, 0, 90}, kRight, kUp},            // roll
        {{90, 90, 0}, kForward, {0, -1, 0}},  // x before y
        {{0, 90, 90}, kRight, kUp},           // z before y
        {{90, 0, 90}, kRight, kForward},      // z before x
        {{30, 45, 60},
         kForward,
         AngleAxis(45, kUp) * (AngleAxis(30, kRight) * (AngleAxis(60, kForward) * kForward))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.euler));
        ExpectNear(Euler(c.euler) * c.v, c.expected);
    }
}

TEST(MathTest, EulerAnglesRoundTrip) {
    for (const Vec3 e : {Vec3{10, 20, 30}, Vec3{0, 270, 0}, Vec3{350, 5, 0}, Vec3{45, 135, 300}}) {
        SCOPED_TRACE(ToString(e));
        const Vec3 back = EulerAngles(Euler(e));
        // Different Euler triples can describe the same rotation, so the rebuilt rotations are
        // compared, not the angles themselves.
        EXPECT_LT(Angle(Euler(back), Euler(e)), 1e-2f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.f);
            EXPECT_LT(back[i], 360.f);
        }
    }
}

TEST(MathTest, YawOfADegreesFacesSinACos) {
    for (float a : {0.f, 30.f, 90.f, 180.f, 270.f, -45.f}) {
        SCOPED_TRACE(a);
        // An angle of 0 gives +z, and 30 gives about (0.5, 0, 0.87).
        const Vec3 expected{std::sin(a * kDeg2Rad), 0.f, std::cos(a * kDeg2Rad)};
        ExpectNear(YawDirection(a), expected);
        ExpectNear(Euler(0, a, 0) * kForward, expected);
    }
    // Clockwise seen from above (+x to the right of +z).
    ExpectNear(YawDirection(90.f), kRight);
}

TEST(MathTest, LookRotationPointsPlusZAlongForwardWithUpKeptUp) {
    for (const Vec3 f : {Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{1, 2, 3}, Vec3{-4, 0.5f, 1}}) {
        SCOPED_TRACE(ToString(f));
        const Quat q = LookRotation(f);
        ExpectNear(q * kForward, glm::normalize(f));
        const Vec3 up = q * kUp;
        EXPECT_GT(up.y, 0.f);                                // as close to world up as possible
        EXPECT_NEAR(glm::dot(q * kRight, kUp), 0.f, 1e-5f);  // no roll
        EXPECT_NEAR(glm::length(q), 1.f, 1e-5f);
    }
    // A flat forward is a pure yaw.
    EXPECT_LT(Angle(LookRotation(YawDirection(40.f)), Euler(0, 40, 0)), 1e-2f);
    // Degenerate input stays finite.
    const Quat straightUp = LookRotation(kUp);
    // Looking along world up leaves the roll undetermined, so just the forward direction is
    // checked.
    ExpectNear(straightUp * kForward, kUp);
    // A zero vector has no direction to face, and the identity rotation is expected.
    const Quat none = LookRotation(Vec3{0.f});
    EXPECT_EQ(none, Quat(1, 0, 0, 0));
}

TEST(MathTest, NormalisingAVectorShorterThanTenToTheMinusFiveGivesZero) {
    EXPECT_EQ(Normalized(Vec3{0.9e-5f, 0, 0}), Vec3{0.f});
    EXPECT_EQ(Normalized(Vec3{0.f}), Vec3{0.f});
    ExpectNear(Normalized(Vec3{1.1e-5f, 0, 0}), kRight);
    ExpectNear(Normalized(Vec3{0, 3, 4}), Vec3{0, 0.6f, 0.8f});
    // The length counts, not the single parts: this vector is about 0.71e-5 long, below the
    // threshold.
    EXPECT_EQ(Normalized(Vec2{0.5e-5f, 0.5e-5f}), Vec2{0.f});
    EXPECT_NEAR(glm::length(Normalized(Vec2{3, 4})), 1.f, 1e-6f);
}

TEST(MathTest, RoundingHalvesToEven) {
    struct Case {
        float v, expected;
    };
    // A half goes to the even neighbour, so 1.5 and 2.5 both give 2, where std::round would give 3
    // for 2.5. A negative zero for -0.5 also passes, since it compares equal to 0.
    for (const Case c : {Case{0.5f, 0}, Case{1.5f, 2}, Case{2.5f, 2}, Case{3.5f, 4}, Case{-0.5f, 0},
                         Case{-1.5f, -2}, Case{-2.5f, -2}, Case{2.4f, 2}, Case{2.6f, 3}}) {
        EXPECT_EQ(RoundToEven(c.v), c.expected) << c.v;
        EXPECT_EQ(RoundToInt(c.v), static_cast<int>(c.expected)) << c.v;
    }
}

TEST(MathTest, SlerpTakesTheShorterArcAndClamps) {
    const Quat a = Euler(0, 10, 0), b = Euler(0, 50, 0);
    EXPECT_LT(Angle(Slerp(a, b, 0.5f), Euler(0, 30, 0)), 0.5f);
    // Negating b makes its dot product with a negative; without a sign flip the midpoint would lie
    // on the long way round.
    EXPECT_LT(Angle(Slerp(a, -b, 0.5f), Euler(0, 30, 0)), 0.5f);  // same rotation, other sign
    EXPECT_LT(Angle(Slerp(a, b, 2.f), b), 1e-2f);
    EXPECT_LT(Angle(Slerp(a, b, -1.f), a), 1e-2f);
    EXPECT_NEAR(Angle(a, b), 40.f, 1e-2f);
}

TEST(MathTest, AnglesAndSteps) {
    EXPECT_NEAR(Angle(kForward, kRight), 90.f, 1e-4f);
    // The sign follows yaw: turning from +z to +x about up is positive, and swapping the two
    // vectors negates it.
    EXPECT_NEAR(SignedAngle(kForward, kRight, kUp), 90.f, 1e-4f);
    EXPECT_NEAR(SignedAngle(kRight, kForward, kUp), -90.f, 1e-4f);
    // The difference takes the short way across 0, so 350 to 10 is 20 and not -340.
    EXPECT_EQ(DeltaAngle(350.f, 10.f), 20.f);
    EXPECT_EQ(DeltaAngle(10.f, 350.f), -20.f);
    EXPECT_EQ(MoveTowards(Vec3{0.f}, Vec3{10, 0, 0}, 3.f), Vec3(3, 0, 0));
    // A step longer than the remaining distance lands on the target instead of passing it.
    EXPECT_EQ(MoveTowards(Vec3{0.f}, Vec3{1, 0, 0}, 3.f), Vec3(1, 0, 0));
    EXPECT_EQ(MoveTowards(1.f, 2.f, 0.25f), 1.25f);
    EXPECT_EQ(ClampMagnitude(Vec3{0, 3, 4}, 1.f), Vec3(0, 0.6f, 0.8f));
}

TEST(LayersTest, MasksAreSetsOfLayers) {
    const LayerMask m = LayerMask::Of(3) | LayerMask::Of(31);
    EXPECT_TRUE(m.Contains(3));
    EXPECT_TRUE(m.Contains(31));
    EXPECT_FALSE(m.Contains(4));
    EXPECT_FALSE(m.Contains(32));
    // An index that wrapped round modulo 32 would turn -1 into 31, which is in this mask, so the
    // check would catch it.
    EXPECT_FALSE(m.Contains(-1));
    EXPECT_TRUE(LayerMask::Everything().Contains(17));
    EXPECT_FALSE(LayerMask::Nothing().Contains(0));
    Layers::SetName(9, "Robbers");
    EXPECT_EQ(Layers::NameToLayer("Robbers"), 9);
    EXPECT_EQ(Layers::LayerToName(9), "Robbers");
    EXPECT_EQ(Layers::NameToLayer("NoSuchLayer"), -1);
    // An unknown name looks up as -1 and adds nothing to the mask, leaving layer 9 alone.
    EXPECT_EQ(Layers::GetMask({"Robbers", "NoSuchLayer"}), LayerMask::Of(9));
}

}  // namespace
