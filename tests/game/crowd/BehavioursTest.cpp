// The steering behaviours on hand-made neighbourhoods.
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/core/Time.h"
#include "game/crowd/AlignmentBehaviour.h"
#include "game/crowd/AvoidanceBehaviour.h"
#include "game/crowd/CohesionBehaviour.h"
#include "game/crowd/CompositeBehaviour.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/FlockCore.h"
#include "game/crowd/StayInRadiusBehaviour.h"
#include "game/crowd/SteeredCohesionBehaviour.h"
#include "game/crowd/TargetBehaviour.h"
#include "game/crowd/WayFollowBehaviour.h"

namespace {

using engine::Vec3;
using game::FlockContext;

// A robber at `self` facing `forward`, with neighbours at `positions` facing `forwards`.
struct Neighbourhood {
    std::vector<Vec3> positions, forwards;
    FlockContext context;

    Neighbourhood(Vec3 self, Vec3 forward, std::vector<Vec3> p, std::vector<Vec3> f = {})
        : positions(std::move(p)), forwards(std::move(f)) {
        forwards.resize(positions.size(), Vec3{0.f, 0.f, 1.f});
        context.position = self;
        context.forward = forward;
        for (size_t i = 0; i < positions.size(); ++i) context.neighbours.push_back(static_cast<int>(i));
        context.Bind(positions.data(), forwards.data());
    }
};

void ExpectVec(const Vec3& got, const Vec3& want, float tol = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Returns a fixed move, whatever it is asked.
class FixedBehaviour : public game::FlockBehaviour {
public:
    explicit FixedBehaviour(Vec3 m) : move(m) {}
    void Init() override { ++inits; }
    Vec3 CalculateMove(game::FlockAgent&, const FlockContext&, game::FlockCore&) override { return move; }
    Vec3 move;
    int inits = 0;
};

class BehavioursTest : public EngineTest {
protected:
    void SetUp() override {
        core.neighbourRadius = 2.f;
        core.avoidanceRadiusMuliplier = 0.5f;  // avoidance within 1 unit
        core.RecomputeSquares();
        engine::Time::deltaTime = 1.f / 64.f;
    }
    game::FlockAgent agent;
    game::FlockCore core;
};

TEST_F(BehavioursTest, CompositeEntriesContributeAtMostTheirWeight) {
    FixedBehaviour longMove(Vec3{0.f, 0.f, 10.f}), shortMove(Vec3{0.1f, 0.f, 0.f}),
        anything(Vec3{5.f, 0.f, 5.f}), zero(Vec3{0.f}), backward(Vec3{0.f, 0.f, -0.8f}),
        sideways(Vec3{-1.4f, 0.f, 0.f});
    game::CompositeBehaviour composite;
    // The clip compares the squared length with the squared weight: the last two entries lie
    // where comparing with the weight itself would clip the wrong one.
    composite.behaviours = {{&longMove, 2.f},    // 20 long: clipped to 2
                            {&shortMove, 3.f},   // 0.3 long: kept whole
                            {&anything, 0.f},    // weight 0: nothing
                            {&zero, 5.f},        // zero move: skipped
                            {nullptr, 1.f},      // an empty entry: skipped
                            {&backward, 3.f},    // 2.4 long (5.76 > 3 but < 9): kept whole
                            {&sideways, 0.5f}};  // 0.7 long (0.49 < 0.5 but > 0.25): clipped to 0.5
    Neighbourhood n({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {});
    ExpectVec(composite.CalculateMove(agent, n.context, core), Vec3{0.3f - 0.5f, 0.f, 2.f - 2.4f});

    composite.Init();
    EXPECT_EQ(longMove.inits, 1);
    EXPECT_EQ(zero.inits, 1);
}

TEST_F(BehavioursTest, ACompositeInsideItselfDoesNotRecurseForever) {
    FixedBehaviour step(Vec3{1.f, 0.f, 0.f});
    game::CompositeBehaviour composite;
    composite.behaviours = {{&step, 1.f}, {&composite, 1.f}};
    composite.Init();
    Neighbourhood n({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {});
    ExpectVec(composite.CalculateMove(agent, n.context, core), Vec3{1.f, 0.f, 0.f});
    EXPECT_TRUE(composite.Contains(&step));
}

TEST_F(BehavioursTest, AlignmentAveragesHeadingsOnTheGround) {
    game::AlignmentBehaviour alignment;
    const Vec3 tilted = glm::normalize(Vec3{0.f, 0.5f, 1.f});
    Neighbourhood alone({0.f, 0.f, 0.f}, tilted, {});
    EXPECT_EQ(alignment.CalculateMove(agent, alone.context, core), tilted)
        << "no neighbour: its own forward, as is";
    Neighbourhood two({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {{1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}},
                      {{1.f, 0.f, 0.f}, Vec3{0.f, 0.6f, 0.8f}});
    ExpectVec(alignment.CalculateMove(agent, two.context, core), Vec3{0.5f, 0.f, 0.4f});
}

TEST_F(BehavioursTest, AvoidanceCountsOnlyNeighboursStrictlyInside) {
    game::AvoidanceBehaviour avoidance;
    Neighbourhood none({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {});
    EXPECT_EQ(avoidance.CalculateMove(agent, none.context, core), Vec3{0.f});
    // At exactly the avoidance radius (1) adds nothing; inside each adds its full offset.
    Neighbourhood n({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f},
                    {{1.f, 0.f, 0.f}, {0.f, 0.f, 0.5f}, {0.f, 0.f, -0.25f}, {-1.5f, 0.f, 0.f}});
    ExpectVec(avoidance.CalculateMove(agent, n.context, core), Vec3{0.f, 0.f, (-0.5f + 0.25f) / 2.f});
    Neighbourhood onlyEdge({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {{0.f, 0.f, 1.f}});
    EXPECT_EQ(avoidance.CalculateMove(agent, onlyEdge.context, core), Vec3{0.f});
}

TEST_F(BehavioursTest, CohesionHeadsForTheNeighboursCentre) {
    game::CohesionBehaviour cohesion;
    cohesion.Init();  // nothing to prepare, safe to call
    Neighbourhood n({1.f, 2.f, 1.f}, {0.f, 0.f, 1.f}, {{2.f, 0.f, 0.f}, {0.f, 0.f, 4.f}});
    ExpectVec(cohesion.CalculateMove(agent, n.context, core), Vec3{0.f, 0.f, 1.f});
    Neighbourhood none({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {});
    EXPECT_EQ(cohesion.CalculateMove(agent, none.context, core), Vec3{0.f});
}

TEST_F(BehavioursTest, SteeredCohesionTurnsSmoothlyOnTheGround) {
    game::SteeredCohesionBehaviour steered;
    // Facing +x, the neighbours' centre straight ahead along +z: the move starts from the
    // heading and swings towards +z over a few frames, staying on the ground.
    Neighbourhood n({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {{-1.f, 0.f, 2.f}, {1.f, 0.f, 2.f}});
    Vec3 first = steered.CalculateMove(agent, n.context, core);
    EXPECT_EQ(first.y, 0.f);
    EXPECT_GT(first.x, 0.5f) << "still mostly the heading";
    EXPECT_GT(first.z, 0.f) << "already turning to the centre";
    Vec3 m = first;
    for (int i = 0; i < 200; ++i) m = steered.CalculateMove(agent, n.context, core);
    EXPECT_GT(m.z, first.z);
    EXPECT_NE(steered.currentVelocity, engine::Vec2{0.f}) << "one state for the asset";
    Neighbourhood none({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {});
    EXPECT_EQ(steered.CalculateMove(agent, none.context, core), Vec3{0.f});
}

TEST_F(BehavioursTest, CirclesPullBackFromTheirEdge) {
    game::StayInRadiusBehaviour stay;
    stay.center = {0.f, 5.f, 0.f};  // only x and z count
    stay.radius = 4.f;
    game::WayFollowBehaviour follow;
    follow.center = stay.center;
    follow.radius = stay.radius;
    struct Case {
        Vec3 p, want;
    };
    const Case cases[] = {
        {{3.9f, 0.f, 0.f}, {0.f, 0.f, 0.f}},           // inside: silent
        {{4.f, 0.f, 0.f}, {-4.f, 0.f, 0.f}},           // t = 1: the full offset
        {{8.f, 0.f, 0.f}, {-8.f * 4.f, 0.f, 0.f}},     // t = 2: offset x 4
        {{0.f, 1.f, -6.f}, {0.f, -2.3125f, 13.875f}},  // t² = 37/16; the robber's height is kept
    };
    for (const Case& c : cases) {
        Neighbourhood n(c.p, {0.f, 0.f, 1.f}, {});
        ExpectVec(stay.CalculateMove(agent, n.context, core), c.want, 1e-4f);
        ExpectVec(follow.CalculateMove(agent, n.context, core), c.want, 1e-4f);
    }
}

TEST_F(BehavioursTest, TargetIsAUnitDirectionMadeHorizontal) {
    game::TargetBehaviour target;
    target.SetTargetPoint({3.f, 0.f, 4.f});
    Neighbourhood level({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {});
    ExpectVec(target.CalculateMove(agent, level.context, core), Vec3{0.6f, 0.f, 0.8f});
    target.SetTargetPoint({0.f, 3.f, 4.f});  // above the robber: shorter than 1
    ExpectVec(target.CalculateMove(agent, level.context, core), Vec3{0.f, 0.f, 0.8f});
}

}  // namespace
