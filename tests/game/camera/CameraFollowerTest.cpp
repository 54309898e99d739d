// The follow rig: centre and spread of the targets, the axes it follows on, the clamped
// approach, the zoom goal, the target operations and the delayed follow switches.
#include "CameraFixture.h"
#include "game/camera/CameraFollower.h"

namespace {

using camera_test::ExpectNear;
using camera_test::kDt;
using engine::GameObject;
using engine::Vec3;
using game::CameraFollower;

class CameraFollowerTest : public camera_test::CameraTest {
protected:
    // A rig at `at` with a camera child looking along +z, following at once.
    CameraFollower& Rig(const Vec3& at = Vec3{0.f}) {
        GameObject& rig = Object("Rig", at);
        GameObject& cam = Object("Cam", at, &rig);
        auto* f = rig.AddComponent<CameraFollower>();
        f->cam = engine::Ref<GameObject>(&cam);
        f->follow = true;
        return *f;
    }
    GameObject& Target(const Vec3& at) { return Object("Target", at); }
};

struct BoundsCase {
    const char* name;
    std::vector<Vec3> points;
    Vec3 center;
    float spread;
};

TEST_F(CameraFollowerTest, CentreIsTheBoxCentreAndSpreadItsXWidth) {
    const BoundsCase cases[] = {
        {"one target", {{3, 1, -2}}, {3, 1, -2}, 0},
        {"two on a diagonal", {{0, 0, 0}, {4, 0, 2}}, {2, 0, 1}, 4},
        {"two along z only", {{0, 0, 0}, {0, 0, 10}}, {0, 0, 5}, 0},
        // The box centre, not the average (which would be (1, 0, 0)).
        {"box not average", {{0, 0, 0}, {0, 0, 0}, {4, 0, 0}}, {2, 0, 0}, 4},
    };
    for (const BoundsCase& c : cases) {
        CameraFollower& f = Rig();
        for (const Vec3& p : c.points) f.AddTargets(&Target(p), false);
        f.smoothSpeed = 64.f;  // jump onto the goal in one frame
        Step();
        ExpectNear(f.centerPoint, c.center, 1e-5f, c.name);
        ExpectNear(f.transform().position(), c.center, 1e-5f, c.name);
        Vec3 centre;
        float spread = -1.f;
        ASSERT_TRUE(f.Bounds(centre, spread)) << c.name;
        EXPECT_FLOAT_EQ(spread, c.spread) << c.name;
        scene->Clear();
    }
}

TEST_F(CameraFollowerTest, FollowsOnlyOnItsAxes) {
    struct AxesCase {
        int axes;
        Vec3 expected;
    };
    const AxesCase cases[] = {
        {CameraFollower::X | CameraFollower::Z, {5, 10, 7}},  // the ground plane: height kept
        {CameraFollower::X | CameraFollower::Y | CameraFollower::Z, {5, 1, 7}},
        {CameraFollower::Y, {0, 1, 0}},
        {CameraFollower::None, {0, 10, 0}},
    };
    for (const AxesCase& c : cases) {
        CameraFollower& f = Rig({0, 10, 0});
        f.movingAxes = c.axes;
        f.offset = Vec3{1, 1, 1};
        f.smoothSpeed = 64.f;
        f.AddTargets(&Target({4, 0, 6}), false);
        Step();
        ExpectNear(f.transform().position(), c.expected, 1e-5f, "axes " + std::to_string(c.axes));
        scene->Clear();
    }
}

TEST_F(CameraFollowerTest, ApproachFactorIsClampedToOne) {
    // smoothSpeed 5 and a frame of 0.25 s: 1.25, clamped: the rig lands on its goal.
    CameraFollower& f = Rig();
    f.smoothSpeed = 5.f;
    f.AddTargets(&Target({8, 0, -4}), false);
    Step(1, 0.25f);
    ExpectNear(f.transform().position(), {8, 0, -4}, 1e-6f);
    // Below 1 it approaches by the factor: 1/64 s x 8 = 1/8 of the way.
    CameraFollower& g = Rig();
    g.smoothSpeed = 8.f;
    g.AddTargets(&Target({8, 0, 0}), false);
    Step();
    ExpectNear(g.transform().position(), {1, 0, 0}, 1e-5f);
}

TEST_F(CameraFollowerTest, ZoomGoalOfTheWorkedExample) {
    CameraFollower& f = Rig();
    f.zoomFollow = true;
    f.minZoom = 10.f;
    f.maxZoom = 20.f;
    f.zoomLimiter = 50.f;
    f.zoomSmoothSpeed = 64.f;
    f.AddTargets(&Target({0, 0, 0}), false);
    f.AddTargets(&Target({5, 0, 0}), false);
    const float expected = 20.f + (10.f - 20.f) * (2.f * std::sqrt(3.f) * 5.f / 50.f);
    EXPECT_NEAR(f.ZoomGoal(), expected, 1e-4f);
    EXPECT_NEAR(f.ZoomGoal(), 16.54f, 0.01f);
    Step();
    // The camera looks along +z: it backs off along -z, in the rig's local space.
    ExpectNear(f.cam->transform().localPosition(), {0, 0, -expected}, 1e-3f);

    // A fixed distance overrides the spread and is never cleared.
    f.SetFixedZoom(7.f);
    EXPECT_FLOAT_EQ(f.ZoomGoal(), 7.f);
    f.StartFollow(0.f);
    Step(2);
    EXPECT_TRUE(f.fixedZoomActive);
    ExpectNear(f.cam->transform().localPosition(), {0, 0, -7}, 1e-3f);
}

TEST_F(CameraFollowerTest, ZoomWeighsBiggerAndDuplicateTargets) {
    CameraFollower& f = Rig();
    f.minZoom = 40.f;  // a camera that backs off as the crowd spreads
    f.maxZoom = 20.f;
    f.zoomLimiter = 100.f;
    GameObject& a = Target({0, 0, 0});
    GameObject& b = Target({5, 0, 0});
    f.AddTargets(&a, true);
    f.AddTargets(&b, true);
    const float two = f.ZoomGoal();
    EXPECT_GT(two, 20.f);
    // The same target again with overrideSame is not added; without it, it counts twice.
    f.AddTargets(&b, true);
    EXPECT_EQ(f.targets.size(), 2u);
    EXPECT_FLOAT_EQ(f.ZoomGoal(), two);
    f.AddTargets(&b, false);
    EXPECT_EQ(f.targets.size(), 3u);
    EXPECT_NEAR(f.ZoomGoal(), 20.f + 20.f * (3.f * std::sqrt(3.f) * 5.f / 100.f), 1e-4f);
    // A bigger target counts for more.
    f.RemoveTargets(&b);
    EXPECT_EQ(f.targets.size(), 2u);
    a.transform().SetLocalScale(Vec3{2.f});
    EXPECT_NEAR(f.ZoomGoal(), 20.f + 20.f * (3.f * std::sqrt(3.f) * 5.f / 100.f), 1e-4f);
}

TEST_F(CameraFollowerTest, TargetOperationsInBothForms) {
    CameraFollower& f = Rig();
    GameObject& a = Target({0, 0, 0});
    GameObject& b = Target({1, 0, 0});
    GameObject& c = Target({2, 0, 0});
    auto names = [&f] {
        std::string s;
        for (const auto& t : f.targets)
            s += t ? t->name() + std::to_string(static_cast<int>(t->transform().position().x)) : "-";
        return s;
    };
    f.AddTargets(std::vector<GameObject*>{&a, &b, &a}, true);  // the list form ignores overrideSame
    EXPECT_EQ(names(), "Target0Target1Target0");
    f.RemoveTargets(&a);  // the first occurrence only
    EXPECT_EQ(names(), "Target1Target0");
    f.RemoveTargets(std::vector<GameObject*>{&b, &c});
    EXPECT_EQ(names(), "Target0");
    f.SetTargets(&c);
    EXPECT_EQ(names(), "Target2");
    f.SetTargets(std::vector<GameObject*>{&b, &a});
    EXPECT_EQ(names(), "Target1Target0");
}

TEST_F(CameraFollowerTest, DelayedSwitchesAndTheLastToFinishDecides) {
    CameraFollower& f = Rig();
    f.follow = false;
    f.smoothSpeed = 64.f;
    f.AddTargets(&Target({3, 0, 0}), false);
    f.StartFollow(0.f);
    EXPECT_FALSE(f.follow);  // not in the same frame, even for 0
    Step();
    EXPECT_TRUE(f.follow);
    ExpectNear(f.transform().position(), {3, 0, 0}, 1e-5f);

    f.StopFollow(0.5f);
    f.StartFollow(0.25f);
    Step(20);  // 0.3125 s: the start has run (already following)
    EXPECT_TRUE(f.follow);
    Step(14);  // 0.53 s: the stop finished last
    EXPECT_FALSE(f.follow);
    f.targets.front()->transform().SetPosition({9, 0, 0});
    Step();
    ExpectNear(f.transform().position(), {3, 0, 0}, 1e-5f);  // not following: it stays
}

TEST_F(CameraFollowerTest, StandsStillWithoutTargetsWhileHeldAndOnAnInstantPoint) {
    CameraFollower& f = Rig({1, 2, 3});
    f.smoothSpeed = 64.f;
    Step();
    ExpectNear(f.transform().position(), {1, 2, 3}, 0.f);  // no targets
    GameObject& t = Target({5, 0, 5});
    f.AddTargets(&t, false);
    f.HoldStill();
    Step(3);
    ExpectNear(f.transform().position(), {1, 2, 3}, 0.f);
    f.ReleaseHold();
    Step();
    ExpectNear(f.transform().position(), {5, 0, 5}, 1e-5f);

    f.offset = Vec3{0, 10, -4};
    f.SetInstantPoint({2, 0, 2});
    ExpectNear(f.transform().position(), {2, 10, -2}, 1e-6f);

    // A destroyed target drops out of the centre.
    GameObject& far = Target({100, 0, 100});
    f.AddTargets(&far, false);
    scene->Destroy(&far);
    f.offset = Vec3{0.f};
    Step(2);
    ExpectNear(f.transform().position(), {5, 0, 5}, 1e-4f);
}

TEST_F(CameraFollowerTest, RotatesTheRigToItsAnglesOrTheCameraToTheCentre) {
    CameraFollower& f = Rig();
    f.smoothSpeed = 64.f;
    f.canRotateX = true;
    f.angleX = 50.f;
    f.angleY = 30.f;  // canRotateY is off: 0 applies
    f.AddTargets(&Target({0, 0, 0}), false);
    Step();
    EXPECT_NEAR(engine::math::Angle(f.transform().rotation(), engine::math::Euler(50, 0, 0)), 0.f, 0.05f);

    CameraFollower& g = Rig({0, 10, -10});
    g.movingAxes = CameraFollower::None;
    g.camLookingTarget = true;
    g.lookingSmoothSpeed = 64.f;
    g.AddTargets(&Target({0, 0, 0}), false);
    Step();
    EXPECT_NEAR(engine::math::Angle(g.transform().rotation(), engine::Quat{1, 0, 0, 0}), 0.f, 1e-3f);
    ExpectNear(g.cam->transform().forward(), engine::math::Normalized(Vec3{0, -10, 10}), 1e-4f);
}

}  // namespace
