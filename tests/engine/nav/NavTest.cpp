// Navigation: meshes built from level colliders, agents walking them.
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include "EngineTest.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavMeshWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

namespace nav_test {
namespace {

using namespace engine;

constexpr int kGround = 8, kWalls = 9, kTriggers = 12;

class NavTest : public EngineTest {
protected:
    void SetUp() override { scene = std::make_unique<Scene>(); }

    // The collider is centred on the object, so size reaches half its length to each side of
    // center: a floor 1 thick at y = -0.5 has its top at 0.
    GameObject& Block(GameObject& parent, const std::string& name, const Vec3& center, const Vec3& size,
                      int layer) {
        GameObject& g = scene->CreateGameObject(name, &parent);
        g.transform().SetPosition(center);
        g.SetLayer(layer);
        g.AddComponent<BoxCollider>()->size = size;
        return g;
    }
    // A 20 x 20 floor (top at y = 0) under `root`.
    GameObject& Level(const std::string& name = "Level") {
        GameObject& root = scene->CreateGameObject(name);
        Block(root, "Floor", Vec3{0.f, -0.5f, 0.f}, Vec3{20.f, 1.f, 20.f}, kGround);
        return root;
    }
    NavMeshSurface& Surface(GameObject& root) {
        auto* s = root.AddComponent<NavMeshSurface>();  // not built on Awake: the level is not done yet
        s->buildOnAwake = false;
        s->walkableLayers = LayerMask::Of(kGround);
        s->obstacleLayers = LayerMask::Of(kWalls);
        s->agentRadius = 0.5f;
        // Build reads the colliders as they stand, so the blocks of the level and the settings
        // above have to be there first. The radius pulls the mesh in from the edges: a floor
        // ending at x = 10 is walkable up to about 9.5.
        s->Build();
        return *s;
    }
    NavMeshAgent& Agent(const Vec3& pos) {
        GameObject& g = scene->CreateGameObject("Cop");
        g.transform().SetPosition(pos);
        auto* a = g.AddComponent<NavMeshAgent>();
        a->speed = 4.f;
        a->acceleration = 20.f;
        return *a;
    }
    // Frames of 1/50 s until the agent stops (or the time runs out); returns the seconds taken.
    float Walk(NavMeshAgent& a, float maxSeconds = 20.f, const std::function<void()>& eachFrame = {}) {
        int frames = 0;
        // The agent starts at rest, so its speed alone could end the walk too soon; two frames run
        // whatever the speed. The cap for 20 s is 1000 frames.
        do {
            scene->Step(0.02f);
            if (eachFrame) eachFrame();
            ++frames;
        } while ((glm::length(a.velocity()) > 0.f || frames < 2) && frames < maxSeconds * 50.f);
        return static_cast<float>(frames) * 0.02f;
    }

    std::unique_ptr<Scene> scene;
};

TEST_F(NavTest, AgentWalksAroundAWallToItsDestination) {
    GameObject& level = Level();
    Block(level, "Wall", Vec3{-2.f, 1.f, 0.f}, Vec3{16.f, 2.f, 1.f}, kWalls);  // open on the +x side only
    NavMeshSurface& surface = Surface(level);
    ASSERT_NE(surface.mesh(), nullptr);
    EXPECT_GT(surface.polygonCount, 0);
    NavMeshAgent& a = Agent(Vec3{0.f, 0.f, -5.f});
    ASSERT_TRUE(a.SetDestination(Vec3{0.f, 0.f, 5.f}));
    EXPECT_FALSE(a.pathPartial());
    EXPECT_GE(a.pathCorners().size(), 3u);  // round the end of the wall
    // The straight line is 10 long; by way of the wall's end at x = 6 it is at least 2 * sqrt(36 +
    // 25), about 15.6.
    EXPECT_GT(a.remainingDistance(), 14.f);
    // Once set it stays set, so a single frame too close fails the test. The limits are the wall's
    // faces plus the radius of 0.5, less 0.1 of slack: 6 + 0.5 - 0.1 = 6.4 and 0.5 + 0.5 - 0.1 =
    // 0.9.
    bool touchedWall = false;
    float minFacingDot = 1.f;
    Walk(a, 20.f, [&] {
        const Vec3 p = a.transform().position();
        // The wall spans x -10..6, z -0.5..0.5; the agent keeps its radius clear.
        touchedWall |= p.x < 6.4f && std::abs(p.z) < 0.9f;
        const Vec3 v = a.velocity();
        // Facing is judged only near full speed, which leaves out the turn while setting off and
        // the last slow steps. A dot product above 0 means less than 90 degrees between facing and
        // motion.
        if (glm::length(v) > 3.f)
            minFacingDot = std::min(minFacingDot, glm::dot(a.transform().forward(), math::Normalized(v)));
    });
    EXPECT_FALSE(touchedWall);
    EXPECT_NEAR(glm::distance(a.transform().position() * Vec3{1, 0, 1}, Vec3{0.f, 0.f, 5.f}), 0.f, 0.05f);
    EXPECT_NEAR(a.remainingDistance(), 0.f, 0.05f);
    EXPECT_GT(minFacingDot, 0.f) << "walks facing roughly where it goes";
}

TEST_F(NavTest, AgentStopsAtItsStoppingDistance) {
    Surface(Level());
    NavMeshAgent& a = Agent(Vec3{-5.f, 0.f, 0.f});
    a.stoppingDistance = 2.f;
    ASSERT_TRUE(a.SetDestination(Vec3{5.f, 0.f, 0.f}));
    Walk(a);
    // Two short of the target: 5 - 2 = 3. The path is kept on arrival, so hasPath alone does not
    // tell whether the agent is still walking.
    EXPECT_NEAR(a.transform().position().x, 3.f, 0.05f);
    EXPECT_EQ(a.velocity(), Vec3{0.f});
    EXPECT_TRUE(a.hasPath());
}

// The island spans x 17 to 23 and the floor ends at 10, so the target lies on the mesh but out of
// reach. SetDestination still succeeds, and destination() gives the point the path leads to, not
// the one asked for.
TEST_F(NavTest, UnreachableDestinationLeadsToTheNearestReachablePoint) {
    GameObject& level = Level();
    Block(level, "Island", Vec3{20.f, -0.5f, 0.f}, Vec3{6.f, 1.f, 6.f}, kGround);  // across a gap
    Surface(level);
    NavMeshAgent& a = Agent(Vec3{0.f});
    ASSERT_TRUE(a.SetDestination(Vec3{20.f, 0.f, 0.f}));
    EXPECT_TRUE(a.pathPartial());
    // The edge of the main floor, shrunk by the agent radius.
    EXPECT_NEAR(a.destination().x, 9.5f, 0.2f);
    EXPECT_NEAR(a.destination().z, 0.f, 0.2f);
    Walk(a);
    EXPECT_NEAR(a.transform().position().x, a.destination().x, 0.05f);
}

// Both ends need mesh nearby: the first target is 90 beyond the floor's edge, and the second agent
// stands as far off it. A refusal leaves no path behind.
TEST_F(NavTest, DestinationFarFromAnyMeshIsRefused) {
    Surface(Level());
    NavMeshAgent& a = Agent(Vec3{0.f});
    EXPECT_FALSE(a.SetDestination(Vec3{0.f, 0.f, 100.f}));
    EXPECT_FALSE(a.hasPath());
    NavMeshAgent& off = Agent(Vec3{100.f, 0.f, 0.f});
    EXPECT_FALSE(off.SetDestination(Vec3{0.f})) << "no mesh under the agent";
}

TEST_F(NavTest, StoppedAgentHoldsItsPlaceAndWarpJumps) {
    Surface(Level());
    NavMeshAgent& a = Agent(Vec3{-5.f, 0.f, 0.f});
    ASSERT_TRUE(a.SetDestination(Vec3{5.f, 0.f, 0.f}));
    // Half a second covers less than 2 of the 10 units to go, so the agent is stopped in mid-walk
    // and its standing still is not an arrival.
    for (int i = 0; i < 25; ++i) scene->Step(0.02f);
    a.isStopped = true;
    const Vec3 at = a.transform().position();
    for (int i = 0; i < 25; ++i) scene->Step(0.02f);
    EXPECT_EQ(a.transform().position(), at);
    ASSERT_TRUE(a.Warp(Vec3{2.f, 0.f, 7.f}));
    EXPECT_NEAR(a.transform().position().x, 2.f, 1e-3f);
    EXPECT_NEAR(a.transform().position().z, 7.f, 1e-3f);
    EXPECT_FALSE(a.hasPath());
}

TEST_F(NavTest, LevelBuiltWhileThePreviousOneAwaitsDestructionIgnoresIt) {
    GameObject& old = Level("OldLevel");
    Block(old, "Wall", Vec3{0.f, 1.f, 0.f}, Vec3{20.f, 2.f, 1.f}, kWalls);  // cuts the floor in two
    // No frame runs between here and Build, so the old level is still waiting to go. Its wall is
    // as wide as the floor; counted in, it would leave only a partial path.
    scene->Destroy(&old);
    GameObject& next = Level("NextLevel");
    auto* s = next.AddComponent<NavMeshSurface>();
    s->buildOnAwake = false;
    s->collectObjects = NavMeshSurface::Collect::All;
    s->walkableLayers = LayerMask::Of(kGround);
    s->obstacleLayers = LayerMask::Of(kWalls);
    s->Build();
    ASSERT_NE(s->mesh(), nullptr);
    std::vector<Vec3> corners;
    bool partial = true;
    ASSERT_TRUE(s->mesh()->CalculatePath(Vec3{0.f, 0.f, -5.f}, Vec3{0.f, 0.f, 5.f}, corners, &partial));
    EXPECT_FALSE(partial);
    EXPECT_EQ(corners.size(), 2u) << "straight across: the old wall is gone";
}

TEST_F(NavTest, SurfaceBuildsOnAwakeAndReportsMissingFloors) {
    Log::StartRecording();
    GameObject& empty = scene->CreateGameObject("Empty");
    empty.AddComponent<NavMeshSurface>();
    EXPECT_TRUE(Log::WasLogged("error", "Empty:NavMeshSurface: no walkable collider at or below Empty"))
        << (Log::Recorded().empty() ? "" : Log::Recorded().back());
    Log::ClearRecorded();
    // A surface added to a finished level builds at once and is used by agents.
    GameObject& level = Level();
    level.AddComponent<NavMeshSurface>();
    NavMeshAgent& a = Agent(Vec3{0.f});
    EXPECT_TRUE(a.SetDestination(Vec3{3.f, 0.f, 3.f}));
    // When the level goes, so does its mesh, and agents drop their paths.
    scene->Destroy(&level);
    // Destroy takes effect with a later frame, and the agent may have had its turn in that frame
    // already, so it gets one more.
    scene->Step(0.02f);
    scene->Step(0.02f);
    EXPECT_FALSE(a.hasPath());
}

TEST_F(NavTest, KinematicAgentMovesThroughItsBodyAndMeetsTriggers) {
    // A walking cop and a laser across its way.
    class Hits : public Component {
    public:
        int count = 0;
        void OnTriggerEnter(Collider&) override { ++count; }
    };
    GameObject& level = Level();
    Surface(level);
    GameObject& laser = scene->CreateGameObject("Laser");
    laser.SetLayer(kTriggers);
    laser.transform().SetPosition(Vec3{0.f, 1.f, 0.f});
    auto* beam = laser.AddComponent<BoxCollider>();
    // The beam is as long as the floor is wide, so the way from x = -5 to 5 must cross it. A count
    // of 1 means one enter event for the whole crossing, not one a step.
    beam->size = Vec3{0.2f, 2.f, 20.f};
    beam->isTrigger = true;
    Hits* hits = laser.AddComponent<Hits>();
    NavMeshAgent& a = Agent(Vec3{-5.f, 0.f, 0.f});
    auto* capsule = a.gameObject().AddComponent<CapsuleCollider>();
    capsule->center = Vec3{0.f, 1.f, 0.f};
    a.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
    ASSERT_TRUE(a.SetDestination(Vec3{5.f, 0.f, 0.f}));
    Walk(a);
    EXPECT_EQ(hits->count, 1);
    EXPECT_NEAR(a.transform().position().x, 5.f, 0.05f);
}

// A collider far outside any room must not make the build allocate a grid as big as its
// distance (gigabytes, and UB inside Recast at 1e20): the build refuses, naming the span.
TEST_F(NavTest, CollidersFarOutsideTheWorldAreRefused) {
    struct Case {
        const char* name;
        Vec3 center, size;
        int layer;
    };
    const Case cases[] = {
        {"wall at z = 1e6", Vec3{0.f, 1.f, 1e6f}, Vec3{1.f, 2.f, 1.f}, kWalls},
        {"wall at x = -1e20", Vec3{-1e20f, 1.f, 0.f}, Vec3{1.f, 2.f, 1.f}, kWalls},
        {"floor 1e7 wide", Vec3{0.f, -2.f, 0.f}, Vec3{1e7f, 1.f, 1.f}, kGround},
        {"pillar 1e20 high", Vec3{3.f, 0.f, 3.f}, Vec3{1.f, 1e20f, 1.f}, kWalls},
        {"wall at infinity", Vec3{0.f, 1.f, std::numeric_limits<float>::infinity()}, Vec3{1.f}, kWalls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, so that the far collider of the one before has no part in
        // the result.
        scene = std::make_unique<Scene>();
        GameObject& level = Level();
        Block(level, "Far", c.center, c.size, c.layer);
        NavBuildSettings s;
        s.walkableLayers = LayerMask::Of(kGround);
        s.obstacleLayers = LayerMask::Of(kWalls);
        std::string error;
        EXPECT_EQ(NavMesh::Build(level, s, &error), nullptr);
        // The text is checked as well, since a null mesh could also come from another failure,
        // such as a level without a floor.
        EXPECT_NE(error.find("more than a navigation mesh covers"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace nav_test
