// Bodies and colliders authored in JSON templates and copied into the scene.
#include "PhysicsFixture.h"
#include "engine/assets/Assets.h"

namespace physics_test {
namespace {

// Assets::Get() is shared by the whole test program, so what one test loads or gets wrong would
// still be there for the next. It is cleared on both sides, and problems()[0] is then the test's
// own.
class AuthoringTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        Assets::Get().Reset();
        Assets::Get().ClearProblems();
    }
    void TearDown() override {
        // The scene goes first, so the copies are gone before the templates they were made from.
        PhysicsFixture::TearDown();
        Assets::Get().Reset();
        Assets::Get().ClearProblems();
    }
};

TEST_F(AuthoringTest, TemplateCopiesKeepEveryAuthoredField) {
    const GameObject* robber = Assets::Get().AddTemplateJson("robber", json::parse(R"({
        "name": "Robber", "layer": "Robbers",
        "components": [
            {"type": "Rigidbody", "mass": 2, "drag": 5, "useGravity": false,
             "constraints": ["FreezePositionY", "FreezeRotationX", "FreezeRotationZ"]},
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}
        ],
        "children": [{"name": "Key", "position": [0, 0.9, 0], "components": [{"type": "SphereCollider", "radius": 0.2, "isTrigger": true}]}]
    })"));
    ASSERT_NE(robber, nullptr) << (Assets::Get().problems().empty() ? "" : Assets::Get().problems()[0]);
    GameObject* a = scene->Instantiate(*robber);
    // Half a unit apart, each key (radius 0.2) reaches into the other robber's capsule (0.2 + 0.4
    // = 0.6), while the two keys stay apart (0.2 + 0.2 = 0.4). That leaves the two pairs counted
    // below. The quaternion is w first: no rotation.
    GameObject* b = scene->Instantiate(*robber, Vec3{0.5f, 0.f, 0.f}, Quat{1, 0, 0, 0});
    for (GameObject* g : {a, b}) {
        auto* rb = g->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_EQ(rb->mass, 2.f);
        EXPECT_TRUE(rb->isPlanar()) << "frozen y and tilt without gravity: a planar body";
        auto* cap = g->GetComponent<CapsuleCollider>();
        EXPECT_EQ(cap->height, 1.8f);
        EXPECT_EQ(cap->center, (Vec3{0.f, 0.9f, 0.f}));
        EXPECT_TRUE(g->Find("Key")->GetComponent<SphereCollider>()->isTrigger);
    }
    Step();
    // Each key rides on its own robber and touches the other robber (a trigger pair), not its own.
    EXPECT_EQ(world().triggerPairCount(), 2);  // key A with robber B, key B with robber A
}

// A bad value makes the template fail as a whole: null comes back, and the problem names the file
// given, the field with its index and the value.
TEST_F(AuthoringTest, BadFieldsAreNamed) {
    EXPECT_EQ(Assets::Get().AddTemplateJson("bad", json::parse(R"({
        "name": "Car", "components": [{"type": "Rigidbody", "constraints": ["FreezeEverything"]}]
    })"),
                                            "cars.json"),
              nullptr);
    ASSERT_FALSE(Assets::Get().problems().empty());
    const std::string& p = Assets::Get().problems()[0];
    EXPECT_NE(p.find("cars.json"), std::string::npos) << p;
    EXPECT_NE(p.find("constraints[0]"), std::string::npos) << p;
    EXPECT_NE(p.find("FreezeEverything"), std::string::npos) << p;
}

TEST_F(AuthoringTest, PhysicsSettingsAssetAppliesOnLoad) {
    ASSERT_NE(Assets::Get().AddAssetJson(json::parse(R"({
        "type": "PhysicsSettings", "name": "PhysicsSettings", "gravity": [0, -20, 0],
        "queriesHitTriggers": false,
        "ignoredCollisions": [{"layers": ["Robbers"], "with": ["Robbers", "Cars"]}]
    })")),
              nullptr)
        << (Assets::Get().problems().empty() ? "" : Assets::Get().problems()[0]);
    // Differs from the -9.81 that PhysicsFixture sets, so it comes from the asset.
    EXPECT_EQ(Physics::gravity, (Vec3{0.f, -20.f, 0.f}));
    EXPECT_FALSE(Physics::queriesHitTriggers);
    const int robbers = Layers::NameToLayer("Robbers"), cars = Layers::NameToLayer("Cars");
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(robbers, robbers));
    // Asked the other way round from how the asset lists the pair: the rule holds in both orders.
    // Cars with Cars is not listed and still collides.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(cars, robbers));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(cars, cars));
}

}  // namespace
}  // namespace physics_test
