// The drawing control in a small headless level: a camera looking straight down, a floor, a
// wall, robbers with their reference points, the real stroke templates, and the pointer fed
// frame by frame through engine::Input as a finger would.
#include <gtest/gtest.h>
#include <memory>
#include "EngineTest.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/WayToGroupBehaviour.h"
#include "game/drawing/DrawingSystem.h"

namespace {

using engine::GameObject;
using engine::HapticPulse;
using engine::Input;
using engine::Vec2;
using engine::Vec3;
using game::DrawingSystem;
using game::FlockAgent;
using game::InteractionState;

constexpr int kGround = 8;
constexpr int kWalls = 9;

class DrawingSystemTest : public EngineTest {
protected:
    void SetUp() override {
        engine::Assets::Get().SetRoot(std::string(LL_SOURCE_DIR) + "/assets");
        Input::SetScriptedOnly(true);
        engine::Haptics::enabled = true;
        scene_ = std::make_unique<engine::Scene>();
        scene_->GetSystem<engine::InputSystem>();
        scene_->GetSystem<engine::PhysicsWorld>();

        GameObject& cam = scene_->CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 20, 0});
        cam.transform().SetEulerAngles({90, 0, 0});
        camera_ = cam.AddComponent<engine::Camera>();

        AddBox("Floor", kGround, {0, -0.5f, 0}, {40, 1, 40});
        // A wall standing on the floor at x = 5: a path dragged onto it ends there.
        AddBox("Wall", kWalls, {5.5f, 1, 0}, {1, 2, 40});

        crowd_ = std::make_unique<game::CrowdRuntimeReference>();
        groups_ = std::make_unique<game::WayToGroupBehaviour>();

        GameObject& d = scene_->CreateGameObject("DrawingSystem");
        d.SetActive(false);
        drawing_ = d.AddComponent<DrawingSystem>();
        drawing_->crowdReference = crowd_.get();
        drawing_->groupingBehaviour = groups_.get();
        drawing_->selectionTrailRendererPrefab = Template("selection_stroke");
        drawing_->drivingTrailRendererPrefab = Template("path_stroke");
        drawing_->selectingLayer = engine::LayerMask::Of(kGround);
        drawing_->drivingLayer = engine::LayerMask::Of(kGround) | engine::LayerMask::Of(kWalls);
        drawing_->drivingLayerID = kGround;
        d.SetActive(true);
    }
    void TearDown() override { scene_.reset(); }

    static engine::TemplateRef Template(const std::string& name) {
        engine::TemplateRef t;
        t.name = name;
        t.prototype = engine::Assets::Get().Template(name);
        EXPECT_TRUE(t.prototype) << name;
        return t;
    }

    void AddBox(const std::string& name, int layer, Vec3 center, Vec3 size) {
        GameObject& g = scene_->CreateGameObject(name);
        g.SetLayer(layer);
        g.transform().SetPosition(center);
        g.AddComponent<engine::BoxCollider>()->size = size;
    }

    // A robber standing at (x, z); its reference point is placed by the robber itself.
    FlockAgent* AddRobber(float x, float z) {
        GameObject& g = scene_->CreateGameObject("Robber" + std::to_string(crowd_->agents.size()));
        g.SetActive(false);
        g.transform().SetPosition({x, 0, z});
        GameObject& ref = scene_->CreateGameObject("Ref", &g);
        auto* a = g.AddComponent<FlockAgent>();
        a->refPoint = &ref;
        a->backgroundLayer = engine::LayerMask::Of(kGround);
        a->crowdRuntimeReference = crowd_.get();
        g.SetActive(true);
        crowd_->agents.emplace_back(a);
        crowd_->aliveAgents.emplace_back(a);
        return a;
    }

    Vec2 Screen(float x, float z) const {
        const Vec3 s = camera_->WorldToScreenPoint({x, 0, z});
        return {s.x, s.y};
    }
    void Frame() { scene_->Step(1.f / 60.f); }
    // One frame with the finger at (x, z) on the floor; `down` false lifts it there.
    void Finger(float x, float z, bool down = true) {
        Input::PushPointer(Screen(x, z), down);
        Frame();
    }
    void Tap(float x, float z) {
        Finger(x, z);
        Finger(x, z, false);
    }
    // Press at the first point, one frame per point, release at the last.
    void Stroke(const std::vector<Vec2>& points) {
        for (const Vec2& p : points) Finger(p.x, p.y);
        Finger(points.back().x, points.back().y, false);
    }
    // A loop of `radius` around (x, z), starting and ending on its -z side.
    void Loop(float x, float z, float radius, int sides = 48) {
        std::vector<Vec2> pts;
        for (int i = 0; i <= sides; ++i) {
            const float a =
                -engine::math::kPi / 2 + 2 * engine::math::kPi * static_cast<float>(i % sides) / sides;
            pts.push_back({x + radius * std::cos(a), z + radius * std::sin(a)});
        }
        Stroke(pts);
    }
    std::vector<FlockAgent*> Selected() const {
        std::vector<FlockAgent*> out;
        for (auto& r : crowd_->selectedAgents) out.push_back(r.get());
        return out;
    }
    int Pulses(HapticPulse p) const {
        int n = 0;
        for (HapticPulse q : engine::Haptics::Recorded()) n += q == p;
        return n;
    }

    std::unique_ptr<engine::Scene> scene_;
    engine::Camera* camera_ = nullptr;
    std::unique_ptr<game::CrowdRuntimeReference> crowd_;
    std::unique_ptr<game::WayToGroupBehaviour> groups_;
    DrawingSystem* drawing_ = nullptr;
};

TEST_F(DrawingSystemTest, CreationBuildsBothStrokePoolsAndStartsInLassoMode) {
    EXPECT_EQ(drawing_->currentState, InteractionState::Selection);
    ASSERT_EQ(drawing_->selectionTrailRenderers.size(), 100u);
    ASSERT_EQ(drawing_->drivingTrailRenderers.size(), 100u);
    EXPECT_EQ(drawing_->gameObject().childCount(), 200);
    for (auto& s : drawing_->selectionTrailRenderers) {
        EXPECT_FALSE(s->emitting);
        EXPECT_TRUE(s->gameObject().activeSelf());
    }
    for (auto& s : drawing_->drivingTrailRenderers) {
        EXPECT_FALSE(s->emitting);
        EXPECT_FALSE(s->gameObject().activeSelf());
    }
}

TEST_F(DrawingSystemTest, ALoopSelectsTheRobbersInsideAndTheReleaseSelectsTheOneUnderIt) {
    FlockAgent* a = AddRobber(-1, 0);
    FlockAgent* b = AddRobber(1, 0);
    FlockAgent* c = AddRobber(0, 1);
    FlockAgent* outside = AddRobber(0, -5);
    FlockAgent* far = AddRobber(4, 4);
    Frame();
    Loop(0, 0, 2.5f);
    EXPECT_EQ(Selected(), (std::vector<FlockAgent*>{a, b, c}));
    EXPECT_TRUE(a->selected && b->selected && c->selected);
    EXPECT_FALSE(outside->selected || far->selected);
    EXPECT_EQ(drawing_->currentState, InteractionState::ChoosingAction);
    EXPECT_EQ(Pulses(HapticPulse::Heavy), 1);

    // A new loop around the same three, released on a fourth: it is selected too.
    Tap(9, 9);  // a press away from the selection starts a lasso; it selects nobody...
    EXPECT_TRUE(Selected().empty());
    Frame();
    std::vector<Vec2> pts;
    for (int i = 0; i <= 48; ++i) {
        const float ang = 2 * engine::math::kPi * static_cast<float>(i) / 48;
        pts.push_back({2.5f * std::cos(ang), 2.5f * std::sin(ang)});
    }
    pts.push_back({4, 4});  // ...then drags out to the far robber and lets go on it
    Stroke(pts);
    const auto sel = Selected();
    EXPECT_EQ(sel.size(), 4u);
    EXPECT_TRUE(far->selected);
}

TEST_F(DrawingSystemTest, ARobberInsideTheLoopAndUnderTheReleaseIsListedOnce) {
    FlockAgent* a = AddRobber(0, -2.2f);  // right where the loop starts and ends
    Frame();
    Loop(0, 0, 2.5f);
    EXPECT_EQ(Selected(), (std::vector<FlockAgent*>{a}));
}

TEST_F(DrawingSystemTest, ATapSelectsOnlyTheRobbersWithinHalfAUnit) {
    FlockAgent* under = AddRobber(0, 0);
    FlockAgent* near = AddRobber(0.45f, 0);
    FlockAgent* notNear = AddRobber(0, 0.55f);
    Frame();
    Tap(0, 0);
    EXPECT_EQ(Selected(), (std::vector<FlockAgent*>{under, near}));
    EXPECT_FALSE(notNear->selected);
    EXPECT_EQ(drawing_->currentState, InteractionState::ChoosingAction);
}

TEST_F(DrawingSystemTest, ATapReadsWhereTheRobberStandsOnThatVeryFrame) {
    // Moved between two frames: its reference point object still holds the last frame's place
    // when the drawing control, which runs before the robber's own Update, tests the release.
    FlockAgent* a = AddRobber(0, 0);
    Frame();
    Finger(4, 2);
    a->transform().SetPosition({4.f, 0.f, 2.f});
    Finger(4, 2, false);
    EXPECT_TRUE(a->selected);
}

TEST_F(DrawingSystemTest, ALoopAroundNobodyUnselectsAndStaysInLassoMode) {
    FlockAgent* a = AddRobber(0, 0);
    Frame();
    Tap(0, 0);
    ASSERT_TRUE(a->selected);
    engine::Haptics::ClearRecorded();
    Tap(3, 3);  // ChoosingAction: far from the selection, so a new lasso (selecting nobody)
    EXPECT_FALSE(a->selected);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(drawing_->currentState, InteractionState::Selection);
    Loop(-3, -3, 1.f);
    EXPECT_EQ(drawing_->currentState, InteractionState::Selection);
    EXPECT_EQ(Pulses(HapticPulse::Heavy), 0);
}

TEST_F(DrawingSystemTest, APressNearASelectedRobberStartsAPathAndFartherStartsALasso) {
    FlockAgent* a = AddRobber(0, 0);
    Frame();
    Tap(0, 0);
    ASSERT_EQ(drawing_->currentState, InteractionState::ChoosingAction);

    // 1.6 units away: a new lasso; the old selection stays until that lasso is released.
    Finger(1.6f, 0);
    EXPECT_EQ(drawing_->currentState, InteractionState::Selection);
    EXPECT_TRUE(a->selected);
    Finger(1.7f, 0.2f);
    EXPECT_TRUE(a->selected);
    Finger(1.7f, 0.2f, false);
    EXPECT_FALSE(a->selected);

    Tap(0, 0);
    ASSERT_TRUE(a->selected);
    // 1.4 units away: a path.
    Finger(0, 1.4f);
    EXPECT_EQ(drawing_->currentState, InteractionState::Driving);
    EXPECT_TRUE(drawing_->isDriving);
    EXPECT_TRUE(a->selected);
}

TEST_F(DrawingSystemTest, APathBecomesANewGroupOfTheSelectedRobbers) {
    FlockAgent* a = AddRobber(0, 0);
    FlockAgent* b = AddRobber(0.3f, 0);
    Frame();
    Loop(0, 0, 1.5f);
    ASSERT_EQ(Selected().size(), 2u);
    engine::Haptics::ClearRecorded();

    // Press on the robbers (the first point comes a frame later), drag fast along +z: half a
    // unit a frame.
    std::vector<Vec2> path;
    for (int i = 0; i <= 8; ++i) path.push_back({0, 0.5f * static_cast<float>(i)});
    Stroke(path);
    EXPECT_EQ(drawing_->currentState, InteractionState::ChoosingAction);
    EXPECT_FALSE(drawing_->isDriving);
    ASSERT_EQ(groups_->crowdGroups.size(), 1u);
    const game::CrowdGroup& g = groups_->crowdGroups[0];
    EXPECT_EQ(g.radius, 0.5f);
    ASSERT_EQ(g.agentsInside.size(), 2u);
    EXPECT_EQ(g.agentsInside[0].get(), a);
    EXPECT_EQ(g.agentsInside[1].get(), b);
    // The resampled path: 0.1 apart from the first recorded point, ending short of the last.
    ASSERT_GT(g.waypoints.size(), 25u);
    EXPECT_NEAR(g.waypoints.front().z, 0.5f, 0.02f);  // the ray's one-pixel shift moves it a little
    for (size_t i = 1; i < g.waypoints.size(); ++i)
        EXPECT_NEAR(glm::length(g.waypoints[i] - g.waypoints[i - 1]), 0.1f, 2e-3f) << i;
    for (const Vec3& w : g.waypoints) EXPECT_EQ(w.y, 0.f);
    EXPECT_EQ(g.center, g.waypoints.back());
    EXPECT_NEAR(g.center.z, 4.f, 0.35f);
    EXPECT_EQ(drawing_->drivingPoints, g.waypoints);
    // One heavy pulse at the start; a medium one each time the finger is more than a unit
    // from where the last was given: two to four over these four units.
    EXPECT_EQ(Pulses(HapticPulse::Heavy), 1);
    EXPECT_GE(Pulses(HapticPulse::Medium), 2);
    EXPECT_LE(Pulses(HapticPulse::Medium), 4);
    // The robbers join one a hundredth of a second apart, after leaving their old group.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(a->groupIndex, 0);
    EXPECT_EQ(b->groupIndex, 0);
    // The stroke stays until the next press of either gesture.
    ASSERT_TRUE(drawing_->lastDrivingTrail);
    EXPECT_TRUE(drawing_->lastDrivingTrail->gameObject().activeSelf());
    EXPECT_EQ(drawing_->currentDrivingTrailIndex, 1);

    // Another path from the same robbers right after.
    Finger(0, 0.5f);
    EXPECT_EQ(drawing_->currentState, InteractionState::Driving);
    EXPECT_FALSE(drawing_->drivingTrailRenderers[0]->gameObject().activeSelf());
}

TEST_F(DrawingSystemTest, DraggingOntoAWallEndsThePathAtItsEdge) {
    AddRobber(0, 0);
    Frame();
    Tap(0, 0);
    std::vector<Vec2> path;
    for (int i = 0; i <= 40; ++i)
        path.push_back({0.2f * static_cast<float>(i), 0});  // to x = 8, across the wall
    for (size_t i = 0; i < path.size(); ++i) {
        Finger(path[i].x, path[i].y);
        if (path[i].x > 5.2f) {  // the finger is over the wall
            EXPECT_EQ(drawing_->currentState, InteractionState::ChoosingAction) << path[i].x;
            EXPECT_FALSE(drawing_->isDriving);
        }
    }
    ASSERT_EQ(groups_->crowdGroups.size(), 1u);
    const Vec3 end = groups_->crowdGroups[0].center;
    EXPECT_LT(end.x, 5.f);
    EXPECT_GT(end.x, 4.3f);
    // Lifting the finger later changes nothing.
    Finger(8, 0, false);
    EXPECT_EQ(groups_->crowdGroups.size(), 1u);
    EXPECT_EQ(drawing_->currentState, InteractionState::ChoosingAction);
    EXPECT_FALSE(drawing_->downed);
}

TEST_F(DrawingSystemTest, APathOverNothingEndsAsLeavingTheFloorDoes) {
    AddRobber(0, 0);
    Frame();
    Tap(0, 0);
    Finger(0, 0.5f);
    Finger(0, 2);
    Finger(0, 4);
    // Beyond the floor's far edge (z = 20) the ray meets nothing at all.
    Input::PushPointer(Screen(0, 4) + Vec2{0, 2000}, true);
    Frame();
    EXPECT_EQ(drawing_->currentState, InteractionState::ChoosingAction);
    ASSERT_EQ(groups_->crowdGroups.size(), 1u);
    EXPECT_NEAR(groups_->crowdGroups[0].center.z, 3.7f, 0.35f);
}

TEST_F(DrawingSystemTest, ADriveWithoutAnyPointMakesNoGroup) {
    FlockAgent* a = AddRobber(0, 0);
    Frame();
    Tap(0, 0);
    // From ChoosingAction the press only starts the drive; lifting on the next frame records nothing.
    Finger(0, 0.3f);
    ASSERT_EQ(drawing_->currentState, InteractionState::Driving);
    Finger(0, 0.3f, false);
    EXPECT_TRUE(groups_->crowdGroups.empty());
    EXPECT_EQ(drawing_->currentState, InteractionState::ChoosingAction);
    EXPECT_FALSE(drawing_->isDriving);
    EXPECT_TRUE(a->selected);
    // The next press near the robber starts a path again.
    Finger(0, 0.3f);
    EXPECT_EQ(drawing_->currentState, InteractionState::Driving);
}

TEST_F(DrawingSystemTest, MissedPressesAreNotFollowed) {
    FlockAgent* a = AddRobber(0, 0);
    Frame();
    const Vec2 offFloor = Screen(0, 19) + Vec2{0, 2000};  // above the floor's far end: no hit
    // Lasso mode: nothing is drawn, nothing confirmed.
    Input::PushPointer(offFloor, true);
    Frame();
    EXPECT_FALSE(drawing_->downed);
    Input::PushPointer(offFloor, false);
    Frame();
    EXPECT_TRUE(drawing_->selectionPoints.empty());

    // A lasso whose last held frame is off the floor has no release point: its tap pass
    // selects nobody (not whoever stands at the world origin).
    Finger(3, 3);
    Finger(3, 4);
    Input::PushPointer(offFloor, true);
    Frame();
    Input::PushPointer(offFloor, false);
    Frame();
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(drawing_->currentState, InteractionState::Selection);

    Tap(0, 0);
    ASSERT_EQ(drawing_->currentState, InteractionState::ChoosingAction);
    // ChoosingAction: the missed press turns into a lasso that is not followed; the selection stays.
    Input::PushPointer(offFloor, true);
    Frame();
    EXPECT_EQ(drawing_->currentState, InteractionState::Selection);
    EXPECT_FALSE(drawing_->downed);
    Input::PushPointer(offFloor, false);
    Frame();
    EXPECT_TRUE(a->selected);
    EXPECT_EQ(Selected(), (std::vector<FlockAgent*>{a}));
}

TEST_F(DrawingSystemTest, RobbersOutOfPlayAreNeverSelected) {
    FlockAgent* dead = AddRobber(0, 0);
    FlockAgent* alive = AddRobber(0.3f, 0);
    FlockAgent* leaving = AddRobber(-0.3f, 0);
    Frame();
    dead->alive = false;
    leaving->GoToSafeDoor();
    Loop(0, 0, 1.5f);
    EXPECT_EQ(Selected(), (std::vector<FlockAgent*>{alive}));
}

TEST_F(DrawingSystemTest, APressNearASelectedRobberOutOfPlayStartsALassoNotAPath) {
    // Each robber is selected, then leaves play still flagged as selected; a press right on it
    // must not start a path for it.
    struct Case {
        const char* what;
        void (*leave)(FlockAgent&);
    };
    const Case cases[] = {
        {"invincible at the door", [](FlockAgent& a) { a.GoToSafeDoor(); }},
        {"dead", [](FlockAgent& a) { a.alive = false; }},
        {"pooled",
         [](FlockAgent& a) {
             a.alive = false;
             a.gameObject().SetActive(false);
         }},
    };
    float x = -6.f;
    for (const Case& c : cases) {
        FlockAgent* a = AddRobber(x, 0);
        Frame();
        Tap(x, 0);
        ASSERT_EQ(drawing_->currentState, InteractionState::ChoosingAction) << c.what;
        ASSERT_TRUE(a->selected) << c.what;
        c.leave(*a);
        Finger(x, 0.3f);
        EXPECT_EQ(drawing_->currentState, InteractionState::Selection) << c.what;
        EXPECT_FALSE(drawing_->isDriving) << c.what;
        Finger(x, 0.3f, false);
        EXPECT_TRUE(crowd_->selectedAgents.empty()) << c.what;
        x += 4.f;
    }
}

TEST_F(DrawingSystemTest, TheLastLassoFadesOutOverASecond) {
    AddRobber(0, 0);
    Frame();
    Loop(0, 0, 1.5f);
    engine::TrailRenderer* stroke = drawing_->lastSelectionTrail.get();
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke, drawing_->selectionTrailRenderers[0].get());
    EXPECT_EQ(drawing_->currentSelectionTrailIndex, 1);
    EXPECT_TRUE(stroke->emitting);  // not stopped at the release: it stays and fades
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_GT(stroke->startColor.a, 0.f);
    EXPECT_LT(stroke->startColor.a, 1.f);
    for (int i = 0; i < 32; ++i) Frame();
    EXPECT_EQ(stroke->startColor.a, 0.f);
    EXPECT_EQ(stroke->endColor.a, 0.f);
    // The next press erases it and makes it opaque white again.
    Finger(3, 3);
    EXPECT_FALSE(stroke->emitting);
    EXPECT_EQ(stroke->startColor, engine::Color::White());
}

TEST_F(DrawingSystemTest, StrokesAreReusedRoundRobin) {
    for (int i = 0; i < 101; ++i) Tap(3, 3);
    EXPECT_EQ(drawing_->currentSelectionTrailIndex, 1);
    EXPECT_EQ(drawing_->gameObject().childCount(), 200);
}

TEST_F(DrawingSystemTest, ClearErasesEverythingAndTheNextPressStartsALasso) {
    FlockAgent* a = AddRobber(0, 0);
    Frame();
    Tap(0, 0);
    Finger(0, 0.3f);
    Finger(0, 1.f);
    Finger(0, 2.f, false);
    ASSERT_EQ(drawing_->currentState, InteractionState::ChoosingAction);
    drawing_->Clear();
    EXPECT_EQ(drawing_->currentState, InteractionState::Selection);
    EXPECT_TRUE(crowd_->selectedAgents.empty());
    EXPECT_TRUE(a->selected);  // emptied without Unselected
    EXPECT_TRUE(drawing_->drivingPoints.empty());
    EXPECT_EQ(drawing_->currentDrivingTrailIndex, 0);
    EXPECT_EQ(drawing_->currentSelectionTrailIndex, 0);
    for (auto& s : drawing_->drivingTrailRenderers) EXPECT_FALSE(s->gameObject().activeSelf());
    for (auto& s : drawing_->selectionTrailRenderers) EXPECT_FALSE(s->emitting);
    // Right next to the still-flagged robber, the press is a lasso.
    Finger(0, 0.3f);
    EXPECT_EQ(drawing_->currentState, InteractionState::Selection);
    EXPECT_TRUE(drawing_->downed);
}

TEST_F(DrawingSystemTest, PressesOnTheUserInterfaceStartNoGesture) {
    // A button along the bottom of the screen, over the floor.
    scene_->GetSystem<engine::EventSystem>();
    GameObject& canvas = scene_->CreateGameObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    GameObject& button = scene_->CreateGameObject("Button", &canvas);
    auto* rect = button.AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 0.f};
    rect->pivot = {0.5f, 0.f};
    rect->sizeDelta = {600.f, 300.f};
    button.AddComponent<engine::Image>();
    const Vec2 onButton{540.f, 100.f};
    ASSERT_TRUE(rect->Contains(onButton));

    FlockAgent* a = AddRobber(0, 0);
    Frame();
    auto pressOnButton = [&] {
        Input::PushPointer(onButton, true);
        Frame();
        Input::PushPointer(onButton + Vec2{0, 30}, true);
        Frame();
        Input::PushPointer(onButton + Vec2{0, 30}, false);
        Frame();
    };
    pressOnButton();  // lasso mode
    EXPECT_EQ(drawing_->currentState, InteractionState::Selection);
    EXPECT_FALSE(drawing_->downed);
    EXPECT_TRUE(drawing_->selectionPoints.empty());

    Tap(0, 0);
    ASSERT_EQ(drawing_->currentState, InteractionState::ChoosingAction);
    pressOnButton();
    EXPECT_EQ(drawing_->currentState, InteractionState::ChoosingAction);
    EXPECT_TRUE(a->selected);

    drawing_->currentState = InteractionState::Driving;  // path mode: a press anywhere would start a path
    pressOnButton();
    EXPECT_FALSE(drawing_->isDriving);
    EXPECT_TRUE(groups_->crowdGroups.empty());
}

TEST_F(DrawingSystemTest, AnUnknownStateFallsBackToNone) {
    drawing_->currentState = static_cast<InteractionState>(7);
    Frame();
    EXPECT_EQ(drawing_->currentState, InteractionState::None);
    Tap(0, 0);
    EXPECT_EQ(drawing_->currentState, InteractionState::None);
}

TEST_F(DrawingSystemTest, SamplePointsReplacesTheListWithTheResampledPath) {
    std::vector<Vec3> points = {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}};
    drawing_->SamplePoints(points);
    ASSERT_GE(points.size(), 7u);
    EXPECT_EQ(points.front(), (Vec3{0, 0, 0}));
    EXPECT_LT(points.back().x, 1.f);
    EXPECT_EQ(drawing_->sampledPoints, points);
    std::vector<Vec3> one = {{2, 0, 3}};
    drawing_->SamplePoints(one);
    EXPECT_EQ(one, (std::vector<Vec3>{{2, 0, 3}}));
}

}  // namespace
