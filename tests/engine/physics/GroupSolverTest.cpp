// A group's own solver: the world moves the group's bodies itself, Bullet gives them no
// contacts but still reports their triggers and finds them in queries, and bodies change hands
// between Bullet and the solver without losing their speed.
#include <functional>
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

constexpr float kDt = 0.02f;

class RecordingSolver final : public GroupSolver {
public:
    std::vector<std::string> calls;
    std::function<void(float)> onVelocities, onPositions;
    void SolveVelocities(float dt) override {
        calls.push_back("velocities");
        if (onVelocities) onVelocities(dt);
    }
    void SolvePositions(float dt) override {
        calls.push_back("positions");
        if (onPositions) onPositions(dt);
    }
};

class GroupSolverTest : public PhysicsFixture {
protected:
    // A robber-like body: planar capsule of contact group `group`.
    Rigidbody& Walker(const std::string& name, const Vec3& pos, int group = 1) {
        GameObject& g = Make(name, pos);
        Rigidbody& rb = Body(g);
        rb.planar = true;
        rb.contactGroup = group;
        auto* c = g.AddComponent<CapsuleCollider>();
        c->radius = 0.3f;
        c->height = 1.4f;
        c->center = Vec3{0.f, 0.7f, 0.f};
        return rb;
    }
    void Wall(const Vec3& pos) { Box(Make("Wall", pos), Vec3{0.5f, 2.f, 4.f}); }
    void StepDt(int steps = 1) {
        for (int i = 0; i < steps; ++i) world().Step(kDt);
    }

    RecordingSolver solver;
};

TEST_F(GroupSolverTest, MovesItsGroupsBodiesByTheirVelocityAfterTheForces) {
    Rigidbody& rb = Walker("W", {0.f, 0.f, 0.f});
    world().SetGroupSolver(1, &solver);
    rb.SetVelocity({1.f, 0.f, 0.f});
    rb.AddForce({0.f, 0.f, 2.f}, ForceMode::Acceleration);
    Vec3 seen{0.f};
    solver.onVelocities = [&](float dt) {
        EXPECT_EQ(dt, kDt);
        seen = rb.velocity();
    };
    StepDt();
    EXPECT_EQ(solver.calls, (std::vector<std::string>{"velocities", "positions"}));
    EXPECT_EQ(seen, (Vec3{1.f, 0.f, 2.f * kDt})) << "the step's forces come before the solver";
    EXPECT_EQ(rb.position(), seen * kDt);
    EXPECT_FALSE(rb.IsSleeping());
    // Velocities the solver writes are the ones the bodies move by.
    solver.onVelocities = [&](float) { rb.SetVelocity({0.f, 0.f, -3.f}); };
    const Vec3 before = rb.position();
    StepDt();
    EXPECT_EQ(rb.position(), (before + Vec3{0.f, 0.f, -3.f * kDt}));
    // Other groups and ungrouped bodies are Bullet's: the wall stops them, not this one.
    Wall({1.f, 0.f, 10.f});
    Rigidbody& other = Walker("Other", {0.f, 0.f, 10.f}, 2);
    Rigidbody& mine = Walker("Mine", {0.f, 0.f, 14.f});
    Wall({1.f, 0.f, 14.f});
    solver.onVelocities = [&](float) {
        other.SetVelocity({5.f, 0.f, 0.f});
        mine.SetVelocity({5.f, 0.f, 0.f});
    };
    StepDt(30);
    EXPECT_LT(other.position().x, 0.5f) << "Bullet's wall holds a body of another group";
    EXPECT_GT(mine.position().x, 2.f) << "the solver owns every contact of its group";
}

TEST_F(GroupSolverTest, BodiesMeetTriggersAndQueriesAtTheirSolvedPose) {
    Rigidbody& rb = Walker("W", {0.f, 0.f, 0.f});
    Log(rb.gameObject());
    GameObject& volume = Make("Volume", {0.f, 0.5f, 3.f});
    Box(volume, Vec3{2.f, 1.f, 1.f}, true);
    Log(volume);
    world().SetGroupSolver(1, &solver);
    StepDt();
    Take();
    // A correction after the move is where Bullet's step sees the body: it enters at once.
    solver.onPositions = [&](float) { rb.MovePosition({0.f, 0.f, 3.f}); };
    StepDt();
    EXPECT_EQ(Take(), (std::vector<std::string>{"W+Volume", "Volume+W"}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.f, 0.7f, 1.f}, {0.f, 0.f, 1.f}, hit, 10.f, LayerMask::Everything(),
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_NEAR(hit.point.z, 2.7f, 0.01f);
    EXPECT_TRUE(Physics::OverlapSphereFixed({0.f, 0.7f, 3.f}, 0.5f, LayerMask::Everything(),
                                            QueryTriggerInteraction::Ignore)
                    .empty())
        << "a body the world moves is no fixed collider";
    // Moved by its velocity alone, it leaves the volume the next step.
    solver.onPositions = nullptr;
    rb.SetVelocity({0.f, 0.f, 100.f});
    StepDt();
    EXPECT_EQ(Take(), (std::vector<std::string>{"W-Volume", "Volume-W"}));
    // A query between steps sees a teleport at once.
    rb.SetPosition({5.f, 0.f, 0.f});
    EXPECT_EQ(Physics::OverlapSphere({5.f, 0.7f, 0.f}, 0.1f, LayerMask::Everything(),
                                     QueryTriggerInteraction::Ignore)
                  .size(),
              1u);
}

TEST_F(GroupSolverTest, BodiesChangeHandsWithTheirSpeed) {
    Rigidbody& rb = Walker("W", {0.f, 0.f, 0.f});
    rb.SetVelocity({0.f, 0.f, 2.f});
    StepDt();
    EXPECT_NEAR(rb.velocity().z, 2.f, 1e-5f);
    world().SetGroupSolver(1, &solver);
    EXPECT_EQ(world().groupSolver(1), &solver);
    Vec3 before = rb.position();
    StepDt();
    EXPECT_NEAR(rb.velocity().z, 2.f, 1e-5f) << "handed to the solver";
    EXPECT_EQ(solver.calls.size(), 2u);
    EXPECT_NEAR(rb.position().z - before.z, 2.f * kDt, 1e-6f);
    world().SetGroupSolver(1, nullptr);
    before = rb.position();
    StepDt();
    EXPECT_NEAR(rb.velocity().z, 2.f, 1e-5f) << "handed back to Bullet";
    EXPECT_NEAR(rb.position().z - before.z, 2.f * kDt, 1e-5f);
    EXPECT_EQ(solver.calls.size(), 2u);
    // Becoming kinematic stops a body whoever moved it.
    world().SetGroupSolver(1, &solver);
    StepDt();
    rb.isKinematic = true;
    StepDt();
    EXPECT_EQ(rb.velocity(), Vec3{0.f});
    rb.isKinematic = false;
    before = rb.position();
    StepDt();
    EXPECT_EQ(rb.position(), before);
}

}  // namespace
}  // namespace physics_test
