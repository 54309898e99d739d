// Cops from the authored template in small levels: robbers walk into a cone and are caught,
// and another cop, alerted, walks to the catch point over the navigation mesh.
#include <gtest/gtest.h>
#include <vector>

#include <map>
#include "GuardsFixture.h"
#include "engine/assets/Assets.h"
#include "engine/assets/SceneDump.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/guards/Car.h"
#include "game/guards/Cop.h"
#include "game/guards/FieldOfViewDistBase.h"
#include "game/guards/TrafficSystem.h"

namespace {

using engine::GameObject;
using engine::json;
using engine::Vec3;
using game::Cop;
using game::FlockAgent;

// Each test writes its level as JSON, registers it with Assets as a template, instantiates it in
// the scene and steps it with Frame, then reads the state of the cops and robbers. The data assets
// and the crowd runtime are shared through Assets, so SetUp loads them for each test and TearDown
// empties the crowd lists and resets Assets afterwards.
class CopFlowTest : public guards_test::GuardsTest {
protected:
    void SetUp() override {
        GuardsTest::SetUp();
        engine::Assets& assets = engine::Assets::Get();
        assets.SetRoot(std::string(LL_SOURCE_DIR) + "/assets");
        assets.LoadDataAssets();
        runtime = assets.Get<game::CrowdRuntimeReference>("CrowdRuntime");
        ASSERT_TRUE(runtime);
        ASSERT_TRUE(assets.Template("cop")) << Problems();
        ASSERT_TRUE(assets.Template("robber")) << Problems();
    }
    void TearDown() override {
        // The lists are emptied before the base TearDown and before Reset, while the runtime and
        // its robbers are still there. The pointer is null if SetUp stopped at its first
        // assertion.
        if (runtime) {
            runtime->agents.clear();
            runtime->aliveAgents.clear();
            runtime->selectedAgents.clear();
        }
        GuardsTest::TearDown();
        engine::Assets::Get().Reset();
    }

    static std::string Problems() {
        std::string all;
        for (const std::string& p : engine::Assets::Get().problems()) all += p + "\n";
        return all;
    }

    // A level from JSON: a 24 x 24 floor, a navigation mesh and `children`.
    // A list, not a json: clang reads a one-element brace list given for a json as that element.
    GameObject& Level(const std::string& name, const std::vector<json>& objects) {
        json children = json::array();
        for (const json& o : objects) children.push_back(o);
        // With a unit box, a height of 0.5 centred at y = -0.25 puts the top of the floor at y =
        // 0, the height at which cops and robbers are placed.
        children.push_back({{"name", "Floor"},
                            {"layer", "Ground"},
                            {"position", {0, -0.25, 0}},
                            {"scale", {24, 0.5, 24}},
                            {"components", json::array({{{"type", "BoxCollider"}}})}});
        const json level = {{"name", name},
                            {"components", json::array({{{"type", "NavMeshSurface"},
                                                         {"walkableLayers", {"Ground"}},
                                                         {"obstacleLayers", {"Walls"}},
                                                         {"agentRadius", 0.4}}})},
                            {"children", children}};
        const GameObject* proto = engine::Assets::Get().AddTemplateJson(name, level);
        EXPECT_TRUE(proto) << Problems();
        EXPECT_TRUE(engine::Assets::Get().problems().empty()) << Problems();
        return *scene->Instantiate(*proto);
    }

    // The layer must be one of the level's obstacleLayers, or the navigation mesh would run
    // straight through the wall.
    static json WallJson(const Vec3& center, const Vec3& size) {
        return {{"name", "Wall"},
                {"layer", "Walls"},
                {"position", {center.x, center.y, center.z}},
                {"scale", {size.x, size.y, size.z}},
                {"components", json::array({{{"type", "BoxCollider"}}})}};
    }

    // Yaw is in degrees: 0 faces +z and 90 faces +x. Without `onCaught` the list is set empty, so
    // this cop's catches alert no one.
    static json CopJson(const std::string& name, const Vec3& p, float yaw, json onCaught = json::array()) {
        return {{"template", "cop"},
                {"name", name},
                {"position", {p.x, p.y, p.z}},
                {"rotation", {0, yaw, 0}},
                {"set", {{"Cop", {{"onCaught", onCaught}}}}}};
    }

    // A robber of the real template, spawned as the crowd would.
    FlockAgent& Spawn(const Vec3& p) {
        GameObject* go = scene->Instantiate(*engine::Assets::Get().Template("robber"));
        auto* agent = go->GetComponent<FlockAgent>();
        agent->Spawn(p, engine::Quat{1, 0, 0, 0});
        // The robber is entered in both lists by hand. A catch takes it out of aliveAgents, which
        // is how a test counts the survivors.
        runtime->agents.emplace_back(agent);
        runtime->aliveAgents.emplace_back(agent);
        return *agent;
    }

    // `name` may be a path below the level, such as "Cops/Cop1".
    static Cop& CopIn(GameObject& level, const std::string& name) {
        return *level.Find(name)->GetComponent<Cop>();
    }

    game::CrowdRuntimeReference* runtime = nullptr;
};

// The wall spans x from -7 to 5 at z = 0, with Cop1 north of it and Cop2 south, so Cop2 can reach
// the catch point only past one of the ends.
TEST_F(CopFlowTest, RobbersWalkingIntoTheConeAreCaughtAndAnotherCopComesRoundTheWall) {
    GameObject& level =
        Level("flow_catch",
              {WallJson(Vec3{-1.f, 0.75f, 0.f}, Vec3{12.f, 1.5f, 0.5f}),
               CopJson("Cop1", Vec3{-4.f, 0.f, 6.f}, 90.f,
                       json::array({{{"target", "Cop2:Cop"}, {"call", "Alerted"}, {"arg", "dynamic"}}})),
               CopJson("Cop2", Vec3{0.f, 0.f, -5.f}, 90.f)});
    Cop& watcher = CopIn(level, "Cop1");
    Cop& alerted = CopIn(level, "Cop2");
    std::vector<FlockAgent*> walkers{&Spawn(Vec3{5.f, 0.f, 5.5f}), &Spawn(Vec3{5.f, 0.f, 6.f}),
                                     &Spawn(Vec3{5.f, 0.f, 6.5f})};
    // Cop1 stands at x = -4 facing +x, so this robber at x = -9 is outside the cone, and it is
    // never given a velocity.
    FlockAgent& behind = Spawn(Vec3{-9.f, 0.f, 8.f});

    std::map<FlockAgent*, int> firstSeen;
    std::vector<Vec3> track;
    bool wentRound = false;
    // 64 frames make one second, so this runs for 15 seconds.
    for (int frame = 1; frame <= 64 * 15; ++frame) {
        for (FlockAgent* r : walkers)
            if (r->alive) r->body()->SetVelocity(Vec3{-1.5f, 0.f, 0.f});
        Frame();
        // emplace leaves an existing entry alone, so the map keeps the first frame in which each
        // robber was listed.
        for (const auto& seen : watcher.fov->visibleAgents) firstSeen.emplace(seen.get(), frame);
        for (FlockAgent* r : walkers)
            if (!r->alive) {
                // Caught only after more than half a second in the list.
                ASSERT_TRUE(firstSeen.count(r));
                // 32 frames are exactly half a second, which is not yet enough: a robber first
                // listed on frame 100 can be caught on frame 133 at the earliest.
                EXPECT_GT(frame - firstSeen[r], 32);
            }
        const Vec3 p = alerted.transform().position();
        track.push_back(p);
        EXPECT_FALSE(p.x > -7.f && p.x < 5.f && std::fabs(p.z) < 0.25f)
            << "through the wall at frame " << frame;
        // Set once the cop is level with the wall but beyond an end, and kept for the rest of the
        // run.
        wentRound |= std::fabs(p.z) < 0.5f && (p.x > 5.f || p.x < -7.f);
    }
    for (FlockAgent* r : walkers) EXPECT_FALSE(r->alive);
    EXPECT_TRUE(behind.alive);
    EXPECT_EQ(runtime->aliveAgents.size(), 1u);
    ASSERT_TRUE(wentRound);
    const Vec3 catchPoint = watcher.visibleAgentsCenterPos;
    EXPECT_LT(std::hypot(track.back().x - catchPoint.x, track.back().z - catchPoint.z), 1.f);
    // The walkers start at x = 5, so the catch must come after they have walked 3.5 units, over
    // two seconds at 1.5 units a second.
    EXPECT_LT(catchPoint.x, 1.5f);
    // The walkers' lanes at 5.5, 6 and 6.5 average 6. The tolerance also covers a last catch of a
    // single outer robber, 0.5 off.
    EXPECT_NEAR(catchPoint.z, 6.f, 0.6f);
}

TEST_F(CopFlowTest, ANewLevelsMeshIgnoresThePreviousLevelWaitingForItsEnd) {
    // The previous level had a wall right across the room; the new one has open floor.
    GameObject& old = Level("flow_old", {WallJson(Vec3{0.f, 0.75f, 0.f}, Vec3{24.f, 1.5f, 0.5f})});
    Frame();
    // As a level load does: the old level's destruction waits for the end of the frame.
    engine::Destroy(&old);
    GameObject& level = Level("flow_new", {CopJson("Cop", Vec3{0.f, 0.f, -5.f}, 0.f)});
    Cop& cop = CopIn(level, "Cop");
    cop.Alerted(Vec3{0.f, 0.f, 5.f});
    ASSERT_TRUE(cop.navMeshAgent->hasPath());
    // The old wall crossed the whole floor between start and goal, so a mesh that still counted it
    // could give no complete path.
    EXPECT_FALSE(cop.navMeshAgent->pathPartial());
    EXPECT_EQ(cop.navMeshAgent->pathCorners().size(), 1u);  // straight there
    Frames(64 * 6);
    EXPECT_NEAR(cop.transform().position().z, 5.f, 0.5f);
}

TEST_F(CopFlowTest, TheRoadLevelDrivesItsTrafficAndWiresItsCops) {
    const GameObject* proto = engine::Assets::Get().Template("road_01");
    ASSERT_TRUE(proto) << Problems();
    GameObject& level = *scene->Instantiate(*proto);
    // Checked before any frame has run: instantiating the level must be enough to build its mesh.
    ASSERT_TRUE(level.GetComponent<engine::NavMeshSurface>()->mesh());

    // Each cop alerts the other.
    Cop& cop1 = CopIn(level, "Cops/Cop1");
    Cop& cop2 = CopIn(level, "Cops/Cop2");
    ASSERT_EQ(cop1.onCaught.calls.size(), 1u);
    // The target must resolve to the cop in this copy of the level, not to the one in the
    // template.
    EXPECT_EQ(cop1.onCaught.calls[0].object.get(), &cop2);
    // A dynamic call passes on the event's own argument, here the catch point.
    EXPECT_TRUE(cop1.onCaught.calls[0].dynamicArg);
    ASSERT_EQ(cop2.onCaught.calls.size(), 1u);
    EXPECT_EQ(cop2.onCaught.calls[0].object.get(), &cop1);

    // The pool lives under the level and drives east; the north lane ends at the van.
    auto& traffic = *level.Find("Traffic")->GetComponent<game::TrafficSystem>();
    ASSERT_EQ(traffic.cars.size(), 10u);
    for (const auto& car : traffic.cars) EXPECT_TRUE(car->transform().IsChildOf(level.transform()));
    Frames(64 * 40);
    int launched = 0, crashed = 0;
    for (const auto& car : traffic.cars) {
        // Crashed cars stay active and count as launched too, so all ten are expected after 40
        // seconds.
        launched += car->gameObject().activeSelf();
        crashed += car->crashed;
        if (!car->crashed && car->gameObject().activeSelf()) {
            EXPECT_GT(car->currentVelocity.x, 0.f);
        }
    }
    EXPECT_EQ(launched, 10);
    EXPECT_GT(crashed, 0);
    // The state a reviewer reads in --dump.
    const std::string dump = engine::DumpScene(*scene).dump();
    for (const char* field :
         {"\"visibleAgents\"", "\"visibleAgentsCenterPos\"", "\"crashed\"", "\"currentCarIndex\""})
        EXPECT_NE(dump.find(field), std::string::npos) << field;
    // The references are copied because the traffic system's own list goes away with the level.
    // Destruction happens at the end of the frame, after which each reference must test false.
    const std::vector<engine::Ref<game::Car>> cars = traffic.cars;
    engine::Destroy(&level);
    Frame();
    for (const auto& car : cars) EXPECT_FALSE(car);
}

}  // namespace
