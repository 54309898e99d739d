// Ray casts, sphere casts, overlap tests and the layer matrix.
#include "PhysicsFixture.h"
#include "engine/physics/PhysicsSettings.h"

namespace physics_test {
namespace {

constexpr int kWalls = 9, kRobbers = 10, kTriggers = 12, kCars = 13;

class QueryTest : public PhysicsFixture {
protected:
    // A trigger volume (near face at z = 1) in front of a wall (near face at z = 4.5).
    void Corridor() {
        GameObject& t = Make("Volume", Vec3{0.f, 0.f, 2.f});
        t.SetLayer(kTriggers);
        Box(t, Vec3{2.f}, true);
        // The far faces are at z = 3 and 5.5, which leaves a gap between 3 and 4.5.
        GameObject& w = Make("Wall", Vec3{0.f, 0.f, 5.f});
        w.SetLayer(kWalls);
        Box(w, Vec3{4.f, 4.f, 1.f});
    }
};

TEST_F(QueryTest, RaycastHonoursLayersAndTriggers) {
    Corridor();
    using Q = QueryTriggerInteraction;
    struct Row {
        const char* what;
        LayerMask mask;
        Q q;
        bool globalHitsTriggers;
        float maxDistance;
        const char* expected;  // null: no hit
        float distance;
    };
    const LayerMask all = LayerMask::Everything();
    const Row rows[] = {
        {"triggers count by default", all, Q::UseGlobal, true, 100.f, "Volume", 1.f},
        {"call ignores triggers", all, Q::Ignore, true, 100.f, "Wall", 4.5f},
        {"global setting ignores triggers", all, Q::UseGlobal, false, 100.f, "Wall", 4.5f},
        {"call overrides the global setting", all, Q::Collide, false, 100.f, "Volume", 1.f},
        {"mask leaves the trigger out", LayerMask::Of(kWalls), Q::UseGlobal, true, 100.f, "Wall", 4.5f},
        {"mask and call leave nothing", LayerMask::Of(kTriggers), Q::Ignore, true, 100.f, nullptr, 0.f},
        {"too short", all, Q::UseGlobal, true, 0.5f, nullptr, 0.f},
    };
    for (const Row& r : rows) {
        // Written on every row, so no row depends on what the one before left behind.
        Physics::queriesHitTriggers = r.globalHitsTriggers;
        RaycastHit hit;
        // The direction has length 3, yet distances are expected in world units: unless it is
        // normalised, the wall would come out at 1.5 instead of 4.5.
        const bool got = Physics::Raycast(Vec3{0.f}, Vec3{0.f, 0.f, 3.f}, hit, r.maxDistance, r.mask, r.q);
        ASSERT_EQ(got, r.expected != nullptr) << r.what;
        if (!got) continue;
        EXPECT_EQ(hit.gameObject()->name(), r.expected) << r.what;
        EXPECT_NEAR(hit.distance, r.distance, 1e-3f) << r.what;
        EXPECT_NEAR(hit.point.z, r.distance, 1e-3f) << r.what;
        EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f) << r.what;
        EXPECT_EQ(hit.rigidbody, nullptr) << r.what;
    }
}

TEST_F(QueryTest, DefaultMaskSkipsTheIgnoreRaycastLayer) {
    Corridor();
    // The volume is first in the ray's way and would be hit, as triggers count by default; on
    // layer 2 the default mask passes over it to the wall.
    scene->Find("Volume")->SetLayer(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3{0.f}, Vec3{0.f, 0.f, 1.f}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
}

TEST_F(QueryTest, QueriesSeeTransformsMovedSinceTheLastStep) {
    Corridor();
    Step();
    GameObject& wall = *scene->Find("Wall");
    // No step follows, so the query itself has to take up the new transform: 8 less half the
    // wall's thickness is 7.5.
    wall.transform().SetPosition(Vec3{0.f, 0.f, 8.f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3{0.f}, Vec3{0.f, 0.f, 1.f}, hit, 100.f, LayerMask::Of(kWalls)));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // A body teleported by its transform, then moved by the simulation.
    GameObject& b = Make("Body", Vec3{0.f, 0.f, 3.f});
    b.SetLayer(kRobbers);
    Box(b);
    Rigidbody& rb = Body(b);
    ASSERT_TRUE(Physics::Raycast(Vec3{0.f}, Vec3{0.f, 0.f, 1.f}, hit, 100.f, LayerMask::Of(kRobbers)));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, &rb);
    rb.SetVelocity(Vec3{0.f, 0.f, 10.f});
    Step(10);  // two metres
    ASSERT_TRUE(Physics::Raycast(Vec3{0.f}, Vec3{0.f, 0.f, 1.f}, hit, 100.f, LayerMask::Of(kRobbers)));
    // Ten steps of 0.02 s at 10 units/s move the front face from 2.5 to 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(QueryTest, QueriesRightAfterAStepSeeWhereBodiesWent) {
    // Bullet boxes a body for the motion it predicts; a body knocked away during the step
    // leaves that box. Queries must find it where it went.
    GameObject& a = Make("Struck", Vec3{0.f, 0.f, 3.f});
    Box(a);
    Body(a);
    GameObject& b = Make("Striker", Vec3{-1.2f, 0.f, 3.f});
    Box(b);
    // The boxes start 0.2 apart and the striker covers 1 unit a step, so the blow falls within the
    // first steps.
    Body(b).SetVelocity(Vec3{50.f, 0.f, 0.f});
    float moved = 0.f;
    for (int i = 0; i < 4; ++i) {
        Step();
        const float x = a.transform().position().x;
        moved = std::max(moved, x);
        RaycastHit hit;
        // The ray passes 0.05 inside the box's right side. Once the box has moved by more than
        // 0.05, a box kept from its old place, which ended at x = 0.5, would no longer meet it.
        ASSERT_TRUE(Physics::Raycast(Vec3{x + 0.45f, 0.f, 0.f}, Vec3{0.f, 0.f, 1.f}, hit)) << "step " << i;
        EXPECT_EQ(hit.gameObject(), &a) << "step " << i;
        EXPECT_EQ(Physics::OverlapSphere(Vec3{x + 0.45f, 0.f, 3.f}, 0.01f).size(), 1u) << "step " << i;
    }
    // Without a real blow the loop would pass on a box that never moved.
    EXPECT_GT(moved, 0.5f) << "the struck box was knocked clear of where it stood";
}

TEST_F(QueryTest, ColliderHungUnderAMovingBodysChildFollowsIt) {
    // The body has moved a while, its plain children with it; then a volume is hung on one.
    GameObject& robber = Make("Robber", Vec3{0.f});
    Box(robber);
    Rigidbody& rb = Body(robber);
    GameObject& carry = Make("CarryPoint", Vec3{0.f, 2.f, 0.f}, &robber);
    rb.SetVelocity(Vec3{5.f, 0.f, 0.f});
    Step(5);
    GameObject& loot = Make("Loot", Vec3{20.f, 0.f, 0.f});
    Box(loot, Vec3{0.5f}, true);
    // The volume spends a step on its own, without a body, so hanging it up has to hand an
    // existing collider over to the robber's body.
    Step();
    loot.SetParent(&carry, false);
    loot.transform().SetLocalPosition(Vec3{0.f});
    Step(5);
    const Vec3 at = carry.transform().position();
    EXPECT_NEAR(at.x, robber.transform().position().x, 1e-4f);
    RaycastHit hit;
    // At height 2 the ray passes well over the robber's own box, which ends at 0.5, so only the
    // volume can be hit.
    ASSERT_TRUE(Physics::Raycast(at + Vec3{0.f, 0.f, -5.f}, Vec3{0.f, 0.f, 1.f}, hit));
    EXPECT_EQ(hit.gameObject(), &loot);
    EXPECT_EQ(hit.rigidbody, &rb) << "the volume rides with the body";
}

TEST_F(QueryTest, HitsNameTheChildColliderOfACompoundBody) {
    GameObject& body = Make("Body", Vec3{0.f, 0.f, 5.f});
    Rigidbody& rb = Body(body);
    // Positions are given in world space, so the boxes cover x -2.5 to -1.5 and 1.5 to 2.5. A ray
    // at x = 0 has to pass between them even though the body as a whole spans it.
    GameObject& left = Make("Left", Vec3{-2.f, 0.f, 5.f}, &body);
    Box(left);
    GameObject& right = Make("Right", Vec3{2.f, 0.f, 5.f}, &body);
    BoxCollider& rightBox = Box(right);
    rb.SetVelocity(Vec3{0.f, 0.f, 5.f});
    Step(10);  // one metre on
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3{2.f, 0.f, 0.f}, Vec3{0.f, 0.f, 1.f}, hit));
    EXPECT_EQ(hit.collider, &rightBox);
    EXPECT_EQ(hit.rigidbody, &rb);
    // The body is at z = 6 after 0.2 s at 5 units/s; the box's front is half a unit nearer.
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(Vec3{0.f}, Vec3{0.f, 0.f, 1.f}, hit)) << "nothing between the two boxes";
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
    Corridor();
    // Seen from z = 10 the order is turned round: the wall's far face at 5.5 is 4.5 away, the
    // volume's at 3 is 7 away.
    const auto hits = Physics::RaycastAll(Vec3{0.f, 0.f, 10.f}, Vec3{0.f, 0.f, -1.f});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject()->name(), "Wall");
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    EXPECT_EQ(hits[1].gameObject()->name(), "Volume");
    EXPECT_TRUE(Physics::RaycastAll(Vec3{0.f, 0.f, 10.f}, Vec3{0.f, 0.f, -1.f}, 100.f,
                                    LayerMask::Everything(), QueryTriggerInteraction::Ignore)
                    .size() == 1);
}

TEST_F(QueryTest, AQueryOfOtherLayersLeavesMovedBodiesFoundByTheNext) {
    // A query that cannot meet a moved body need not box it again; one that can must see it
    // where it went, also after the first took its new pose without boxing it.
    GameObject& floor = Make("Floor", Vec3{0.f, -1.f, 0.f});
    floor.SetLayer(kWalls);
    Box(floor, Vec3{40.f, 1.f, 40.f});
    GameObject& r = Make("Robber", Vec3{0.f, 0.f, 0.f});
    r.SetLayer(kRobbers);
    Box(r, Vec3{0.5f});
    Rigidbody& rb = Body(r);
    const Vec3 spots[] = {{5.f, 0.f, 0.f}, {5.f, 0.f, 6.f}, {-7.f, 0.f, -3.f}};
    for (const Vec3& spot : spots) {
        Step();
        rb.SetPosition(spot);  // a teleport: no sweep, no box for the motion
        RaycastHit hit;
        const Vec3 above = spot + Vec3{0.f, 5.f, 0.f}, down{0.f, -1.f, 0.f};
        // The floor is asked for first: that query cannot meet the robber, yet takes its new pose.
        // The one for kRobbers after it must still find the robber at the new spot, so the order
        // of the two matters.
        ASSERT_TRUE(Physics::Raycast(above, down, hit, 10.f, LayerMask::Of(kWalls))) << math::ToString(spot);
        EXPECT_EQ(hit.gameObject(), &floor) << math::ToString(spot);
        ASSERT_TRUE(Physics::Raycast(above, down, hit, 10.f, LayerMask::Of(kRobbers)))
            << math::ToString(spot);
        EXPECT_EQ(hit.gameObject(), &r) << math::ToString(spot);
        EXPECT_EQ(Physics::OverlapSphere(spot, 0.1f, LayerMask::Of(kRobbers)).size(), 1u)
            << math::ToString(spot);
    }
}

TEST_F(QueryTest, OverlapSphereFixedPassesOverDynamicBodies) {
    GameObject& wall = Make("Wall", Vec3{0.f, 0.f, 0.f});
    Box(wall);
    GameObject& door = Make("Door", Vec3{1.f, 0.f, 0.f});
    Box(door);
    // A kinematic body counts as fixed, a dynamic one does not; colliders without a body, the
    // trigger among them, are fixed too.
    Body(door, true);
    GameObject& robber = Make("Robber", Vec3{-1.f, 0.f, 0.f});
    Box(robber);
    Body(robber);
    GameObject& volume = Make("Volume", Vec3{0.f, 0.f, 1.f});
    Box(volume, Vec3{1.f}, true);
    Step();
    struct Row {
        bool fixedOnly;
        QueryTriggerInteraction q;
        std::vector<std::string> expected;  // in creation order
    };
    const Row rows[] = {
        {false, QueryTriggerInteraction::Collide, {"Wall", "Door", "Robber", "Volume"}},
        {true, QueryTriggerInteraction::Collide, {"Wall", "Door", "Volume"}},
        {true, QueryTriggerInteraction::Ignore, {"Wall", "Door"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> names;
        const auto found = row.fixedOnly
                               ? Physics::OverlapSphereFixed(Vec3{0.f}, 3.f, LayerMask::Everything(), row.q)
                               : Physics::OverlapSphere(Vec3{0.f}, 3.f, LayerMask::Everything(), row.q);
        for (Collider* c : found) names.push_back(c->gameObject().name());
        EXPECT_EQ(names, row.expected) << "fixed only " << row.fixedOnly;
    }
}

TEST_F(QueryTest, OverlapSphereFindsTouchingColliders) {
    Corridor();
    GameObject& s = Make("Ball", Vec3{3.f, 0.f, 2.f});
    s.AddComponent<SphereCollider>()->radius = 0.5f;
    using Q = QueryTriggerInteraction;
    struct Row {
        Vec3 center;
        float radius;
        LayerMask mask;
        Q q;
        std::vector<std::string> expected;  // in creation order
    };
    const LayerMask all = LayerMask::Everything();
    // From (0, 0, 3) the wall's face at 4.5 is 1.5 away, so a radius of 1.6 reaches it and 0.2
    // does not. The ball, about 3.2 away with radius 0.5, is out of reach of both. From (2, 0, 2)
    // the volume's side at x = 1 is 1 away, beyond 0.6.
    const Row rows[] = {
        {Vec3{0.f, 0.f, 3.f}, 1.6f, all, Q::UseGlobal, {"Volume", "Wall"}},
        {Vec3{0.f, 0.f, 3.f}, 1.6f, all, Q::Ignore, {"Wall"}},
        {Vec3{0.f, 0.f, 3.f}, 0.2f, all, Q::UseGlobal, {"Volume"}},
        {Vec3{0.f, 0.f, 3.f}, 1.6f, LayerMask::Of(kTriggers), Q::UseGlobal, {"Volume"}},
        {Vec3{2.f, 0.f, 2.f}, 0.6f, all, Q::UseGlobal, {"Ball"}},  // 1 from the ball's centre, 1.1 reach
        {Vec3{0.f, 0.f, -5.f}, 1.f, all, Q::UseGlobal, {}},
    };
    for (const Row& r : rows) {
        std::vector<std::string> names;
        for (Collider* c : Physics::OverlapSphere(r.center, r.radius, r.mask, r.q))
            names.push_back(c->gameObject().name());
        EXPECT_EQ(names, r.expected) << math::ToString(r.center) << " r " << r.radius;
    }
}

TEST_F(QueryTest, SphereCastStopsAtTheSphereSurface) {
    Corridor();
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(Vec3{0.f}, 0.5f, Vec3{0.f, 0.f, 1.f}, hit, 100.f, LayerMask::Everything(),
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
    // The distance is how far the sphere's centre travels, 4.5 - 0.5 = 4, while the point lies on
    // the wall itself. The volume, nearer and a trigger, is passed over.
    EXPECT_NEAR(hit.distance, 4.f, 1e-2f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-2f);
}

TEST_F(QueryTest, IgnoredLayerPairsNeitherBlockNorTrigger) {
    // A car driving through robbers, with and without its layer ignoring theirs.
    for (bool ignore : {false, true}) {
        scene = std::make_unique<Scene>();
        // The log belongs to the fixture and outlives the scene, so the events of the first pass
        // have to go.
        log.clear();
        PhysicsSettings settings;
        if (ignore) settings.ignoredCollisions.push_back({LayerMask::Of(kCars), LayerMask::Of(kRobbers)});
        settings.Apply();
        GameObject& robber = Make("Robber", Vec3{3.f, 0.f, 0.f});
        robber.SetLayer(kRobbers);
        Box(robber);
        Body(robber);
        GameObject& car = Make("Car", Vec3{0.f});
        car.SetLayer(kCars);
        Log(car);
        Box(car, Vec3{1.f}, true);
        Body(car).SetVelocity(Vec3{5.f, 0.f, 0.f});
        // The crate has its own lane at z = 3, clear of the car's. Blocked, its centre stays near
        // x = 2, half a unit before the block's face at 2.5; ignored, 1.2 s at 5 units/s take it
        // to 6. The check at 3 tells the two apart.
        GameObject& crate = Make("Crate", Vec3{0.f, 0.f, 3.f});
        crate.SetLayer(kCars);
        Box(crate);
        Rigidbody& crateBody = Body(crate);
        crateBody.SetVelocity(Vec3{5.f, 0.f, 0.f});
        GameObject& block = Make("Block", Vec3{3.f, 0.f, 3.f});
        block.SetLayer(kRobbers);
        Box(block);
        Step(60);
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(kRobbers, kCars), ignore);
        EXPECT_EQ(log.empty(), ignore) << "trigger events";
        EXPECT_EQ(crate.transform().position().x > 3.f, ignore)
            << "the crate passes the block only when ignored";
    }
    // The layer matrix is global and would carry the ignored pair into later tests.
    Physics::ResetLayerCollisions();
}

TEST_F(QueryTest, ChangingTheLayerMatrixRefiltersExistingPairs) {
    GameObject& v = Make("V", Vec3{0.f});
    v.SetLayer(kTriggers);
    Log(v);
    Box(v, Vec3{2.f}, true);
    // Nothing moves in this test, so the exit and the second enter come from the matrix alone.
    // Only the volume has a log, so each gives one entry.
    GameObject& r = Make("R", Vec3{0.f});
    r.SetLayer(kRobbers);
    Box(r);
    Body(r);
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"V+R"}));
    Physics::IgnoreLayerCollision(kTriggers, kRobbers);
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"V-R"}));
    // Allowing the pair again also leaves the matrix as the test found it, since the two met at
    // the start.
    Physics::IgnoreLayerCollision(kTriggers, kRobbers, false);
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"V+R"}));
}

}  // namespace
}  // namespace physics_test
