// The cop's catch: its timing, the catch point, the exclamation, and death.
#include <gtest/gtest.h>

#include "GuardsFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/guards/Cop.h"
#include "game/guards/DangerWatch.h"
#include "game/guards/FieldOfViewDistBase.h"

namespace guards_test {

// Keeps the catch points it is given.
class CatchLog : public engine::Component {
public:
    std::vector<Vec3> points;
    void Got(Vec3 p) { points.push_back(p); }
    // The danger watch's two events, by frame.
    std::vector<std::string> danger;
    void DangerStarted() { danger.push_back("started"); }
    void DangerEnded() { danger.push_back("ended"); }
};

}  // namespace guards_test

LL_REGISTER_TYPE_AS(guards_test::CatchLog, GuardsTestCatchLog, "GuardsTestCatchLog") {
    t.Base<engine::Component>();
    t.Op("Got", &guards_test::CatchLog::Got);
    t.Op("DangerStarted", &guards_test::CatchLog::DangerStarted);
    t.Op("DangerEnded", &guards_test::CatchLog::DangerEnded);
}

namespace {

using engine::GameObject;
using engine::Vec3;
using game::Cop;
using game::FlockAgent;
using guards_test::CatchLog;

class CopTest : public guards_test::GuardsTest {
protected:
    void SetUp() override {
        GuardsTest::SetUp();
        log = scene->CreateGameObject("Log").AddComponent<CatchLog>();
    }

    // A cop at the origin facing +z, built as a template and copied like the real one. Its
    // vision does not search by itself unless `searching`: tests set what it sees.
    Cop& MakeCop(bool searching = false) {
        auto proto = std::make_unique<GameObject>("Cop");
        proto->SetLayer(engine::Layers::NameToLayer("Guards"));
        proto->AddComponent<engine::CapsuleCollider>();
        auto* body = proto->AddComponent<engine::MeshRenderer>();
        proto->AddComponent<engine::Animator>()->applyPose = false;
        auto* agent = proto->AddComponent<engine::NavMeshAgent>();
        agent->speed = 3.f;
        agent->acceleration = 20.f;
        auto vision = std::make_unique<GameObject>("Vision");
        auto* fov = vision->AddComponent<game::FieldOfViewDistBase>();
        fov->crowdRuntimeReference = &crowd;
        fov->viewRadius = 5.f;
        fov->viewAngle = 90.f;
        fov->obstacleMask = guards_test::WallsMask();
        fov->meshRenderer = vision->AddComponent<engine::MeshRenderer>();
        fov->SetEnabledRaw(searching);
        auto mark = std::make_unique<GameObject>("Exclamation");
        mark->transform().SetLocalScale(Vec3{0.f});
        auto fx = std::make_unique<GameObject>("DeathFX");
        auto* particles = fx->AddComponent<engine::ParticleSystem>();
        particles->playOnAwake = false;
        auto* cop = proto->AddComponent<Cop>();
        cop->fov = fov;
        cop->animator = proto->GetComponent<engine::Animator>();
        cop->navMeshAgent = agent;
        cop->exclamation = mark.get();
        cop->deathFX = particles;
        cop->meshRenderers = {engine::Ref<engine::BaseRenderer>(body)};
        proto->AddChildForClone(std::move(vision));
        proto->AddChildForClone(std::move(mark));
        proto->AddChildForClone(std::move(fx));
        GameObject* copy = scene->Instantiate(*proto);
        Cop& c = *copy->GetComponent<Cop>();
        c.onCaught.AddCall(*log, "Got");
        return c;
    }

    // The cop sees exactly these robbers from now on (its own search is off).
    static void Sees(Cop& cop, std::initializer_list<FlockAgent*> robbers) {
        cop.fov->visibleAgents.clear();
        for (FlockAgent* r : robbers) cop.fov->visibleAgents.emplace_back(r);
    }

    // A 20 x 20 floor with a navigation mesh over it.
    void Floor() {
        GameObject& level = scene->CreateGameObject("Level");
        Wall(Vec3{0.f, -0.5f, 0.f}, Vec3{20.f, 1.f, 20.f}, engine::Layers::NameToLayer("Ground"), "Floor")
            .SetParent(&level);
        auto* surface = level.AddComponent<engine::NavMeshSurface>();
        surface->walkableLayers = engine::LayerMask::Of(engine::Layers::NameToLayer("Ground"));
        surface->obstacleLayers = guards_test::WallsMask();
        surface->Build();
        ASSERT_TRUE(surface->mesh());
    }

    CatchLog* log = nullptr;
};

TEST_F(CopTest, CatchesOnTheFirstFrameAfterRefreshRate) {
    Cop& cop = MakeCop();
    FlockAgent& robber = Robber(Vec3{0.f, 0.f, 2.f});
    Sees(cop, {&robber});
    Frames(32);  // exactly 0.5 s in sight
    EXPECT_TRUE(robber.alive);
    EXPECT_TRUE(log->points.empty());
    EXPECT_EQ(cop.currentTime, 0.5f);
    Frame();
    EXPECT_FALSE(robber.alive);
    EXPECT_TRUE(crowd.aliveAgents.empty());
    EXPECT_EQ(log->points.size(), 1u);
    EXPECT_EQ(cop.currentTime, 0.f);
    EXPECT_EQ(cop.animator->state, "Catch");
}

TEST_F(CopTest, LeavingTheSightResetsTheWait) {
    Cop& cop = MakeCop();
    FlockAgent& robber = Robber(Vec3{0.f, 0.f, 2.f});
    Sees(cop, {&robber});
    Frames(30);
    Sees(cop, {});
    Frame();
    EXPECT_EQ(cop.currentTime, 0.f);
    Sees(cop, {&robber});
    Frames(30);
    EXPECT_TRUE(robber.alive);
    Frames(3);
    EXPECT_FALSE(robber.alive);
}

TEST_F(CopTest, EachCatchPointAveragesOnlyThatCatch) {
    Cop& cop = MakeCop();
    FlockAgent& a = Robber(Vec3{0.f, 0.f, 2.f});
    FlockAgent& b = Robber(Vec3{2.f, 0.f, 2.f});
    FlockAgent& c = Robber(Vec3{-2.f, 0.f, 4.f});
    Sees(cop, {&a, &b});
    Frames(33);
    Sees(cop, {&c});
    Frames(33);
    ASSERT_EQ(log->points.size(), 2u);
    EXPECT_EQ(log->points[0], (Vec3{1.f, 0.f, 2.f}));
    EXPECT_EQ(log->points[1], (Vec3{-2.f, 0.f, 4.f}));
    EXPECT_EQ(cop.visibleAgentsCenterPos, (Vec3{-2.f, 0.f, 4.f}));
    EXPECT_FALSE(a.alive || b.alive || c.alive);
}

TEST_F(CopTest, InvincibleRobbersEscapeButCountInTheCatchPoint) {
    Cop& cop = MakeCop();
    FlockAgent& safe = Robber(Vec3{0.f, 0.f, 4.f});
    FlockAgent& unlucky = Robber(Vec3{2.f, 0.f, 2.f});
    safe.GoToSafeDoor();
    Sees(cop, {&safe, &unlucky});
    Frames(33);
    EXPECT_TRUE(safe.alive);
    EXPECT_FALSE(unlucky.alive);
    ASSERT_EQ(log->points.size(), 1u);
    EXPECT_EQ(log->points[0], (Vec3{1.f, 0.f, 3.f}));
    ASSERT_EQ(crowd.aliveAgents.size(), 1u);
    EXPECT_EQ(crowd.aliveAgents[0], &safe);
}

TEST_F(CopTest, CatchingACaughtRobberAgainStillPlaysTheCatch) {
    Cop& cop = MakeCop();
    FlockAgent& robber = Robber(Vec3{0.f, 0.f, 2.f});
    Sees(cop, {&robber});  // the list stays as it is: the robber is listed again
    Frames(33 + 32);       // caught, and turned to the cop
    const engine::Quat turned = robber.transform().rotation();
    Frame();  // caught again
    EXPECT_EQ(log->points.size(), 2u);
    Frames(40);
    EXPECT_TRUE(cop.exclamation->activeSelf());
    EXPECT_TRUE(crowd.aliveAgents.empty());
    EXPECT_EQ(robber.transform().rotation(), turned);
}

TEST_F(CopTest, ExclamationPopsInAndOutAfterTwoSeconds) {
    Cop& cop = MakeCop();
    GameObject& mark = *cop.exclamation;
    EXPECT_FALSE(mark.activeSelf());  // hidden on creation
    FlockAgent& robber = Robber(Vec3{0.f, 0.f, 2.f});
    Sees(cop, {&robber});
    Frames(33);
    Sees(cop, {});
    EXPECT_TRUE(mark.activeSelf());
    EXPECT_EQ(mark.transform().localScale().x, 0.f);
    Frames(33);  // the pop-in is over
    EXPECT_FLOAT_EQ(mark.transform().localScale().x, 1.f);
    Frames(63);  // 1.5 s after the catch: the pop-out begins
    EXPECT_NEAR(mark.transform().localScale().x, 1.f, 0.02f);
    Frames(31);
    EXPECT_TRUE(mark.activeSelf());
    Frames(2);
    EXPECT_FALSE(mark.activeSelf());
    EXPECT_EQ(mark.transform().localScale().x, 0.f);
}

TEST_F(CopTest, ADeadCopVanishesAndCatchesNoOne) {
    Cop& cop = MakeCop();
    FlockAgent& robber = Robber(Vec3{0.f, 0.f, 2.f});
    Sees(cop, {&robber});
    Frames(10);
    cop.Death();
    EXPECT_FALSE(cop.fov->enabled());
    EXPECT_FALSE(cop.fov->meshRenderer->enabled());
    EXPECT_FALSE(cop.meshRenderers[0]->enabled());
    EXPECT_FALSE(cop.capsuleCollider->enabled());
    EXPECT_TRUE(cop.deathFX->isPlaying());
    Frames(64);
    EXPECT_TRUE(robber.alive);
    EXPECT_TRUE(log->points.empty());
    EXPECT_EQ(cop.fov->visibleAgents.size(), 1u);  // the vision keeps what it saw last
}

TEST_F(CopTest, CatchesWhatItsOwnVisionFinds) {
    Cop& cop = MakeCop(/*searching=*/true);
    FlockAgent& inSight = Robber(Vec3{0.f, 0.f, 3.f});
    FlockAgent& behind = Robber(Vec3{0.f, 0.f, -3.f});
    // The list fills at the first search (0.5 s), and the catch follows 0.5 s later.
    Frames(33 + 32);
    EXPECT_TRUE(inSight.alive);
    Frame();
    EXPECT_FALSE(inSight.alive);
    EXPECT_TRUE(behind.alive);
    (void)cop;
}

TEST_F(CopTest, AnAlertedCopWalksUntilItSeesRobbers) {
    Floor();
    Cop& cop = MakeCop();
    cop.Alerted(Vec3{0.f, 0.f, 6.f});
    EXPECT_TRUE(cop.navMeshAgent->hasPath());
    Frames(64);
    const float walked = cop.transform().position().z;
    EXPECT_GT(walked, 1.f);
    EXPECT_FALSE(cop.navMeshAgent->isStopped);
    FlockAgent& robber = Robber(Vec3{0.f, 0.f, 8.f});
    Sees(cop, {&robber});
    Frame();
    EXPECT_TRUE(cop.navMeshAgent->isStopped);
    const Vec3 stopped = cop.transform().position();
    Frames(10);
    EXPECT_EQ(cop.transform().position(), stopped);
}

TEST_F(CopTest, AnAlertWhileRobbersAreInSightStopsTheCopAtOnce) {
    Floor();
    Cop& cop = MakeCop();
    FlockAgent& robber = Robber(Vec3{0.f, 0.f, 2.f});
    Sees(cop, {&robber});
    cop.Alerted(Vec3{0.f, 0.f, 6.f});
    EXPECT_TRUE(cop.navMeshAgent->isStopped);
    Frames(20);
    EXPECT_EQ(cop.transform().position(), Vec3{0.f});
}

TEST_F(CopTest, ADeadCopIgnoresAlerts) {
    Floor();
    Cop& cop = MakeCop();
    cop.Death();
    cop.Alerted(Vec3{0.f, 0.f, 6.f});
    Frames(64);
    EXPECT_EQ(cop.transform().position(), Vec3{0.f});
}

TEST_F(CopTest, CatchPointAlertsOtherCops) {
    Floor();
    Cop& watcher = MakeCop();
    Cop& other = MakeCop();
    other.transform().SetPosition(Vec3{-6.f, 0.f, -6.f});
    watcher.onCaught.calls.clear();
    watcher.onCaught.AddCall(other, "Alerted");
    FlockAgent& robber = Robber(Vec3{3.f, 0.f, 4.f});
    Sees(watcher, {&robber});
    Frames(33);
    ASSERT_TRUE(other.navMeshAgent->hasPath());
    EXPECT_NEAR(other.navMeshAgent->destination().x, 3.f, 0.2f);
    EXPECT_NEAR(other.navMeshAgent->destination().z, 4.f, 0.2f);
}

}  // namespace

namespace {

// The vignette's cue: danger begins when a living robber is in a cone or a cop walks to an
// alert, and ends half a second after both are over (never in between).
TEST_F(CopTest, DangerIsARobberInSightOrAnAlertedCopAndEndsAfterACalmSpell) {
    Floor();
    Cop& cop = MakeCop();
    cop.refreshRate = 100.f;  // no catch: the robber stays in sight
    auto* watch = scene->CreateGameObject("Danger").AddComponent<game::DangerWatch>();
    watch->calmSeconds = 0.5f;
    watch->onDangerStarted.AddCall(*log, "DangerStarted");
    watch->onDangerEnded.AddCall(*log, "DangerEnded");
    FlockAgent& robber = Robber(Vec3{0.f, 0.f, 2.f});
    Frames(5);
    EXPECT_TRUE(log->danger.empty());
    // A dead robber in sight is no danger; a living one is, once.
    robber.alive = false;
    Sees(cop, {&robber});
    Frames(3);
    EXPECT_TRUE(log->danger.empty());
    robber.alive = true;
    Frames(10);
    EXPECT_EQ(log->danger, std::vector<std::string>{"started"});
    // Out of sight for less than the calm spell, then back: still one danger.
    Sees(cop, {});
    Frames(31);
    Sees(cop, {&robber});
    Frames(2);
    EXPECT_EQ(log->danger, std::vector<std::string>{"started"});
    // Out of sight for good: ended on the frame half a second (32 frames) later.
    Sees(cop, {});
    Frames(31);
    EXPECT_EQ(log->danger.size(), 1u);
    Frame();
    EXPECT_EQ(log->danger, (std::vector<std::string>{"started", "ended"}));
    // A cop sent to an alert is danger until it arrives or stops.
    cop.Alerted(Vec3{0.f, 0.f, 6.f});
    EXPECT_TRUE(cop.IsAlerted());
    Frame();
    EXPECT_EQ(log->danger.size(), 3u);
    Sees(cop, {&robber});  // it sees the robber and stops: still in danger while in sight
    Frame();
    EXPECT_FALSE(cop.IsAlerted());
    Sees(cop, {});
    Frames(40);
    EXPECT_EQ(log->danger, (std::vector<std::string>{"started", "ended", "started", "ended"}));
}

}  // namespace
