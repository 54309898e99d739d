// The home map's camera rig: the pan's arming distance and its guard against touches that land
// on the UI, the glide after release, the tripled vertical pan, the pinch between its limits and
// its spring-back band, a third finger, the wheel, StartLevel's overwritten size and the snap.
#include <map>
#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ScrollManager.h"

namespace {

using namespace engine;
using game::ScrollManager;

class ScrollManagerTest : public UiFixture {
protected:
    // The rig at the origin; its camera 20 units above, looking straight down with an
    // orthographic size of 8: 16 units over 960 pixels, 60 pixels a unit; screen x is world x
    // and screen y is world z.
    static constexpr float kPixelsPerUnit = 60.f;

    void SetUp() override {
        UiFixture::SetUp();
        Physics::gravity = Vec3{0.f, -9.81f, 0.f};
        rig = &scene->CreateGameObject("Rig");
        body = rig->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->drag = 2.f;
        body->constraints = RigidbodyConstraints{RigidbodyConstraints::FreezePositionY |
                                                 RigidbodyConstraints::FreezeRotation};
        GameObject& camObject = scene->CreateGameObject("Camera", rig);
        camObject.transform().SetLocalPosition(Vec3{0.f, 20.f, 0.f});
        camObject.transform().SetLocalRotation(glm::quat(glm::radians(Vec3{90.f, 0.f, 0.f})));
        camera = camObject.AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 8.f;
        // Awake reads the camera: add the manager once the camera is set.
        scroll = rig->AddComponent<ScrollManager>();
        scroll->camComponent = Ref<Camera>(camera);
        scroll->Awake();
    }

    // One frame of fingers by id (absent ids lift, new ids go down), like a phone reports them.
    void Fingers(const std::map<int, Vec2>& down, float scroll = 0.f) {
        InputFrame f;
        for (auto& [id, p] : previous_)
            if (!down.count(id)) f.touches.push_back(Touch{id, TouchPhase::Ended, p, Vec2{0.f}});
        for (auto& [id, p] : down) {
            auto it = previous_.find(id);
            if (it == previous_.end())
                f.touches.push_back(Touch{id, TouchPhase::Began, p, Vec2{0.f}});
            else
                f.touches.push_back(Touch{id, p == it->second ? TouchPhase::Stationary : TouchPhase::Moved, p,
                                          p - it->second});
        }
        std::stable_sort(f.touches.begin(), f.touches.end(),
                         [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
        f.mousePosition =
            down.empty() ? (previous_.empty() ? Vec2{0.f} : previous_.begin()->second) : down.begin()->second;
        f.scroll = scroll;
        previous_ = down;
        Input::PushScriptedFrame(f);
        Frame();
    }
    // One finger from `from` to `to` in `frames` steps, then held `hold` frames, then lifted.
    void Drag(Vec2 from, Vec2 to, int frames, int hold = 0, bool lift = true) {
        Fingers({{0, from}});
        for (int i = 1; i <= frames; ++i) Fingers({{0, from + (to - from) * (float(i) / float(frames))}});
        for (int i = 0; i < hold; ++i) Fingers({{0, to}});
        if (lift) Fingers({});
    }
    Vec3 RigAt() const { return rig->transform().position(); }

    GameObject* rig = nullptr;
    Rigidbody* body = nullptr;
    Camera* camera = nullptr;
    ScrollManager* scroll = nullptr;
    std::map<int, Vec2> previous_;
};

TEST_F(ScrollManagerTest, ADragShorterThanTheArmingDistanceNeverMovesTheRig) {
    struct Case {
        const char* name;
        float pixels;  // sideways travel of the finger
        bool pans;
    };
    const Case cases[] = {
        {"50 px is under one world unit", 50.f, false},
        {"an upward 50 px arms on the untripled distance", 0.f, false},
        {"150 px arm after one unit and pan the rest", 150.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body->SetVelocity(Vec3{0.f});
        rig->transform().SetPosition(Vec3{0.f});
        const Vec2 to = c.pixels > 0.f ? Vec2{270.f - c.pixels, 480.f} : Vec2{270.f, 530.f};
        Drag({270, 480}, to, 10, 400, false);
        EXPECT_EQ(scroll->canScroll, c.pans);
        EXPECT_EQ(scroll->isScrolling, c.pans);
        if (c.pans)
            // The finger moved left, the rig moves right until the point grabbed when the pan
            // armed lies under the finger again.
            EXPECT_NEAR(RigAt().x, scroll->touchStart.x - (to.x - 270.f) / kPixelsPerUnit, 0.02f);
        else
            EXPECT_EQ(RigAt(), Vec3{0.f});
        Fingers({});
        EXPECT_FALSE(scroll->isScrolling);
    }
}

TEST_F(ScrollManagerTest, AFingerThatLandsOnAButtonDoesNotPanUntilItIsLifted) {
    GameObject& canvasObject = scene->CreateGameObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    GameObject& button = scene->CreateGameObject("Button", &canvasObject);
    auto* rt = button.AddComponent<RectTransform>();
    rt->anchoredPosition = {0, -600};  // screen 220..320 x 155..205
    rt->sizeDelta = {200, 100};
    button.AddComponent<Image>();
    Drag({270, 180}, {270 - 240, 180}, 8, 10, false);  // slides far off the button
    EXPECT_FALSE(scroll->playerControl);
    EXPECT_FALSE(scroll->canScroll);
    EXPECT_EQ(RigAt(), Vec3{0.f});
    Fingers({});
    EXPECT_TRUE(scroll->playerControl);
    Drag({270, 480}, {270 - 240, 480}, 8, 10, false);  // the next drag, in the open, pans
    EXPECT_TRUE(scroll->canScroll);
    EXPECT_GT(RigAt().x, 0.2f);
}

TEST_F(ScrollManagerTest, TheRigHeadsForTheGrabbedPointAndGlidesOnAfterTheRelease) {
    // Held long enough, the point grabbed when the pan armed comes back under the finger. The
    // same drag upwards moves the rig three times as far: the vertical coordinate is tripled.
    // The screen's centre (270, 480) shows the world's origin, 60 pixels a unit.
    Drag({270, 480}, {150, 480}, 6, 400, false);
    const float grabbedX = scroll->touchStart.x;
    EXPECT_GT(RigAt().x, 0.5f);
    EXPECT_NEAR(RigAt().x, grabbedX - (150.f - 270.f) / kPixelsPerUnit, 0.02f);
    EXPECT_NEAR(RigAt().z, 0.f, 1e-4f);
    Fingers({});
    body->SetVelocity(Vec3{0.f});
    rig->transform().SetPosition(Vec3{0.f});
    Frame();
    Drag({270, 400}, {270, 520}, 6, 400, false);
    // Grabbed at (3 y - 480) / 60 for the y where it armed: every pixel upwards after that
    // counts three times.
    EXPECT_NEAR(RigAt().z, scroll->touchStart.z - (3.f * 520.f - 480.f) / kPixelsPerUnit, 0.02f);
    EXPECT_LT(RigAt().z, -2.f);
    EXPECT_NEAR(RigAt().x, 0.f, 1e-4f);
    Fingers({});

    // A quick fling: the body keeps its velocity at the release and coasts, slowing.
    body->SetVelocity(Vec3{0.f});
    rig->transform().SetPosition(Vec3{0.f});
    Frame();
    Drag({400, 480}, {100, 480}, 4);
    const float speed = body->velocity().x;
    EXPECT_GT(speed, 1.f);
    const float x0 = RigAt().x;
    Fingers({});
    Fingers({});
    Fingers({});
    EXPECT_GT(RigAt().x, x0) << "gliding without a finger";
    EXPECT_LT(body->velocity().x, speed) << "the body's drag slows it";
    EXPECT_GT(body->velocity().x, 0.f);
}

TEST_F(ScrollManagerTest, APinchStopsAtZoomMaxAndEasesBackIntoTheBandWhenAFingerLifts) {
    Input::multiTouchEnabled = true;
    // Spreading two fingers by 40 px a frame asks for 40 units closer each frame.
    Vec2 a{220, 480}, b{320, 480};
    Fingers({{0, a}, {1, b}});
    for (int i = 0; i < 4; ++i) {
        a.x -= 20.f;
        b.x += 20.f;
        Fingers({{0, a}, {1, b}});
        EXPECT_TRUE(scroll->isZooming);
    }
    EXPECT_FLOAT_EQ(scroll->zoomTarget, scroll->zoomMax) << "the hard limit";
    EXPECT_FALSE(scroll->canScroll);
    EXPECT_EQ(RigAt(), Vec3{0.f}) << "a pinch does not pan";
    // One finger lifts (it is listed once more as it ends): the target falls back inside the
    // band and the view eases there.
    scroll->zoomSmoothSpeed = 8.f;
    Fingers({{0, a}});
    Fingers({{0, a}});
    EXPECT_FALSE(scroll->isZooming);
    EXPECT_FLOAT_EQ(scroll->zoomTarget, scroll->zoomMax + scroll->zoomLimitsSmoothSize);
    for (int i = 0; i < 600; ++i) Fingers({{0, a}});
    EXPECT_NEAR(camera->orthographicSize, 6.f, 1e-3f);
    EXPECT_EQ(RigAt(), Vec3{0.f}) << "the finger left from a pinch does not pan until all are lifted";
    EXPECT_FALSE(scroll->checkBeforeStart);
    Fingers({});
    Fingers({});
    EXPECT_TRUE(scroll->checkBeforeStart);

    // Pinching in stops at zoomMin and rests at zoomMin minus the margin.
    Fingers({{0, {100, 480}}, {1, {440, 480}}});
    Fingers({{0, {260, 480}}, {1, {280, 480}}});
    EXPECT_FLOAT_EQ(scroll->zoomTarget, scroll->zoomMin);
    Fingers({});
    Fingers({});
    EXPECT_FLOAT_EQ(scroll->zoomTarget, scroll->zoomMin - scroll->zoomLimitsSmoothSize);
}

TEST_F(ScrollManagerTest, AThirdFingerEndsThePinchForThatFrameAndDoesNotPan) {
    Input::multiTouchEnabled = true;
    Vec2 a{220, 480}, b{320, 480};
    Fingers({{0, a}, {1, b}});
    Fingers({{0, a - Vec2{30, 0}}, {1, b + Vec2{30, 0}}});
    EXPECT_TRUE(scroll->isZooming);
    EXPECT_FLOAT_EQ(scroll->zoomTarget, scroll->zoomMax) << "60 px of spread asks for far closer";
    for (int i = 1; i <= 20; ++i)  // three fingers sweep sideways together
        Fingers({{0, a - Vec2{30.f + 10.f * float(i), 0}},
                 {1, b + Vec2{30.f - 10.f * float(i), 0}},
                 {2, Vec2{270.f - 10.f * float(i), 300.f}}});
    EXPECT_FALSE(scroll->isZooming);
    EXPECT_FLOAT_EQ(scroll->zoomTarget, scroll->zoomMax + scroll->zoomLimitsSmoothSize) << "the band";
    EXPECT_FALSE(scroll->canScroll);
    EXPECT_EQ(RigAt(), Vec3{0.f});
}

TEST_F(ScrollManagerTest, WithMultiTouchOffOnlyOneFingerCountsSoTwoFingersPanInsteadOfPinching) {
    ASSERT_FALSE(Input::multiTouchEnabled);  // as the shipped game sets it
    const float before = scroll->zoomTarget;
    Vec2 a{270, 480}, b{370, 480};
    Fingers({{0, a}, {1, b}});
    for (int i = 1; i <= 8; ++i)
        Fingers({{0, a - Vec2{15.f * float(i), 0}}, {1, b + Vec2{15.f * float(i), 0}}});
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_FALSE(scroll->isZooming);
    EXPECT_FLOAT_EQ(scroll->zoomTarget, before);
    EXPECT_TRUE(scroll->canScroll) << "the first finger pans";
}

TEST_F(ScrollManagerTest, TheWheelZoomsAndTheBandAppliesFromTheNextFrame) {
    scroll->zoomTarget = 8.f;
    Fingers({}, 5.f);  // five notches away from the user: 0.5 closer
    EXPECT_FLOAT_EQ(scroll->zoomTarget, 7.5f);
    for (int i = 0; i < 30; ++i) Fingers({}, 5.f);
    EXPECT_LT(scroll->zoomTarget, 6.f) << "unclamped in the frame it is read";
    Fingers({});
    EXPECT_FLOAT_EQ(scroll->zoomTarget, 6.f);
}

TEST_F(ScrollManagerTest, StartLevelsSizeLastsUntilTheNextInputStep) {
    const float shown = scroll->actualZoom;
    scroll->StartLevel();
    EXPECT_FLOAT_EQ(camera->orthographicSize, scroll->zoomMin);
    EXPECT_FLOAT_EQ(scroll->actualZoom, shown);
    Frame();
    EXPECT_NEAR(camera->orthographicSize, shown, 0.05f);
}

TEST_F(ScrollManagerTest, TheSnapEndsExactlyOnTheTargetsXAndZAtItsOwnHeight) {
    rig->transform().SetPosition(Vec3{1.f, 2.f, 3.f});
    body->SetVelocity(Vec3{4.f, 0.f, 0.f});  // a glide left from a pan
    scroll->GoToSnap(Vec3{-5.25f, 40.f, 11.5f}, 0.5f);
    Frames(16);  // a quarter second in
    EXPECT_GT(RigAt().x, -5.25f);
    EXPECT_LT(RigAt().x, 1.f);
    Frames(40);
    EXPECT_EQ(RigAt().x, -5.25f);
    EXPECT_EQ(RigAt().z, 11.5f);
    EXPECT_FLOAT_EQ(RigAt().y, 2.f);
    Frames(20);
    EXPECT_EQ(RigAt().x, -5.25f) << "it stays there";
}

}  // namespace
