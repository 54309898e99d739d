// One robber of the authored template: moving and turning, selection, joining groups, death,
// capture and the cage, the end-of-level celebration and the reference point.
#include "CrowdFixture.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace crowdtest {
namespace {

using game::FlockAgent;
using game::FlockCore;

// Wants no move at all, so each test drives its robbers by hand.
class StillBehaviour : public game::FlockBehaviour {
public:
    Vec3 CalculateMove(FlockAgent&, const game::FlockContext&, FlockCore&) override { return Vec3{0.f}; }
};

class FlockAgentTest : public CrowdFixture {
protected:
    void SetUp() override {
        CrowdFixture::SetUp();
        core = MakeCore(4, [this](FlockCore& c) { c.behaviour = &still; });
        MakeLevel({{0.f, 0.f, 0.f}}, 4);
        core->SpawnRobbers();
        Step(4);  // everyone has joined the spawn group
        engine::Log::ClearRecorded();
    }
    float Speed(FlockAgent& a) { return glm::length(a.body()->velocity()); }
    // A death callback that counts.
    struct Counter : engine::Object {
        int calls = 0;
        void Hit() { ++calls; }
    };
    struct Guard : engine::Component {};

    StillBehaviour still;
    FlockCore* core = nullptr;
};

TEST_F(FlockAgentTest, MovePushesTheBodyAndNeverLeavesItFasterThanTen) {
    FlockAgent& a = Agent(0);
    a.body()->SetVelocity(Vec3{30.f, 0.f, 40.f});
    a.Move(Vec3{0.f});
    EXPECT_NEAR(Speed(a), 10.f, 1e-4f);
    EXPECT_NEAR(a.animator->GetFloat("Velocity"), 50.f / 5.f, 1e-4f) << "the speed before the push, over 5";

    FlockAgent& b = Agent(1);
    b.body()->SetVelocity(Vec3{0.f});
    for (int i = 0; i < 64; ++i) {
        b.Move(Vec3{5.f, 0.f, 0.f});
        Step();
    }
    EXPECT_GT(b.body()->velocity().x, 1.f) << "pushed along +x";
    EXPECT_NEAR(b.body()->velocity().y, 0.f, 1e-6f) << "a planar body";
    EXPECT_GT(b.transform().forward().x, 0.99f) << "turned to face its way";

    // One Move turns by the factor 10 x the frame time, not all the way: from facing +z to a
    // way along +x, the normalised blend of the two rotations (angles worked out by hand).
    struct Turn {
        float dt, degrees;
    };
    for (const Turn t : {Turn{1.f / 64.f, 13.2091f}, Turn{1.f / 32.f, 27.3416f}}) {
        FlockAgent& c = Agent(2);
        c.body()->SetRotation(engine::Quat{1.f, 0.f, 0.f, 0.f});
        c.body()->SetVelocity(Vec3{3.f, 0.f, 0.f});
        engine::Time::deltaTime = t.dt;
        c.Move(Vec3{0.f});
        const Vec3 f = c.body()->rotation() * Vec3{0.f, 0.f, 1.f};
        EXPECT_NEAR(std::atan2(f.x, f.z) * engine::math::kRad2Deg, t.degrees, 0.01f) << "frame time " << t.dt;
    }
}

TEST_F(FlockAgentTest, ACelebratingRobberIgnoresMoves) {
    FlockAgent& a = Agent(0);
    a.animator->SetFloat("Velocity", 0.25f);
    a.onOutLevelPoint = true;
    a.body()->SetVelocity(Vec3{0.f, 0.f, 3.f});
    const engine::Quat before = a.transform().rotation();
    a.Move(Vec3{5.f, 0.f, 0.f});
    EXPECT_EQ(a.animator->GetFloat("Velocity"), 0.25f);
    EXPECT_EQ(a.transform().rotation(), before);
    EXPECT_EQ(a.body()->velocity(), (Vec3{0.f, 0.f, 3.f}));
}

TEST_F(FlockAgentTest, ASelectedRobberStandingStillFacesThePlayer) {
    FlockAgent& a = Agent(0);
    a.transform().SetPosition(Vec3{5.f, 0.f, 5.f});
    a.transform().SetRotation(engine::math::Euler(0.f, 90.f, 0.f));
    a.Selected();
    EXPECT_TRUE(a.selected);
    for (int i = 0; i < 64; ++i) {
        a.body()->SetVelocity(Vec3{0.f});
        a.Move(Vec3{0.f});
        Step();
    }
    // The camera stands at (0, 20, -12): seen from the robber, towards -x and -z.
    const Vec3 toCam = glm::normalize(Vec3{-5.f, 0.f, -17.f});
    EXPECT_GT(glm::dot(a.transform().forward(), toCam), 0.999f);
    // Not selected, a still robber keeps its heading.
    a.Unselected();
    const engine::Quat held = a.transform().rotation();
    a.Move(Vec3{0.f});
    EXPECT_EQ(a.transform().rotation(), held);
}

TEST_F(FlockAgentTest, SelectionLeavesTheGroupAndPulsesTheOutline) {
    FlockAgent& a = Agent(0);
    ASSERT_EQ(a.groupIndex, 0);
    a.Selected();
    EXPECT_EQ(a.groupIndex, -1);
    Step(16);  // a quarter second into the half-second pulse
    EXPECT_GT(a.outlinewidth, 0.f);
    EXPECT_LT(a.outlinewidth, FlockAgent::kOutlineWidth);
    a.Unselected();
    const float held = a.outlinewidth;
    Step(8);
    EXPECT_EQ(a.outlinewidth, held) << "the pulse stops with the selection";
}

TEST_F(FlockAgentTest, MembersJoinANewGroupOneEveryHundredthOfASecond) {
    // Frames of 1/64 s: member i joins on the first frame at which i x 0.01 s has passed, and
    // never within the call.
    const int g = groups->CreateNewGroup(Vec3{0.f, 0.f, 9.f}, 0.5f, crowd->aliveAgents, {});
    const int expectedFrame[] = {1, 1, 2, 2};
    for (int frame = 0; frame <= 3; ++frame) {
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(Agent(i).groupIndex == g, frame >= expectedFrame[i])
                << "member " << i << " frame " << frame;
        Step();
    }
}

TEST_F(FlockAgentTest, DeathRunsItsCallbacksOnceAndTakesTheRobberOutOfPlay) {
    FlockAgent& a = Agent(1);
    Counter counter;
    a.AddOnDeath(game::Callback<>::Bind<&Counter::Hit>(counter));
    a.AddOnDeath(game::Callback<>::Bind<&Counter::Hit>(counter));  // the same callback twice: once
    a.Selected();
    crowd->selectedAgents.emplace_back(&a);
    a.Death();
    a.Death();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_FALSE(a.alive);
    EXPECT_FALSE(a.selected) << "unselected first";
    EXPECT_EQ(crowd->selectedAgents.size(), 1u) << "the drawing control keeps its list";
    EXPECT_TRUE(a.body()->isKinematic);
    EXPECT_FALSE(a.agentCollider()->enabled());
    for (auto& r : a.aliveRenderers) EXPECT_FALSE(r->enabled());
    EXPECT_EQ(crowd->aliveAgents.size(), 3u);
    for (auto& r : crowd->aliveAgents) EXPECT_NE(r.get(), &a);
    EXPECT_TRUE(a.gameObject().activeSelf()) << "it stays in the pool where it fell";
}

TEST_F(FlockAgentTest, CallbacksOfAFreedObjectAreSkipped) {
    FlockAgent& a = Agent(0);
    auto counter = std::make_unique<Counter>();
    a.AddOnDeath(game::Callback<>::Bind<&Counter::Hit>(*counter));
    counter.reset();
    a.Death();  // must not touch freed memory
    EXPECT_FALSE(a.alive);
}

TEST_F(FlockAgentTest, ACaughtRobberStopsFacesTheGuardShowsItsCageAndFadesASecondLater) {
    FlockAgent& a = Agent(0);
    a.transform().SetPositionAndRotation(Vec3{0.f, 0.f, 0.f}, engine::math::Euler(0.f, 0.f, 0.f));
    engine::GameObject& guard = scene->CreateGameObject("Guard");
    guard.transform().SetPosition(Vec3{10.f, 0.f, 0.f});
    auto* guardComponent = guard.AddComponent<Guard>();
    Counter counter;
    a.AddOnDeath(game::Callback<>::Bind<&Counter::Hit>(counter));
    const Vec3 cageBefore = a.cage()->transform().position();
    const Vec3 cageRest = a.cage()->transform().localPosition();

    a.Caught(*guardComponent);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_FALSE(a.alive);
    EXPECT_TRUE(a.body()->isKinematic);
    EXPECT_EQ(crowd->aliveAgents.size(), 3u) << "out of the living at the moment of capture";
    EXPECT_TRUE(a.caged());
    EXPECT_NEAR(a.cage()->transform().position().y, cageBefore.y + 2.f, 1e-5f);
    EXPECT_TRUE(a.animator->IsTriggerSet("Caught") || a.animator->state == "Caught");

    Step(32);  // half a second: facing the guard (+x)
    EXPECT_GT(a.transform().forward().x, 0.999f);
    EXPECT_TRUE(a.aliveRenderers.front()->enabled());
    Step(33);  // past one second
    for (auto& r : a.aliveRenderers) EXPECT_FALSE(r->enabled());
    EXPECT_TRUE(a.caged()) << "the cage stays";

    a.Caught(*guardComponent);
    EXPECT_EQ(counter.calls, 1) << "caught once";

    // The next attempt: back in play, uncaged, the cage back at its rest place.
    core->InitAll();
    core->SpawnRobbers();
    EXPECT_TRUE(a.alive);
    EXPECT_FALSE(a.caged());
    EXPECT_EQ(a.cage()->transform().localPosition(), cageRest);
    for (auto& r : a.aliveRenderers) EXPECT_TRUE(r->enabled());
}

TEST_F(FlockAgentTest, AnInvincibleRobberCannotDieBeCaughtOrBeSelected) {
    FlockAgent& a = Agent(0);
    a.GoToSafeDoor();
    EXPECT_TRUE(a.agentCollider()->isTrigger);
    a.Death();
    a.Caught(*core);
    a.Selected();
    EXPECT_TRUE(a.alive);
    EXPECT_FALSE(a.selected);
    EXPECT_FALSE(a.caged());
    core->InitAll();
    EXPECT_FALSE(a.invicible);
    EXPECT_FALSE(a.agentCollider()->isTrigger);
}

TEST_F(FlockAgentTest, CelebratesOnceStillThenFacesThePlayer) {
    FlockAgent& a = Agent(0);
    a.transform().SetRotation(engine::math::Euler(0.f, 30.f, 0.f));
    a.body()->SetVelocity(Vec3{0.f});
    a.GoOutLevel();
    Step(63);
    EXPECT_FALSE(a.onOutLevelPoint) << "waits a second first";
    Step(2);
    EXPECT_TRUE(a.onOutLevelPoint);
    Step(70);
    EXPECT_LT(a.transform().forward().z, -0.999f) << "turned to face negative z";
}

TEST_F(FlockAgentTest, TheReferencePointLiesOnTheFloorBehindTheRobberAsSeenFromTheCamera) {
    FlockAgent& a = Agent(0);
    a.transform().SetPosition(Vec3{40.f, 0.f, 40.f});
    Step();
    // The line from the camera (0, 20, -12) through (40, 1, 40) meets the floor (y = 0)
    // 20/19 of the way along.
    const Vec3 cam{0.f, 20.f, -12.f};
    const Vec3 expected = cam + (Vec3{40.f, 1.f, 40.f} - cam) * (20.f / 19.f);
    const Vec3 got = a.refPoint->transform().position();
    EXPECT_NEAR(got.x, expected.x, 1e-3f);
    EXPECT_NEAR(got.y, 0.f, 1e-3f);
    EXPECT_NEAR(got.z, expected.z, 1e-3f);
}

}  // namespace
}  // namespace crowdtest
