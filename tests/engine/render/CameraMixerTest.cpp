// The virtual-camera mixer: what the camera shows for a set of weights, and when it shows it.
#include "RenderFixture.h"
#include "engine/render/CameraMixer.h"
#include "engine/render/VirtualCamera.h"

namespace rendertest {
namespace {

struct ViewSpec {
    Vec3 position;
    Vec3 euler;
    float fov;
    float size;
    bool ortho;
};

class CameraMixerTest : public RenderTest {
protected:
    // Builds one child object per view under the mixer's root, in list order, so that weights[i]
    // belongs to views[i]. The scene owns the objects, and the returned reference is good only
    // while the scene keeps them.
    CameraMixer& Mixer(Camera& cam, const std::vector<ViewSpec>& views) {
        GameObject& root = scene->CreateGameObject("Mixer");
        for (size_t i = 0; i < views.size(); ++i) {
            GameObject& g = scene->CreateGameObject("View" + std::to_string(i), &root);
            g.transform().SetPosition(views[i].position);
            g.transform().SetEulerAngles(views[i].euler);
            auto* v = g.AddComponent<VirtualCamera>();
            v->fieldOfView = views[i].fov;
            v->orthographicSize = views[i].size;
            v->orthographic = views[i].ortho;
        }
        auto* m = root.AddComponent<CameraMixer>();
        m->camera = Ref<Camera>(&cam);
        return *m;
    }
};

struct BlendCase {
    const char* name;
    // May be shorter than the list of views and need not add up to 1.
    std::vector<float> weights;
    Vec3 position;
    float fov;
    float size;
    bool ortho;
};

// Two views: at the origin (fov 40, size 4, perspective) and at (10, 0, 0) (fov 80, size 8,
// orthographic), both looking the same way.
TEST_F(CameraMixerTest, PositionAndLensAreWeightedAverages) {
    // Weights are divided by their positive sum. For {3, 1} the shares are 0.75 and 0.25, giving x
    // = 2.5, fov = 30 + 20 = 50 and size = 3 + 2 = 5. The orthographic flag cannot be averaged: it
    // follows the heavier view, and the even split gives the first view's perspective.
    const BlendCase cases[] = {
        {"first only", {1, 0}, {0, 0, 0}, 40, 4, false},
        {"second only", {0, 1}, {10, 0, 0}, 80, 8, true},
        {"halves", {0.5f, 0.5f}, {5, 0, 0}, 60, 6, false},
        {"unnormalised quarter", {3, 1}, {2.5f, 0, 0}, 50, 5, false},
        {"heavier second", {0.25f, 0.75f}, {7.5f, 0, 0}, 70, 7, true},
        {"negative counts as none", {-1, 1}, {10, 0, 0}, 80, 8, true},
        {"missing weight reads 0", {2}, {0, 0, 0}, 40, 4, false},
    };
    // Starts away from both views, so the first row cannot pass merely because the camera never
    // moved.
    Camera& cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    CameraMixer& m =
        Mixer(cam, {{{0, 0, 0}, {30, 0, 0}, 40, 4, false}, {{10, 0, 0}, {30, 0, 0}, 80, 8, true}});
    for (const BlendCase& c : cases) {
        m.weights = c.weights;
        scene->Step(1.f / 60.f);
        EXPECT_NEAR(glm::distance(cam.transform().position(), c.position), 0.f, 1e-4f) << c.name;
        EXPECT_NEAR(cam.fieldOfView, c.fov, 1e-4f) << c.name;
        EXPECT_NEAR(cam.orthographicSize, c.size, 1e-4f) << c.name;
        EXPECT_EQ(cam.orthographic, c.ortho) << c.name;
        EXPECT_NEAR(math::Angle(cam.transform().rotation(), math::Euler(30, 0, 0)), 0.f, 0.05f) << c.name;
    }
}

TEST_F(CameraMixerTest, RotationsAreSignAlignedBeforeBlending) {
    // The same yaw of 0 and a yaw of 90, the second written with the opposite sign: a blend
    // that does not align signs would cancel toward a wrong rotation.
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    CameraMixer& m =
        Mixer(cam, {{{0, 0, 0}, {0, 0, 0}, 60, 5, false}, {{0, 0, 0}, {0, 90, 0}, 60, 5, false}});
    // A quaternion and its negative describe the same rotation. Adding the halves without aligning
    // them gives w = 1 - 0.707 and y = -0.707, which is a yaw of -135 degrees instead of the
    // expected 45.
    m.ChildView(1)->transform().SetRotation(-math::Euler(0, 90, 0));
    m.weights = {0.5f, 0.5f};
    scene->Step(1.f / 60.f);
    EXPECT_NEAR(math::Angle(cam.transform().rotation(), math::Euler(0, 45, 0)), 0.f, 0.05f);
    // With all the weight on the negated view the result must still be a yaw of 90. Comparing by
    // angle leaves the sign of the resulting quaternion open.
    m.weights = {0.f, 1.f};
    scene->Step(1.f / 60.f);
    EXPECT_NEAR(math::Angle(cam.transform().rotation(), math::Euler(0, 90, 0)), 0.f, 0.05f);
}

TEST_F(CameraMixerTest, NoWeightLeavesTheCameraWhereItIs) {
    Camera& cam = MakeCamera({1, 2, 3}, {10, 20, 0});
    cam.fieldOfView = 33.f;
    CameraMixer& m = Mixer(cam, {{{0, 0, 0}, {0, 0, 0}, 60, 5, false}, {{9, 9, 9}, {0, 0, 0}, 70, 5, false}});
    // No list, all zeros, and a negative beside a zero each leave a total of 0, which cannot be
    // divided by. Position and lens must then stay exactly as they were, hence the exact
    // comparisons.
    for (const std::vector<float>& w : {std::vector<float>{}, {0.f, 0.f}, {-1.f, 0.f}}) {
        m.weights = w;
        scene->Step(1.f / 60.f);
        EXPECT_EQ(cam.transform().position(), Vec3(1, 2, 3));
        EXPECT_EQ(cam.fieldOfView, 33.f);
    }
    // An inactive view has no say either.
    m.weights = {0.f, 1.f};
    // The weight stays at 1, but the inactive view is left out of the total, which falls to 0
    // again.
    m.ChildView(1)->gameObject().SetActive(false);
    scene->Step(1.f / 60.f);
    EXPECT_EQ(cam.transform().position(), Vec3(1, 2, 3));
}

// Whatever moved a view this frame, in LateUpdate or earlier, is what the camera shows.
class LateMover : public Component {
public:
    Vec3 to{0.f};
    // Moves the view in the last script phase, so a mixer that read it any earlier would show the
    // old position.
    void LateUpdate() override { transform().SetPosition(to); }
};

TEST_F(CameraMixerTest, TheCameraShowsViewsAsTheyStandAfterLateUpdate) {
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    CameraMixer& m = Mixer(cam, {{{0, 0, 0}, {0, 0, 0}, 60, 5, false}});
    m.weights = {1.f};
    // Added after the mixer, so the test also catches a mixer that does its work in LateUpdate
    // ahead of this component.
    auto* mover = m.ChildView(0)->gameObject().AddComponent<LateMover>();
    mover->to = Vec3{4, 5, 6};
    scene->Step(1.f / 60.f);
    EXPECT_EQ(cam.transform().position(), Vec3(4, 5, 6));
    EXPECT_EQ(m.ChildCount(), 1);
    EXPECT_EQ(m.ChildView(3), nullptr);
    // Writing past the end grows the list from one entry to four and fills the gap with zeros,
    // even though only one view exists. A negative index is ignored and leaves the size alone.
    m.SetWeight(3, 0.5f);
    EXPECT_EQ(m.weights.size(), 4u);
    EXPECT_EQ(m.GetWeight(2), 0.f);
    m.SetWeight(-1, 1.f);
    EXPECT_EQ(m.weights.size(), 4u);
}

}  // namespace
}  // namespace rendertest
