// Bodies: forces between steps, sleeping, kinematic pushes, planar crowd bodies, constraints.
#include "PhysicsFixture.h"
#include "engine/core/LoadContext.h"

namespace physics_test {
namespace {

// Drives single bodies and small crowds through a physics scene and checks the speeds, poses,
// sleep states and pair counts that come out. A test builds objects with the fixture's helpers,
// gives them forces, velocities or transform moves, advances the scene, then reads the result from
// the body or its transform. Pushes wait for the next fixed step of 0.02 s, so the order of push,
// step and check decides the expected numbers. Tests that need several independent runs put a new
// Scene into the shared scene pointer, replacing the old world.
class RigidbodyTest : public PhysicsFixture {
protected:
    // A robber-like body: planar capsule standing on the floor plane.
    Rigidbody& Robber(GameObject& g) {
        auto* c = g.AddComponent<CapsuleCollider>();
        c->radius = 0.4f;
        c->height = 2.f;
        // With height 2, a centre at y 1 makes the capsule span y 0 to 2: the origin is at the
        // feet, so a robber placed at y 0 stands on the floor.
        c->center = Vec3{0.f, 1.f, 0.f};
        Rigidbody& rb = Body(g);
        rb.planar = true;
        return rb;
    }
    // The box is 1 thick and centred at y -0.5, so its top is exactly y 0. Having no Rigidbody, it
    // is a static collider.
    GameObject& Floor() {
        GameObject& f = Make("Floor", Vec3{0.f, -0.5f, 0.f});
        Box(f, Vec3{100.f, 1.f, 100.f});
        return f;
    }
};

TEST_F(RigidbodyTest, ForcesAddedBetweenStepsAccumulate) {
    // 60 frames a second, 50 steps: the first frame has no step; its push waits for the next.
    GameObject& g = Make("R", Vec3{0.f});
    Box(g);
    Rigidbody& rb = Body(g);
    const Vec3 a{1.f, 0.f, 0.f};
    const float frame = 1.f / 60.f;
    struct Row {
        int frame;
        float expectedSpeed;  // pushes consumed so far x a x fixed delta
    };
    // Steps fall in frames 2, 3, 4, 5 and 6.
    const Row rows[] = {{1, 0.f}, {2, 0.04f}, {3, 0.06f}, {4, 0.08f}, {5, 0.10f}, {6, 0.12f}};
    for (const Row& r : rows) {
        rb.AddForce(a, ForceMode::Acceleration);  // as an Update would, between steps
        // Unused time carries over: frame 1 holds 0.0167 s, too short for a step; frame 2 reaches
        // 0.0333 s, steps once and uses both waiting pushes, 2 x 1 x 0.02 = 0.04. From frame 3 on,
        // one push meets one step and adds 0.02.
        scene->Step(frame);
        EXPECT_NEAR(rb.velocity().x, r.expectedSpeed, 1e-5f) << "frame " << r.frame;
    }
}

TEST_F(RigidbodyTest, ForceModesReadTheirVectorsDifferently) {
    struct Row {
        ForceMode mode;
        float mass;
        float expectedSpeed;  // after one 0.02 s step of a 10-unit push
    };
    // Force and Impulse are divided by the mass, Force and Acceleration multiplied by the step: 10
    // / 2 x 0.02 = 0.1, 10 x 0.02 = 0.2, 10 / 2 = 5, and a plain 10.
    const Row rows[] = {{ForceMode::Force, 2.f, 0.1f},
                        {ForceMode::Acceleration, 2.f, 0.2f},
                        {ForceMode::Impulse, 2.f, 5.f},
                        {ForceMode::VelocityChange, 2.f, 10.f}};
    for (const Row& r : rows) {
        // A new scene for each row, or the previous row's box would overlap this one at the origin
        // and disturb its speed.
        scene = std::make_unique<Scene>();
        GameObject& g = Make("B", Vec3{0.f});
        Box(g);
        Rigidbody& rb = Body(g);
        rb.mass = r.mass;
        rb.AddForce(Vec3{10.f, 0.f, 0.f}, r.mode);
        EXPECT_EQ(rb.velocity().x, 0.f) << "applied only at the step";
        Step();
        EXPECT_NEAR(rb.velocity().x, r.expectedSpeed, 1e-4f) << static_cast<int>(r.mode);
    }
}

TEST_F(RigidbodyTest, VelocityMovesTheTransformAndDragSlowsIt) {
    GameObject& g = Make("B", Vec3{0.f});
    Box(g);
    Rigidbody& rb = Body(g);
    rb.drag = 5.f;
    rb.SetVelocity(Vec3{10.f, 0.f, 0.f});
    Step();
    // Damped once: 10 x (1 - 5 x 0.02) = 9, then moved for one step.
    EXPECT_NEAR(rb.velocity().x, 9.f, 1e-4f);
    // 0.18 and not 0.2: velocity is damped first, and the damped value moves the body.
    EXPECT_NEAR(g.transform().position().x, 9.f * 0.02f, 1e-4f);
    rb.maxLinearVelocity = 2.f;
    rb.SetVelocity(Vec3{10.f, 0.f, 0.f});
    Step();
    // Drag turns 10 into 9, then the limit cuts it to 2. Limiting before drag would leave 1.8.
    EXPECT_NEAR(glm::length(rb.velocity()), 2.f, 1e-4f);
}

TEST_F(RigidbodyTest, WritesToTheBodyPoseReachTheTransformAtOnce) {
    GameObject& g = Make("B", Vec3{0.f});
    Box(g);
    Rigidbody& rb = Body(g);
    rb.SetPosition(Vec3{1.f, 2.f, 3.f});
    EXPECT_EQ(g.transform().position(), (Vec3{1.f, 2.f, 3.f}));
    rb.SetRotation(math::Euler(0.f, 90.f, 0.f));
    EXPECT_NEAR(math::Angle(g.transform().rotation(), math::Euler(0.f, 90.f, 0.f)), 0.f, 1e-3f);
    // With no velocity, a step must keep the written pose, not restore an older one.
    Step();
    EXPECT_NEAR(glm::distance(g.transform().position(), Vec3{1.f, 2.f, 3.f}), 0.f, 1e-5f);
}

TEST_F(RigidbodyTest, BodiesSleepAndForcesWakeThem) {
    GameObject& g = Make("B", Vec3{0.f});
    Box(g);
    Rigidbody& rb = Body(g);
    GameObject& k = Make("K", Vec3{5.f, 0.f, 0.f});
    Box(k);
    Rigidbody& kin = Body(k, true);
    Step(150);  // three seconds at rest
    EXPECT_TRUE(rb.IsSleeping());
    EXPECT_FALSE(kin.IsSleeping());  // kinematic bodies never sleep
    rb.AddForce(Vec3{0.f, 0.f, 1.f}, ForceMode::VelocityChange);
    // Adding the force wakes the body at once, before any step has used it.
    EXPECT_FALSE(rb.IsSleeping());
    Step();
    EXPECT_GT(g.transform().position().z, 0.f);
}

TEST_F(RigidbodyTest, GravityPullsFullBodiesOntoTheFloor) {
    Floor();
    GameObject& g = Make("Crate", Vec3{0.f, 3.f, 0.f});
    Box(g);
    Body(g, false, true);
    Step(150);
    EXPECT_NEAR(g.transform().position().y, 0.5f, 0.05f);
}

TEST_F(RigidbodyTest, KinematicBodyPushesDynamicOnesOutOfItsWay) {
    // A sliding door leaf moved by its transform, a robber standing in its way.
    Floor();
    GameObject& leaf = Make("Leaf", Vec3{0.f, 1.f, 0.f});
    Box(leaf, Vec3{1.f, 2.f, 4.f});
    Body(leaf, true);
    GameObject& robber = Make("Robber", Vec3{1.5f, 0.f, 0.f});
    Robber(robber);
    Step();
    // The leaf's front starts at 0.5 and the robber's near side at 1.5 - 0.4 = 1.1, so they meet
    // after 0.6 units, about 15 steps; the rest is pushing.
    for (int i = 0; i < 50; ++i) {
        leaf.transform().Translate(Vec3{0.04f, 0.f, 0.f});  // 2 m/s
        Step();
    }
    const float leafFront = leaf.transform().position().x + 0.5f;
    EXPECT_NEAR(leafFront, 2.5f, 1e-4f);
    // Exact touching would put the robber's centre one radius, 0.4, ahead of the front; 0.3
    // tolerates 0.1 of overlap.
    EXPECT_GT(robber.transform().position().x, leafFront + 0.3f);  // pushed ahead, not overlapped
    EXPECT_EQ(robber.transform().position().y, 0.f);
}

TEST_F(RigidbodyTest, PlanarBodiesStayOnTheirPlaneAndSkipTheFloor) {
    Floor();
    GameObject& wall = Make("Wall", Vec3{6.f, 1.f, 0.f});
    Box(wall, Vec3{1.f, 2.f, 10.f});
    wall.transform().SetRotation(math::Euler(30.f, 20.f, 10.f));  // tilted: contacts push up and down
    GameObject& a = Make("A", Vec3{0.f});
    Rigidbody& ra = Robber(a);
    GameObject& b = Make("B", Vec3{2.f, 0.f, 0.3f});
    Robber(b);
    Step();
    EXPECT_EQ(world().pairCount(), 0) << "planar bodies and their floor make no pair";
    for (int i = 0; i < 200; ++i) {
        // Only A is pushed, so B moves only when hit. The upward 2 would give a body free to rise
        // 8 m/s after 200 steps.
        ra.AddForce(Vec3{3.f, 2.f, 0.2f}, ForceMode::Acceleration);
        Step();
    }
    for (GameObject* g : {&a, &b}) {
        EXPECT_EQ(g->transform().position().y, 0.f) << g->name();
        const Quat q = g->transform().rotation();
        // With x and z at zero, the rotation can only be a turn about the vertical axis.
        EXPECT_NEAR(q.x, 0.f, 1e-6f) << g->name();
        EXPECT_NEAR(q.z, 0.f, 1e-6f) << g->name();
    }
    EXPECT_GT(b.transform().position().x, 2.5f);  // pushed along: robbers do meet each other
    EXPECT_LT(b.transform().position().x, 6.f);   // and the wall stops them
}

TEST_F(RigidbodyTest, FullBodiesOnTheFloorDoPair) {
    Floor();
    GameObject& g = Make("Crate", Vec3{0.f, 0.5f, 0.f});
    Box(g);
    Body(g, false, true);
    Step();
    EXPECT_EQ(world().pairCount(), 1);
}

TEST_F(RigidbodyTest, FreedConstraintsLetACrashedCarTumble) {
    Floor();
    GameObject& wall = Make("Wall", Vec3{3.f, 1.f, 3.2f});  // meets one corner of the car
    Box(wall, Vec3{1.f, 2.f, 6.f});
    GameObject& car = Make("Car", Vec3{0.f, 0.5f, 0.f});
    BoxCollider& box = Box(car, Vec3{2.f, 1.f, 1.f}, true);
    Rigidbody& rb = Body(car, false, true);
    rb.constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY;
    rb.SetVelocity(Vec3{5.f, 0.f, 0.f});
    Step(10);
    // Ten steps at 5 m/s cover 1 unit, so the car's front is at 2, still short of the wall's face
    // at 2.5.
    EXPECT_EQ(car.transform().rotation(), (Quat{1, 0, 0, 0}));
    // The crash: solid and free.
    box.isTrigger = false;
    rb.constraints = RigidbodyConstraints::None;
    // This push needs position y unfrozen. The wall begins at z 0.2 and the car reaches z 0.5, so
    // the hit is off centre and turns the car.
    rb.AddForce(Vec3{0.f, 3.f, 0.f}, ForceMode::VelocityChange);
    Step(60);
    EXPECT_GT(math::Angle(car.transform().rotation(), Quat{1, 0, 0, 0}), 5.f);
    EXPECT_LT(car.transform().position().x, 2.6f);  // pushed out of the wall, not through it
}

TEST_F(RigidbodyTest, ConstraintsAreAuthoredByName) {
    struct Row {
        const char* json;
        uint32_t bits;
        bool error;
    };
    using C = RigidbodyConstraints;
    const Row rows[] = {
        {R"(["FreezePositionY", "FreezeRotationX", "FreezeRotationZ"])",
         C::FreezePositionY | C::FreezeRotationX | C::FreezeRotationZ, false},
        {R"("FreezeRotation")", C::FreezeRotation, false},
        {R"(["FreezeAll"])", C::FreezeAll, false},
        {R"([])", C::None, false},
        {R"(["FreezeSideways"])", C::None, true},
        {R"([3])", C::None, true},
    };
    for (const Row& r : rows) {
        LoadContext ctx;
        RigidbodyConstraints c;
        FieldCodec<RigidbodyConstraints>::Read(c, json::parse(r.json), ctx);
        // A single string works like a list of one. An unknown name or a number leaves no bits set
        // and records an error, while an empty list is valid.
        EXPECT_EQ(c.bits, r.bits) << r.json;
        EXPECT_EQ(!ctx.errors().empty(), r.error) << r.json;
    }
    EXPECT_EQ(FieldCodec<RigidbodyConstraints>::Write(C::FreezePositionY | C::FreezeRotationY),
              json::parse(R"(["FreezePositionY", "FreezeRotationY"])"));
}

TEST_F(RigidbodyTest, StaticColliderMovedOntoASleepingBodyWakesIt) {
    GameObject& g = Make("B", Vec3{0.f});
    Box(g);
    Rigidbody& rb = Body(g);
    GameObject& wall = Make("Wall", Vec3{3.f, 0.f, 0.f});
    Box(wall, Vec3{1.f, 2.f, 2.f});
    Step(150);
    // If the body were still awake here, the later check would prove nothing about waking.
    ASSERT_TRUE(rb.IsSleeping());
    for (int i = 0; i < 25; ++i) {
        // 25 moves of 0.1 bring the wall's near face from 2.5 to 0, right through the sleeping
        // body's place.
        wall.transform().Translate(Vec3{-0.1f, 0.f, 0.f});
        Step();
    }
    // Woken and shoved (a static collider has no speed to push with: moving walls should be
    // kinematic bodies, which sweep).
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_NE(g.transform().position().x, 0.f);
}

TEST_F(RigidbodyTest, RunsRepeatExactly) {
    // The same crowd pushed the same way ends bit for bit in the same place.
    auto run = [this] {
        scene = std::make_unique<Scene>();
        Floor();
        std::vector<Rigidbody*> crowd;
        for (int i = 0; i < 40; ++i) {
            // Spacing of 0.7 is less than the 0.8 capsule diameter, so neighbours overlap from the
            // start and contacts are solved in the very first step.
            GameObject& g = Make("R" + std::to_string(i), Vec3{static_cast<float>(i % 8) * 0.7f, 0.f,
                                                               static_cast<float>(i / 8) * 0.7f});
            crowd.push_back(&Robber(g));
        }
        for (int f = 0; f < 120; ++f) {
            // The pull vanishes at x 4, z 6, where half the position equals the push, so the whole
            // crowd squeezes towards one point.
            for (Rigidbody* rb : crowd)
                rb->AddForce(Vec3{2.f, 0.f, 3.f} - rb->position() * 0.5f, ForceMode::Acceleration);
            scene->Step(1.f / 60.f);
        }
        std::vector<float> out;
        for (Rigidbody* rb : crowd) {
            const Vec3 p = rb->position();
            const Quat q = rb->rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return out;
    };
    const std::vector<float> first = run();
    // Compared without tolerance: 40 bodies x 7 floats, copied out before the second run replaces
    // the scene.
    EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace physics_test
