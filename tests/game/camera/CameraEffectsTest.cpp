// The shake, the view switches over the mixer, the camera's clips and the ground markers.
#include "CameraFixture.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMixer.h"
#include "engine/render/VirtualCamera.h"
#include "game/camera/CameraAnimations.h"
#include "game/camera/CameraLimiter.h"
#include "game/camera/CameraShake.h"
#include "game/camera/MixingCameraController.h"

namespace {

using camera_test::ExpectNear;
using camera_test::kDt;
using engine::GameObject;
using engine::Vec3;
using game::CameraShake;
using game::MixingCameraController;

// ---- Shake ----

class CameraShakeTest : public camera_test::CameraTest {
protected:
    // One frame first, so the frame time the shake reads is the test's.
    void SetUp() override {
        CameraTest::SetUp();
        Step();
    }
    CameraShake& Shaker(const Vec3& rest) {
        GameObject& g = Object("Shake");
        g.transform().SetLocalPosition(rest);
        return *g.AddComponent<CameraShake>();
    }
    // Frames until the shaken position is back at rest (and stays there), at most `limit`.
    int FramesUntilRest(CameraShake& s, int limit = 200) {
        for (int f = 1; f <= limit; ++f) {
            Step();
            if (s.transform().localPosition() == s.originalPos) return f;
        }
        return -1;
    }
};

TEST_F(CameraShakeTest, TimedShakeLastsDurationOverDecreaseFactorAndEndsAtRest) {
    struct Case {
        float decreaseFactor;
        int frames;  // frames that still move, at 1/64 s
    };
    // 0.5 s at factor 1 is 32 steps, at factor 2 a quarter second, 16 steps; the next frame
    // puts the camera back exactly.
    for (const Case c : {Case{1.f, 32}, Case{2.f, 16}}) {
        CameraShake& s = Shaker({1, 2, 3});
        s.decreaseFactor = c.decreaseFactor;
        s.Shake(0.5f);
        // The first step is taken at once (the routine runs to its first wait).
        EXPECT_NE(s.transform().localPosition(), Vec3(1, 2, 3));
        EXPECT_EQ(FramesUntilRest(s), c.frames) << "decreaseFactor " << c.decreaseFactor;
        EXPECT_EQ(s.transform().localPosition(), Vec3(1, 2, 3));
        Step(3);
        EXPECT_EQ(s.transform().localPosition(), Vec3(1, 2, 3));
        scene->Clear();
    }
}

TEST_F(CameraShakeTest, StepsAccumulateWithinTheirRadius) {
    CameraShake& s = Shaker({0, 0, 0});
    s.shakeAmount = 0.5f;
    Vec3 last = s.transform().localPosition();
    s.Shake(1.f);
    float farthest = 0.f;
    for (int i = 0; i < 20; ++i) {
        const Vec3 now = s.transform().localPosition();
        EXPECT_LE(glm::distance(now, last), 0.5f + 1e-5f);
        farthest = std::max(farthest, glm::length(now));
        last = now;
        Step();
    }
    // Steps add up from frame to frame rather than each being taken from rest.
    EXPECT_GT(farthest, 0.5f);
}

TEST_F(CameraShakeTest, OverlappingShakesAddUpAndTheLastToEndReturnsToRest) {
    CameraShake& s = Shaker({0, 1, 0});
    s.Shake(0.25f);  // 16 steps
    Step(5);
    s.Shake(0.25f);  // starts while the first still runs, ends 5 frames after it
    Step(12);        // the first has put the camera back, the second goes on from there
    EXPECT_NE(s.transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(FramesUntilRest(s), 4);
    Step(10);
    EXPECT_EQ(s.transform().localPosition(), Vec3(0, 1, 0));
}

TEST_F(CameraShakeTest, DisableShakingStopsEveryKindAndReturnsToRest) {
    CameraShake& s = Shaker({0, 5, 0});
    s.Shake(10.f);
    s.Shake(10.f);
    s.EnableShaking();
    Step(5);
    EXPECT_NE(s.transform().localPosition(), Vec3(0, 5, 0));
    s.DisableShaking();
    EXPECT_EQ(s.transform().localPosition(), Vec3(0, 5, 0));
    Step(5);
    EXPECT_EQ(s.transform().localPosition(), Vec3(0, 5, 0));
}

TEST_F(CameraShakeTest, TrembleHasRadiusOneWhateverTheAmount) {
    CameraShake& s = Shaker({0, 0, 0});
    s.shakeAmount = 0.01f;
    s.EnableShaking();
    float biggest = 0.f;
    Vec3 last{0.f};
    for (int i = 0; i < 60; ++i) {
        const Vec3 now = s.transform().localPosition();
        const float step = glm::distance(now, last);
        EXPECT_LE(step, 1.f + 1e-5f);
        biggest = std::max(biggest, step);
        last = now;
        Step();
    }
    EXPECT_GT(biggest, 0.3f);  // unscaled by shakeAmount
}

TEST_F(CameraShakeTest, ShakeOnceStartsOneShakePerFrame) {
    // Eight robbers lost in one frame shake as one: every frame moves by one step at most
    // (eight stacked shakes would add eight steps a frame).
    CameraShake& s = Shaker({0, 0, 0});
    s.shakeAmount = 1.f;
    Vec3 last = s.transform().localPosition();
    for (int i = 0; i < 8; ++i) s.ShakeOnce(0.25f);
    EXPECT_LE(glm::length(s.transform().localPosition() - last), 1.f + 1e-5f);
    for (int f = 0; f < 15; ++f) {
        last = s.transform().localPosition();
        Step();
        EXPECT_LE(glm::length(s.transform().localPosition() - last), 1.f + 1e-5f) << "frame " << f;
    }
    EXPECT_EQ(FramesUntilRest(s), 1);
    // The next frame may shake again.
    s.ShakeOnce(0.25f);
    EXPECT_NE(s.transform().localPosition(), Vec3(0, 0, 0));
}

TEST_F(CameraShakeTest, ShakingLeavesTheGameplayRandomStreamAlone) {
    engine::Random::InitState(11);
    const float expected[3] = {engine::Random::value(), engine::Random::value(), engine::Random::value()};
    engine::Random::InitState(11);
    CameraShake& s = Shaker({0, 0, 0});
    s.Shake(0.5f);
    s.EnableShaking();
    Step(10);
    for (const float e : expected) EXPECT_EQ(engine::Random::value(), e);
}

TEST_F(CameraShakeTest, ShakesAMissingTargetAsItsOwnTransformAndReadsRestWhenEnabled) {
    GameObject& other = Object("Other");
    other.transform().SetLocalPosition({7, 0, 0});
    GameObject& g = Object("Shake");
    auto* s = g.AddComponent<CameraShake>();
    EXPECT_EQ(s->camTransform.get(), &g);
    EXPECT_EQ(CameraShake::Instance.get(), s);
    s->camTransform = engine::Ref<GameObject>(&other);
    s->SetEnabled(false);
    s->SetEnabled(true);
    ExpectNear(s->originalPos, {7, 0, 0}, 0.f);
    s->Shake(0.1f);
    Step(10);
    ExpectNear(other.transform().localPosition(), {7, 0, 0}, 0.f);
}

// ---- View switches ----

class MixingCameraTest : public camera_test::CameraTest {
protected:
    // A mixer with `views` child views and a controller over it, made in one go (as a scene
    // file would), so the controller's creation switch sees the views.
    MixingCameraController& Controller(int views, int gameIndex, int awakeIndex) {
        auto proto = std::make_unique<GameObject>("Mixer");
        for (int i = 0; i < views; ++i) {
            auto v = std::make_unique<GameObject>("View" + std::to_string(i));
            v->AddComponent<engine::VirtualCamera>();
            proto->AddChildForClone(std::move(v));
        }
        auto* mixer = proto->AddComponent<engine::CameraMixer>();
        auto* c = proto->AddComponent<MixingCameraController>();
        c->cmMixCam = engine::Ref<engine::CameraMixer>(mixer);
        c->gameCameraIndex = gameIndex;
        c->awakeCamIndex = awakeIndex;
        c->changeDuration = 0.5f;
        c->easeType = engine::Ease::Linear;
        return *scene->Instantiate(*proto)->GetComponent<MixingCameraController>();
    }
    std::vector<float> Weights(MixingCameraController& c, int n) {
        std::vector<float> w;
        for (int i = 0; i < n; ++i) w.push_back(c.cmMixCam->GetWeight(i));
        return w;
    }
};

TEST_F(MixingCameraTest, IndexZeroStandsForTheGameCamera) {
    struct Case {
        int gameIndex, awakeIndex, chosen;
        std::vector<float> afterAwake, afterSwitch;
    };
    const Case cases[] = {
        {2, 1, 0, {0, 1, 0}, {0, 0, 1}},  // SetCamera(0) with gameCameraIndex 2 selects view 2
        {2, 0, 1, {0, 0, 1}, {0, 1, 0}},  // an awake index of 0 is the game camera too
        {0, 0, 0, {1, 0, 0}, {1, 0, 0}},  // view 0 only when the game camera is 0
    };
    for (const Case& c : cases) {
        MixingCameraController& m = Controller(3, c.gameIndex, c.awakeIndex);
        EXPECT_EQ(Weights(m, 3), c.afterAwake) << "awake, game " << c.gameIndex;  // at once
        m.SetCamera(c.chosen, 0.f);
        EXPECT_EQ(Weights(m, 3), c.afterSwitch) << "switch to " << c.chosen;
        EXPECT_EQ(m.currentTweens.size(), 3u);
        scene->Clear();
    }
}

TEST_F(MixingCameraTest, TimedSwitchStartsNextFrameAndReplacesRunningTweens) {
    MixingCameraController& m = Controller(2, 0, 0);
    m.SetCamera(1);                                        // 0.5 s, linear
    EXPECT_EQ(Weights(m, 2), (std::vector<float>{1, 0}));  // tweens move from the next frame
    Step(16);                                              // 0.25 s
    EXPECT_NEAR(m.cmMixCam->GetWeight(0), 0.5f, 1e-4f);
    EXPECT_NEAR(m.cmMixCam->GetWeight(1), 0.5f, 1e-4f);
    // Back to the game view in 0.25 s from where the weights stand.
    m.SetCamera(0, 0.25f);
    Step(8);
    EXPECT_NEAR(m.cmMixCam->GetWeight(0), 0.75f, 1e-4f);
    Step(8);
    EXPECT_EQ(Weights(m, 2), (std::vector<float>{1, 0}));
    Step(32);  // the killed tweens do not come back
    EXPECT_EQ(Weights(m, 2), (std::vector<float>{1, 0}));
    // A disabled controller ignores switches.
    m.SetEnabled(false);
    m.SetCamera(1, 0.f);
    EXPECT_EQ(Weights(m, 2), (std::vector<float>{1, 0}));
    m.SetEnabled(true);
    m.SetChangeDuration(0.f);
    m.SetCamera(1);
    EXPECT_EQ(Weights(m, 2), (std::vector<float>{0, 1}));
}

// ---- The camera's clips ----

TEST_F(MixingCameraTest, CameraAnimationsPlayTheirNamedClips) {
    GameObject& g = Object("Camera");
    auto* player = g.AddComponent<engine::ClipPlayer>();
    for (const char* name : {"Home", "Start"}) {
        engine::AnimationClip clip;
        clip.name = name;
        clip.length = 1.f;
        player->AddClip(clip);
    }
    auto* anims = g.AddComponent<game::CameraAnimations>();
    anims->anim = engine::Ref<engine::ClipPlayer>(player);
    anims->homeStateHash = "Home";
    anims->startLevelHash = "Start";
    anims->HomeState();
    EXPECT_TRUE(player->IsPlaying("Home"));
    anims->StartLevel();
    EXPECT_TRUE(player->IsPlaying("Start"));
}

// ---- Ground markers ----

class CameraLimiterTest : public camera_test::CameraTest {};

TEST_F(CameraLimiterTest, MarkersFollowTheCornersAndKeepTheirPlaceWhenARayMisses) {
    const int water = 4;
    GameObject& plane = Object("Water", {0, -0.5f, 0});
    plane.SetLayer(water);
    plane.AddComponent<engine::BoxCollider>()->size = Vec3{400.f, 1.f, 400.f};
    GameObject& camObj = Object("Cam", {0, 20, 0});
    camObj.transform().SetEulerAngles({90, 0, 0});
    auto* cam = camObj.AddComponent<engine::Camera>();
    cam->fieldOfView = 60.f;
    auto* limiter = Object("Limiter").AddComponent<game::CameraLimiter>();
    limiter->waterPlaneMask = engine::LayerMask::Of(water);
    std::vector<GameObject*> markers;
    for (int i = 0; i < 4; ++i) {
        markers.push_back(&Object("Marker" + std::to_string(i), {0, 99, 0}));
        limiter->frustumToWorld[static_cast<size_t>(i)] = engine::Ref<GameObject>(markers.back());
    }
    Step();
    // Straight down: bottom-left is -x, -z; top-right +x, +z; all on the plane's top.
    const float halfZ = 20.f * std::tan(30.f * engine::math::kDeg2Rad);
    const float halfX = halfZ * 1080.f / 1920.f;
    ExpectNear(markers[0]->transform().position(), {-halfX, 0, -halfZ}, 1e-2f, "bottom-left");
    ExpectNear(markers[1]->transform().position(), {halfX, 0, -halfZ}, 1e-2f, "bottom-right");
    ExpectNear(markers[2]->transform().position(), {-halfX, 0, halfZ}, 1e-2f, "top-left");
    ExpectNear(markers[3]->transform().position(), {halfX, 0, halfZ}, 1e-2f, "top-right");

    // Tilted up toward the sky: the upper corners miss and keep their last place.
    const Vec3 topLeft = markers[2]->transform().position();
    const Vec3 topRight = markers[3]->transform().position();
    camObj.transform().SetEulerAngles({10, 0, 0});
    Step();
    EXPECT_EQ(markers[2]->transform().position(), topLeft);
    EXPECT_EQ(markers[3]->transform().position(), topRight);
    EXPECT_GT(markers[0]->transform().position().z, 20.f);  // the lower ones still meet the plane
    EXPECT_NEAR(markers[0]->transform().position().y, 0.f, 1e-3f);

    // A missing marker: nothing moves.
    limiter->frustumToWorld[1].reset();
    camObj.transform().SetEulerAngles({90, 0, 0});
    Step();
    EXPECT_GT(markers[0]->transform().position().z, 20.f);
}

}  // namespace
