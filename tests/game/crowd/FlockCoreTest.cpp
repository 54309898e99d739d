// The crowd manager: the pool, spawning around the level's spawn points, the reset between
// levels, the speed limit of the crowd loop and the pool-size check.
#include <cstring>
#include <fstream>
#include <random>
#include "CrowdFixture.h"
#include "engine/ui/Text.h"
#include "engine/anim/ClipPlayer.h"
#include "game/ui/UITransition.h"

namespace crowdtest {
namespace {

using game::FlockAgent;
using game::FlockCore;

// These tests drive a FlockCore from outside and read the outcome in state shared through the
// fixture: crowd->agents holds the whole pool, crowd->aliveAgents the robbers in play, and
// groups->crowdGroups the groups made at the spawn points. The usual order is MakeCore, which
// builds the pool, then MakeLevel, then SpawnRobbers. Step follows where frames must pass, since
// joining a group and failing the level happen in later frames and not in the calls that lead to
// them. InitAll puts the same robbers back out of play. LimitMove and ReadPose are checked without
// a level.
class FlockCoreTest : public CrowdFixture {};

TEST_F(FlockCoreTest, BuildsAHiddenPoolInCreationOrder) {
    FlockCore* core = MakeCore(4);
    ASSERT_EQ(crowd->agents.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        FlockAgent& a = Agent(i);
        EXPECT_EQ(a.gameObject().name(), "Agent_" + std::to_string(i));
        EXPECT_EQ(a.gameObject().parent(), &core->gameObject());
        EXPECT_FALSE(a.gameObject().activeSelf());
        EXPECT_FALSE(a.alive);
        EXPECT_EQ(a.groupIndex, -1);
        EXPECT_EQ(a.flockCore, core);
    }
    EXPECT_TRUE(crowd->aliveAgents.empty());
    EXPECT_FALSE(core->insideLevel);
    // The core holds squares: 2.25 is a radius of 1.5 squared, the factor 0.25 is one half
    // squared, so avoidance reaches 0.75, and 25 is a top speed of 5 squared.
    EXPECT_FLOAT_EQ(core->squareNeighbourRadius, 2.25f);
    EXPECT_FLOAT_EQ(core->squareAvoidanceRadius, 2.25f * 0.25f);
    EXPECT_FLOAT_EQ(core->squareMaxSpeed, 25.f);
}

TEST_F(FlockCoreTest, SpawnsNPerPointFromThePoolInOrderInOneGroupPerPoint) {
    FlockCore* core = MakeCore(12);
    const std::vector<Vec3> points = {{-10.f, 0.f, 0.f}, {0.f, 0.f, 10.f}, {10.f, 0.f, 0.f}};
    MakeLevel(points, 10);
    core->InitAll();
    core->SpawnRobbers();

    ASSERT_EQ(crowd->aliveAgents.size(), 9u);  // 10 / 3 = 3 per point, the remainder stays home
    ASSERT_EQ(groups->crowdGroups.size(), 3u);
    for (size_t i = 0; i < 9; ++i) {
        FlockAgent* a = crowd->aliveAgents[i].get();
        EXPECT_EQ(a, &Agent(i)) << "spawn order is pool order";
        EXPECT_TRUE(a->alive);
        EXPECT_TRUE(a->gameObject().activeSelf());
        // Integer division maps a robber to its point: robbers 0 to 2 give 0, 3 to 5 give 1, 6 to
        // 8 give 2.
        const Vec3 c = points[i / 3];
        const Vec3 p = a->transform().position();
        EXPECT_FLOAT_EQ(p.y, c.y) << "spawned on the ground";
        EXPECT_LE(glm::length(p - c), core->spawnRadius + 1e-4f);
    }
    for (size_t g = 0; g < 3; ++g) {
        const game::CrowdGroup& group = groups->crowdGroups[g];
        EXPECT_EQ(group.center, points[g]);
        EXPECT_FLOAT_EQ(group.radius, 0.5f);
        EXPECT_EQ(group.waypoints, std::vector<Vec3>{points[g]});
        ASSERT_EQ(group.agentsInside.size(), 3u);
        // The member list is complete as soon as SpawnRobbers returns, although each robber's own
        // groupIndex is still -1 at that moment. Group 2, member 1 is robber 2 * 3 + 1 = 7.
        for (size_t j = 0; j < 3; ++j) EXPECT_EQ(group.agentsInside[j].get(), &Agent(g * 3 + j));
    }
    for (size_t i = 9; i < 12; ++i) {
        EXPECT_FALSE(Agent(i).alive);
        EXPECT_FALSE(Agent(i).gameObject().activeSelf());
    }
    EXPECT_TRUE(core->insideLevel);

    // Members join their spawn group on a later frame.
    EXPECT_EQ(Agent(0).groupIndex, -1);
    // Members join 0.01 s apart, so the third of a group waits 0.02 s. Eight frames of 1/64 s make
    // 0.125 s, which leaves ample room.
    Step(8);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(Agent(i).groupIndex, static_cast<int>(i / 3));
}

// Points are filled in order until the pool runs out: 5 robbers at 3 per point give 3, 2 and 0.
TEST_F(FlockCoreTest, APoolTooSmallForTheLevelSpawnsWhatItHoldsAndSaysWhy) {
    FlockCore* core = MakeCore(5);
    MakeLevel({{-10.f, 0.f, 0.f}, {0.f, 0.f, 10.f}, {10.f, 0.f, 0.f}}, 10);
    core->SpawnRobbers();
    EXPECT_TRUE(Logged("error",
                       "level @TestLevel needs 9 robbers (robbersCount 10 over 3 spawn points) but the "
                       "robber pool holds 5"));
    ASSERT_EQ(crowd->aliveAgents.size(), 5u);
    ASSERT_EQ(groups->crowdGroups.size(), 3u);
    EXPECT_EQ(groups->crowdGroups[0].agentsInside.size(), 3u);
    EXPECT_EQ(groups->crowdGroups[1].agentsInside.size(), 2u);
    // A point that gets nobody still has its group, so group indices keep matching spawn point
    // indices.
    EXPECT_TRUE(groups->crowdGroups[2].agentsInside.empty());
    Step(3);  // the crowd plays on
    EXPECT_TRUE(core->insideLevel);
}

// 2 / 3 is 0 per point. The level still counts as entered, because an empty crowd is noticed by
// the crowd loop and no frame runs here.
TEST_F(FlockCoreTest, FewerRobbersThanSpawnPointsSpawnsNobody) {
    FlockCore* core = MakeCore(5);
    MakeLevel({{-10.f, 0.f, 0.f}, {0.f, 0.f, 10.f}, {10.f, 0.f, 0.f}}, 2);
    core->SpawnRobbers();
    EXPECT_TRUE(crowd->aliveAgents.empty());
    EXPECT_TRUE(core->insideLevel);
}

TEST_F(FlockCoreTest, InitAllHidesTheCrowdClearsTheGroupsAndStopsTheLoop) {
    FlockCore* core = MakeCore(6);
    MakeLevel({{0.f, 0.f, 0.f}}, 6);
    core->SpawnRobbers();
    Step(20);
    // A dead robber has left aliveAgents but its object stays active, so a reset that walked just
    // the living would leave this one on show.
    Agent(2).Death();
    core->InitAll();
    EXPECT_TRUE(crowd->aliveAgents.empty());
    EXPECT_TRUE(groups->crowdGroups.empty());
    EXPECT_FALSE(core->insideLevel);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FALSE(Agent(i).alive);
        EXPECT_FALSE(Agent(i).gameObject().activeSelf());
        EXPECT_EQ(Agent(i).groupIndex, -1);
    }
    // The next level reuses the same robbers.
    core->SpawnRobbers();
    EXPECT_EQ(crowd->aliveAgents.size(), 6u);
    EXPECT_EQ(crowd->agents.size(), 6u);
    EXPECT_TRUE(Agent(2).alive);
}

// There is no InitAll between the two spawns, so SpawnRobbers has to clear the earlier crowd
// itself. Otherwise the four robbers would be listed as eight, in two groups.
TEST_F(FlockCoreTest, SpawningOverACrowdInPlayStartsClean) {
    FlockCore* core = MakeCore(4);
    MakeLevel({{0.f, 0.f, 0.f}}, 4);
    core->SpawnRobbers();
    core->SpawnRobbers();
    EXPECT_EQ(crowd->aliveAgents.size(), 4u) << "nobody listed twice";
    EXPECT_EQ(groups->crowdGroups.size(), 1u);
}

TEST_F(FlockCoreTest, UnselectingAllUnselectsEveryRobber) {
    FlockCore* core = MakeCore(3);
    MakeLevel({{0.f, 0.f, 0.f}}, 3);
    core->SpawnRobbers();
    // Selected does not enter a robber in crowd->selectedAgents, so UnselectingAll cannot rely on
    // that list. Robber 1 is left unselected to show that the call also copes with those.
    Agent(0).Selected();
    Agent(2).Selected();
    core->UnselectingAll();
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(Agent(i).selected);
}

TEST_F(FlockCoreTest, AddAgentGrowsThePoolButIsNotSteered) {
    FlockCore* core = MakeCore(2, [&](FlockCore& c) {
        c.targetTransform = &scene->CreateGameObject("Target");
        c.targetTransform->transform().SetPosition(Vec3{30.f, 0.f, 0.f});
    });
    core->AddAgent();
    ASSERT_EQ(crowd->agents.size(), 3u);
    FlockAgent& added = Agent(2);
    EXPECT_EQ(added.gameObject().name(), "Agent_2");
    // Unlike the robbers built with the pool, an added one is active at once, near the target. It
    // stays out of aliveAgents, which is what keeps it from being steered.
    EXPECT_TRUE(added.gameObject().activeSelf());
    EXPECT_LE(glm::length(added.transform().position() - Vec3{30.f, 0.f, 0.f}), core->spawnRadius + 1e-4f);
    EXPECT_TRUE(crowd->aliveAgents.empty());
}

TEST_F(FlockCoreTest, LosingTheLastRobberFailsTheLevelOnceWhileTheScreenIsCovered) {
    // The transition: an overlay with quarter-second in and out clips; the test gives the
    // go-ahead, as the in clip's event would.
    engine::GameObject& ui = scene->CreateGameObject("Transition");
    // The object stays inactive while its player, clips and banner are wired up, so the transition
    // is switched on with everything in place.
    ui.SetActive(false);
    auto* transition = ui.AddComponent<game::UITransition>();
    engine::GameObject& overlay = scene->CreateGameObject("Overlay", &ui);
    auto* player = overlay.AddComponent<engine::ClipPlayer>();
    for (const char* clip : {"In", "Out"}) {
        engine::AnimationClip c;
        c.name = clip;
        c.length = 0.25f;
        player->AddClip(c);
    }
    transition->anim = player;
    transition->inAnimClip = "In";
    transition->outAnimClip = "Out";
    transition->bannerHold = 0.f;  // the go-ahead alone lets the level fail
    engine::GameObject& bannerObject = scene->CreateGameObject("Banner", &overlay);
    transition->banner = bannerObject.AddComponent<engine::Text>();
    ui.SetActive(true);
    // This object starts active and the event's call switches it off, so its active state tells
    // whether onAllRobbersDead was raised.
    engine::GameObject& restart = scene->CreateGameObject("Restart");

    FlockCore* core =
        MakeCore(3, [&](FlockCore& c) { c.onAllRobbersDead.AddCall(restart, "SetActive", false); });
    MakeLevel({{0.f, 0.f, 0.f}}, 3);
    bank.SetCurrentLevelID(3);
    core->SpawnRobbers();
    Step(2);
    for (size_t i = 0; i < 3; ++i) Agent(i).Death();
    // The deaths alone do not end the level. That happens in the next pass of the crowd loop.
    EXPECT_TRUE(core->insideLevel);
    Step();  // the crowd loop finds nobody alive
    EXPECT_FALSE(core->insideLevel);
    EXPECT_TRUE(overlay.activeSelf()) << "the transition started";
    // 32 frames are half a second, twice the length of the in clip, so the clip running out is not
    // enough to report the failure.
    Step(32);  // covered, waiting for the go-ahead
    EXPECT_TRUE(engine::Analytics::Sent().empty());
    EXPECT_TRUE(restart.activeSelf());

    transition->Triggered(true);
    Step();
    ASSERT_EQ(engine::Analytics::Sent().size(), 1u);
    const engine::ProgressionEvent& e = engine::Analytics::Sent()[0];
    EXPECT_EQ(e.status, engine::ProgressionStatus::Fail);
    EXPECT_EQ(e.name, "Level_Fail_3");
    EXPECT_EQ(e.score, 0);
    EXPECT_FALSE(restart.activeSelf()) << "onAllRobbersDead raised";
    EXPECT_TRUE(overlay.activeSelf()) << "while the screen is covered";
    EXPECT_TRUE(bannerObject.activeSelf());
    EXPECT_EQ(transition->banner->text, core->lostBanner) << "killed with no named cause";
    // A full second covers the quarter-second out clip and gives the loop 64 more frames with
    // nobody alive, in which a second failure would show up.
    Step(64);
    EXPECT_EQ(engine::Analytics::Sent().size(), 1u) << "failed once";
    EXPECT_FALSE(overlay.activeSelf());
    EXPECT_FALSE(bannerObject.activeSelf());
}

// The fail banner names what took the last robber.
TEST_F(FlockCoreTest, TheFailBannerSaysHowTheLastRobberWasLost) {
    FlockCore* core = MakeCore(1);
    const std::pair<game::LossCause, std::string> cases[] = {
        {game::LossCause::Caught, "Caught!"},
        {game::LossCause::Laser, "Zapped!"},
        {game::LossCause::Car, "Run over!"},
        {game::LossCause::Killed, "Busted!"},
    };
    for (const auto& [cause, text] : cases) EXPECT_EQ(core->BannerFor(cause), text);
    // The cause is the last robber's, and a reset forgets it.
    MakeLevel({{0.f, 0.f, 0.f}}, 1);
    core->SpawnRobbers();
    Step();
    Agent(0).DeathBy(game::LossCause::Car);
    EXPECT_EQ(crowd->lastLoss, game::LossCause::Car);
    // The reset comes before another frame runs. Without forgetting the cause, a later loss with
    // no named cause could show this one's banner.
    core->InitAll();
    EXPECT_EQ(crowd->lastLoss, game::LossCause::None);
}

struct ClampCase {
    Vec3 move;
    Vec3 expected;
};

// A move of (6, 0, 8) has length 10 and is scaled by 5 / 10 to (3, 0, 4). The zero move must take
// the untouched path, since normalising it would divide by zero.
TEST_F(FlockCoreTest, TheCrowdLoopLimitsMovesToMaxSpeed) {
    FlockCore* core = MakeCore(0);  // maxSpeed 5
    const ClampCase cases[] = {
        {{3.f, 0.f, 4.f}, {3.f, 0.f, 4.f}},    // exactly maxSpeed passes unchanged
        {{6.f, 0.f, 8.f}, {3.f, 0.f, 4.f}},    // longer: shortened to maxSpeed
        {{0.f, 0.f, -1.f}, {0.f, 0.f, -1.f}},  // shorter: untouched
        {{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}},
    };
    for (const ClampCase& c : cases) {
        const Vec3 got = core->LimitMove(c.move);
        EXPECT_NEAR(got.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(got.z, c.expected.z, 1e-6f);
    }
    // 9 + 16 equals the squared limit of 25, so a move right at the limit has to come back as it
    // went in. Rescaling it could change the last bits.
    EXPECT_EQ(core->LimitMove(Vec3{3.f, 0.f, 4.f}), (Vec3{3.f, 0.f, 4.f})) << "bit for bit";
}

// The crowd step reads each robber's pose without rebuilding its world matrix; it must read the
// very bits the transform gives, for root transforms (zeros of either sign, huge and tiny
// coordinates, any rotation, a scale) and for one under a parent, moved or not since last read.
TEST_F(FlockCoreTest, ReadPoseGivesTheTransformsBits) {
    // A fixed seed repeats the same poses on every run, so a failing pose number can be found
    // again.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-50.f, 50.f), unit(-1.f, 1.f), scale(0.1f, 3.f);
    engine::GameObject& parent = scene->CreateGameObject("Parent");
    // The parent is shifted, turned and scaled, so a child's world pose differs from its local one
    // and reading local values would fail.
    parent.transform().SetLocal({1.5f, -2.f, 0.25f}, engine::math::Euler(10.f, 40.f, -5.f), Vec3{2.f});
    const std::vector<Vec3> special = {
        {0.f, 0.f, 0.f}, {-0.f, -0.f, -0.f}, {-0.f, 0.f, 3.f}, {1e30f, -1e-30f, 5.f}, {-7.f, -0.f, 1e-40f}};
    int checked = 0;
    for (int i = 0; i < 400; ++i) {
        // Every fifth pose is a child, 80 of the 400. Index 4 is among them, so the last special
        // position is tested under the parent and the other four as roots.
        const bool child = i % 5 == 4;
        engine::GameObject& go = scene->CreateGameObject("Pose", child ? &parent : nullptr);
        const Vec3 p = static_cast<size_t>(i) < special.size() ? special[static_cast<size_t>(i)]
                                                               : Vec3{coord(rng), coord(rng), coord(rng)};
        const engine::Quat q = glm::normalize(engine::Quat{unit(rng), unit(rng), unit(rng), unit(rng)});
        // The second round moves the same object after its pose has been read, which would expose
        // a stale cached value.
        for (int move = 0; move < 2; ++move) {
            go.transform().SetLocal(move ? p * 0.5f : p, q, Vec3{scale(rng)});
            if (i % 2) (void)go.transform().position();  // clean before the read, or dirty
            Vec3 pos, fwd;
            FlockCore::ReadPose(go.transform(), pos, fwd);
            // The expected values are read after ReadPose on purpose. Asking the transform first
            // would bring it up to date and turn the dirty case into a clean one.
            const Vec3 wantPos = go.transform().position(), wantFwd = go.transform().forward();
            // Bytes are compared because == takes -0 and 0 as equal and would hide a lost sign.
            ASSERT_EQ(std::memcmp(&pos, &wantPos, sizeof pos), 0)
                << "pose " << i << (child ? " (child)" : "") << ": " << engine::math::ToString(pos) << " vs "
                << engine::math::ToString(wantPos);
            ASSERT_EQ(std::memcmp(&fwd, &wantFwd, sizeof fwd), 0) << "pose " << i;
            ++checked;
        }
    }
    // 400 poses times two rounds, so the test cannot pass by skipping some.
    EXPECT_EQ(checked, 800);
}

}  // namespace
}  // namespace crowdtest
