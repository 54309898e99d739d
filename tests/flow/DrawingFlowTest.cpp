// The two gestures played on the real first level with a finger: lassos, taps, paths the
// crowd walks, a path cut short by a wall, presses on the user interface, and the spacing of
// the path the robbers are given for fast, slow and in-between drags.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "flow/FlowFixture.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/WayToGroupBehaviour.h"
#include "game/drawing/DrawingSystem.h"

namespace flow {
namespace {

using engine::Vec2;
using engine::Vec3;
using game::FlockAgent;
using game::InteractionState;
using json = nlohmann::json;

constexpr int kFirstLevel = 0;

// Robbers standing close together and apart from the others.
struct Cluster {
    std::vector<FlockAgent*> members;
    Vec2 center{0.f};
    float within = 0.f;  // a radius around `center` that holds the members and nobody else
};

class DrawingFlow : public FlowTest {
protected:
    void StartSettled() {
        Start(kFirstLevel);
        if (HasFatalFailure()) return;
        Play({{{"waitUntil", "spawned"}}, {{"waitUntil", "settled"}, {"timeout", 30}}});
        ASSERT_GE(Alive().size(), 4u) << "the first level needs robbers to play with";
    }

    // The `count` robbers whose gap to the nearest other robber is widest (at least `gap`),
    // measured from their centre.
    std::optional<Cluster> FindCluster(size_t count, float gap = 0.25f) const {
        const auto alive = Alive();
        std::optional<Cluster> best;
        float bestGap = gap;
        std::vector<FlockAgent*> pick;
        std::function<void(size_t)> choose = [&](size_t from) {
            if (pick.size() == count) {
                Cluster c;
                c.members = pick;
                for (FlockAgent* m : pick) c.center += Ground(*m);
                c.center /= static_cast<float>(count);
                float reach = 0.f, next = 1e9f;
                for (FlockAgent* o : alive) {
                    const float d = glm::length(Ground(*o) - c.center);
                    if (std::find(pick.begin(), pick.end(), o) != pick.end())
                        reach = std::max(reach, d);
                    else
                        next = std::min(next, d);
                }
                if (next - reach > bestGap) {
                    bestGap = next - reach;
                    c.within = (reach + next) / 2.f;
                    best = c;
                }
                return;
            }
            for (size_t i = from; i < alive.size(); ++i) {
                pick.push_back(alive[i]);
                choose(i + 1);
                pick.pop_back();
            }
        };
        choose(0);
        return best;
    }

    void SelectCluster(const Cluster& c) {
        Play({{{"lassoRobbers", Point(c.center)}, {"within", c.within}}});
    }

    // The way from the robbers towards the middle of the level, where the floor is open.
    static Vec2 TowardsMiddle(Vec2 from) {
        const Vec2 d = -from;
        return glm::length(d) > 3.f ? d / glm::length(d) : Vec2{0.f, 1.f};
    }
};

std::set<FlockAgent*> AsSet(const std::vector<FlockAgent*>& v) {
    return {v.begin(), v.end()};
}

TEST_F(DrawingFlow, ALoopAroundThreeRobbersSelectsExactlyThoseThree) {
    StartSettled();
    if (HasFatalFailure()) return;
    const auto cluster = FindCluster(3);
    ASSERT_TRUE(cluster) << "no three robbers stand clear of the others";
    SelectCluster(*cluster);
    EXPECT_EQ(AsSet(Selected()), AsSet(cluster->members));
    EXPECT_EQ(Selected().size(), 3u);
    for (FlockAgent* a : Alive())
        EXPECT_EQ(a->selected, AsSet(cluster->members).count(a) == 1) << a->gameObject().name();
    EXPECT_EQ(drawing().currentState, InteractionState::ChoosingAction);
}

TEST_F(DrawingFlow, ATapSelectsTheRobberUnderIt) {
    StartSettled();
    if (HasFatalFailure()) return;
    // A robber with nobody else within reach of a tap on it.
    FlockAgent* robber = nullptr;
    for (FlockAgent* a : Alive()) {
        bool clear = true;
        for (FlockAgent* o : Alive())
            clear = clear && (o == a || glm::length(Ground(*o) - Ground(*a)) > 0.6f);
        if (clear) robber = a;
    }
    ASSERT_TRUE(robber) << "every robber stands within a tap of another";
    Play({{{"tap", Point(Ground(*robber))}}});
    EXPECT_EQ(Selected(), (std::vector<FlockAgent*>{robber}));
    EXPECT_TRUE(robber->selected);
}

TEST_F(DrawingFlow, APressNearASelectedRobberDrawsThePathTheyWalkAsAGroup) {
    StartSettled();
    if (HasFatalFailure()) return;
    const auto cluster = FindCluster(3);
    ASSERT_TRUE(cluster);
    SelectCluster(*cluster);
    ASSERT_EQ(Selected().size(), 3u);

    // Press 1.2 units from the first selected robber (within reach of 1.5), drag 4 units on:
    // short of the closed door that stands 6 to 7 units ahead of the spawned crowd.
    const Vec2 dir = TowardsMiddle(cluster->center);
    const Vec2 press = Ground(*cluster->members[0]) + dir * 1.2f;
    const Vec2 end = press + dir * 4.f;
    const size_t groupsBefore = groups().crowdGroups.size();
    Play({{{"drag", {Point(press), Point(press + dir * 2.f), Point(end)}}}});
    ASSERT_EQ(groups().crowdGroups.size(), groupsBefore + 1);
    const int g = static_cast<int>(groupsBefore);
    const game::CrowdGroup& group = groups().crowdGroups.back();
    EXPECT_LT(glm::length(Vec2{group.center.x, group.center.z} - end), 0.45f);
    EXPECT_EQ(drawing().currentState, InteractionState::ChoosingAction);

    Play({{{"wait", 1}}, {{"waitUntil", "settled"}, {"timeout", 30}}});
    for (FlockAgent* a : cluster->members) {
        EXPECT_EQ(a->groupIndex, g) << a->gameObject().name();
        const Vec3 p = a->transform().position();
        EXPECT_LT(glm::length(Vec2{p.x, p.z} - Vec2{group.center.x, group.center.z}), 1.5f)
            << a->gameObject().name() << " did not gather at the end of the path";
    }
    // The others stayed where they were.
    for (FlockAgent* a : Alive()) {
        if (!AsSet(cluster->members).count(a)) {
            EXPECT_NE(a->groupIndex, g) << a->gameObject().name();
        }
    }
}

TEST_F(DrawingFlow, DraggingOntoAWallEndsThePathAtTheWall) {
    StartSettled();
    if (HasFatalFailure()) return;
    const auto cluster = FindCluster(3);
    ASSERT_TRUE(cluster);
    SelectCluster(*cluster);

    // The nearest wall from the robbers, found the way the path rays meet it.
    const int floorLayer = drawing().drivingLayerID;
    const engine::LayerMask obstacles{drawing().drivingLayer.bits & ~(1u << floorLayer)};
    const Vec2 from = Ground(*cluster->members[0]);
    float wallDistance = 1e9f;
    Vec2 wallDir{0.f};
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * engine::math::kPi / 4.f;
        const Vec3 d{std::cos(a), 0.f, std::sin(a)};
        engine::RaycastHit hit;
        // Only walls whose far side the finger can reach on screen (the view is narrower than
        // the room across).
        const auto onScreen = [&](float dist) {
            const Vec2 p = from + Vec2{d.x, d.z} * dist;
            const auto s = world_->ToScreen(Vec3{p.x, 0.f, p.y});
            const Vec2 size = world_->ScreenSize();
            return s && s->x >= 0.f && s->y >= 0.f && s->x < size.x && s->y < size.y;
        };
        if (engine::Physics::Raycast(Vec3{from.x, 0.5f, from.y}, d, hit, 30.f, obstacles) &&
            hit.distance < wallDistance && onScreen(hit.distance + 1.5f)) {
            wallDistance = hit.distance;
            wallDir = {d.x, d.z};
        }
    }
    ASSERT_LT(wallDistance, 30.f) << "no wall around the robbers";

    // Drag from the robber to well beyond the wall; the path must stop before it.
    const Vec2 beyond = from + wallDir * (wallDistance + 1.5f);
    const size_t groupsBefore = groups().crowdGroups.size();
    json steps = {{{"drag", {Point(beyond)}}, {"fromRobber", Point(from)}, {"speed", 4}}};
    std::string error;
    auto script = app::SolveScript::Parse({{"steps", steps}}, "wall drag", error);
    ASSERT_TRUE(script) << error;
    app::SolveRunner runner(std::move(*script), *world_);
    bool endedWhileHeld = false;
    while (!runner.done() && !runner.failed()) {
        const auto cmd = runner.NextFrame();
        if (!cmd) break;
        engine::Input::PushPointer(cmd->position, cmd->down);
        session_->Frame(1.f / 60.f);
        if (cmd->down && groups().crowdGroups.size() == groupsBefore + 1) endedWhileHeld = true;
    }
    ASSERT_FALSE(runner.failed()) << runner.error();
    EXPECT_TRUE(endedWhileHeld) << "the path did not end while the finger was still down";
    ASSERT_EQ(groups().crowdGroups.size(), groupsBefore + 1) << "lifting the finger made another group";
    const Vec3 c = groups().crowdGroups.back().center;
    EXPECT_LT(glm::dot(Vec2{c.x, c.z} - from, wallDir), wallDistance);
    EXPECT_GT(glm::dot(Vec2{c.x, c.z} - from, wallDir), 0.f);
    EXPECT_EQ(drawing().currentState, InteractionState::ChoosingAction);
}

TEST_F(DrawingFlow, APressOnAButtonStartsNeitherGesture) {
    StartSettled();
    if (HasFatalFailure()) return;
    // A button across the bottom of the screen, over the floor of the level.
    engine::Scene& scene = session_->scene();
    scene.GetSystem<engine::EventSystem>();
    engine::GameObject& canvasGo = scene.CreateGameObject("TestCanvas");
    canvasGo.AddComponent<engine::Canvas>()->sortingOrder = 100;
    engine::GameObject& buttonGo = scene.CreateGameObject("TestButton", &canvasGo);
    auto* rect = buttonGo.AddComponent<engine::RectTransform>();
    rect->anchorMin = {0.f, 0.f};
    rect->anchorMax = {1.f, 0.f};
    rect->pivot = {0.5f, 0.f};
    rect->sizeDelta = {0.f, 500.f};
    buttonGo.AddComponent<engine::Image>();
    int clicks = 0;
    buttonGo.AddComponent<engine::Button>()->AddListener([&] { ++clicks; });
    Frames(1);
    const json onButton = {0.5, 0.05};

    // Lasso mode.
    Play({{{"tapScreen", onButton}}});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(drawing().currentState, InteractionState::Selection);
    EXPECT_FALSE(drawing().downed);
    EXPECT_TRUE(drawing().selectionPoints.empty());

    // With robbers selected, next to one of them on the floor... and on the button.
    const auto cluster = FindCluster(1);
    ASSERT_TRUE(cluster);
    SelectCluster(*cluster);
    ASSERT_EQ(drawing().currentState, InteractionState::ChoosingAction);
    const size_t groupsBefore = groups().crowdGroups.size();
    Play({{{"tapScreen", onButton}}});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(drawing().currentState, InteractionState::ChoosingAction);
    EXPECT_EQ(Selected(), cluster->members);
    EXPECT_EQ(groups().crowdGroups.size(), groupsBefore);
}

// Drags straight on at a pointer speed that records a raw point every `spacing` units, and
// returns the path the robbers were given.
class PathSpacing : public DrawingFlow {
protected:
    std::vector<Vec3> DragAt(float spacing, float length) {
        const auto cluster = FindCluster(1);
        EXPECT_TRUE(cluster);
        if (!cluster) return {};
        SelectCluster(*cluster);
        const Vec2 from = Ground(*cluster->members[0]);
        const Vec2 dir = TowardsMiddle(from);
        const size_t before = groups().crowdGroups.size();
        // 60 frames a second: `spacing` units a frame. Pressing on the robber starts the path;
        // its first point is recorded one frame later.
        Play({{{"drag", {Point(from + dir * length)}},
               {"fromRobber", Point(from)},
               {"speed", spacing * 60.f}}});
        EXPECT_EQ(groups().crowdGroups.size(), before + 1);
        return groups().crowdGroups.size() > before ? groups().crowdGroups.back().waypoints
                                                    : std::vector<Vec3>{};
    }
};

std::vector<float> Steps(const std::vector<Vec3>& path) {
    std::vector<float> out;
    for (size_t i = 1; i < path.size(); ++i) out.push_back(glm::length(path[i] - path[i - 1]));
    return out;
}

TEST_F(PathSpacing, FastDragsComeOutInTenthSteps) {
    StartSettled();
    if (HasFatalFailure()) return;
    const auto path = DragAt(0.5f, 4.f);
    ASSERT_GT(path.size(), 25u);
    for (float s : Steps(path)) EXPECT_NEAR(s, 0.1f, 2e-3f);
    for (const Vec3& p : path) EXPECT_EQ(p.y, 0.f);
}

TEST_F(PathSpacing, SlowDragsKeepTheirRawPoints) {
    StartSettled();
    if (HasFatalFailure()) return;
    const auto path = DragAt(0.15f, 3.f);
    ASSERT_GT(path.size(), 15u);
    for (float s : Steps(path)) EXPECT_NEAR(s, 0.15f, 0.01f);
}

TEST_F(PathSpacing, InBetweenDragsFallBackToRawPointsNowAndThen) {
    StartSettled();
    if (HasFatalFailure()) return;
    const auto path = DragAt(0.37f, 4.f);
    const auto steps = Steps(path);
    ASSERT_GT(steps.size(), 20u);
    // Runs of tenths, broken by the jump to the next raw point (0.31 after 0.8 on a line that
    // starts on a raw point).
    int tenths = 0, jumps = 0;
    for (float s : steps) {
        if (std::fabs(s - 0.1f) < 0.01f) ++tenths;
        if (s > 0.15f && s < 0.37f) ++jumps;
    }
    EXPECT_GT(jumps, 0);
    EXPECT_EQ(tenths + jumps, static_cast<int>(steps.size()));
}

TEST_F(PathSpacing, AOnePointPathMakesAGroupAtThatPoint) {
    StartSettled();
    if (HasFatalFailure()) return;
    const auto cluster = FindCluster(1);
    ASSERT_TRUE(cluster);
    SelectCluster(*cluster);
    // Press next to the robber and hold still for a frame: one raw point, then the release.
    const Vec2 at = Ground(*cluster->members[0]) + Vec2{0.6f, 0.f};
    const size_t before = groups().crowdGroups.size();
    Play({{{"drag", {Point(at), Point(at)}}}});
    ASSERT_EQ(groups().crowdGroups.size(), before + 1);
    const game::CrowdGroup& g = groups().crowdGroups.back();
    ASSERT_EQ(g.waypoints.size(), 1u);
    EXPECT_EQ(g.center, g.waypoints[0]);
    EXPECT_LT(glm::length(Vec2{g.center.x, g.center.z} - at), 0.05f);
}

}  // namespace
}  // namespace flow
