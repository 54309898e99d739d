// Road traffic: the car pool, launches along lanes and crashes.
#include <gtest/gtest.h>

#include "GuardsFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/guards/Car.h"
#include "game/guards/TrafficSystem.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using game::Car;
using game::TrafficSystem;

// The car template lives outside the scene, owned by the fixture, because each TrafficSystem holds
// a plain pointer to it and copies its pool from it. Tests that need a different template must
// change carProto before they call Traffic.
class TrafficTest : public guards_test::GuardsTest {
protected:
    void SetUp() override {
        GuardsTest::SetUp();
        carProto = std::make_unique<GameObject>("Car");
        carProto->SetTag("Car");
        carProto->SetLayer(engine::Layers::NameToLayer("Cars"));
        carProto->transform().SetLocalPosition(Vec3{0.f, 0.5f, -50.f});
        auto* rb = carProto->AddComponent<engine::Rigidbody>();
        // Several tests have no floor, so the frozen height keeps a driving car at y = 0.5, and
        // the frozen rotation keeps it level.
        rb->constraints =
            engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation;
        carProto->AddComponent<engine::BoxCollider>()->size = Vec3{2.f, 1.f, 1.f};
        carProto->AddComponent<Car>()->trafficObstacleTag = "TrafficObstacle";
    }

    // A level holding a traffic system with one lane per pair of points.
    TrafficSystem& Traffic(std::vector<std::pair<Vec3, Vec3>> lanes, engine::Vec2 delays, int pool = 10) {
        // Builds a template road and returns the system of its copy. Cars are pooled during this
        // call, so a test can use traffic.cars before it steps a frame. Delays of 1000 s in effect
        // turn launches off for tests that call Spawn themselves.
        level = &scene->CreateGameObject("Level");
        auto proto = std::make_unique<GameObject>("Road");
        auto* traffic = proto->AddComponent<TrafficSystem>();
        traffic->carPrefab = engine::TemplateRef{"car", carProto.get()};
        traffic->carSpawnDelays = delays;
        traffic->poolCount = pool;
        for (size_t i = 0; i < lanes.size(); ++i) {
            auto a = std::make_unique<GameObject>("A" + std::to_string(i));
            auto b = std::make_unique<GameObject>("B" + std::to_string(i));
            a->transform().SetLocalPosition(lanes[i].first);
            b->transform().SetLocalPosition(lanes[i].second);
            // The pointers must be taken before the moves below empty a and b. They name children
            // of the template, and Instantiate must turn them into children of the copy, because
            // the template dies when this function returns.
            traffic->carWays.push_back({a.get(), b.get()});
            proto->AddChildForClone(std::move(a));
            proto->AddChildForClone(std::move(b));
        }
        return *scene->Instantiate(*proto, level)->GetComponent<TrafficSystem>();
    }

    static bool Active(const Car& car) { return car.gameObject().activeSelf(); }

    std::unique_ptr<GameObject> carProto;
    GameObject* level = nullptr;
};

// The delay of 1000 s keeps every car in its pooled state, and no frame has run when the pool is
// checked.
TEST_F(TrafficTest, PoolIsMadeHiddenUnderTheLevel) {
    TrafficSystem& traffic = Traffic({{Vec3{-10, 0.5f, 0}, Vec3{10, 0.5f, 0}}}, {1000.f, 1000.f});
    ASSERT_EQ(traffic.cars.size(), 10u);
    for (const auto& car : traffic.cars) {
        ASSERT_TRUE(car);
        EXPECT_FALSE(Active(*car));
        EXPECT_EQ(car->gameObject().parent(), &traffic.gameObject());
        EXPECT_EQ(car->transform().position(), (Vec3{0.f, 0.5f, -50.f}));  // the template's own place
    }
    // The cars go with the level.
    const std::vector<engine::Ref<Car>> cars = traffic.cars;
    // The list is copied first because the traffic system dies with the level, its own list
    // included. Destroy takes effect at the end of the frame, so a frame must run before the
    // references turn empty.
    engine::Destroy(level);
    Frame();
    for (const auto& car : cars) EXPECT_FALSE(car);
}

// Equal bounds take the chance out of the delay. After 128 frames exactly 2 s have passed and
// nothing drives; frame 129 launches the first car.
TEST_F(TrafficTest, EqualDelaysLaunchOnTheFirstFrameAfterTheDelay) {
    TrafficSystem& traffic = Traffic({{Vec3{-10, 0.5f, 0}, Vec3{10, 0.5f, 0}}}, {2.f, 2.f});
    Frames(128);  // exactly 2 s
    EXPECT_FALSE(Active(*traffic.cars[0]));
    Frame();
    Car& car = *traffic.cars[0];
    EXPECT_TRUE(Active(car));
    // On the launch frame the car stands exactly on the lane's start, with its velocity already
    // set.
    EXPECT_EQ(car.transform().position(), (Vec3{-10.f, 0.5f, 0.f}));
    EXPECT_EQ(car.currentVelocity, (Vec3{5.f, 0.f, 0.f}));
    EXPECT_TRUE(car.myCollider->isTrigger);
    EXPECT_EQ(traffic.currentCarIndex, 1);
    EXPECT_EQ(traffic.currentTime, 0.f);
    // 64 frames are 1 s, hence 5 units at speed 5. The second car needs another 2 s and must still
    // be hidden.
    Frames(64);
    EXPECT_NEAR(car.transform().position().x, -10.f + 5.f, 0.15f);
    EXPECT_FALSE(Active(*traffic.cars[1]));
}

TEST_F(TrafficTest, TheEleventhLaunchReusesTheFirstCarWhereverItIs) {
    // A launch every 33 frames: the cars keep their distance.
    TrafficSystem& traffic = Traffic({{Vec3{-10, 0.5f, 0}, Vec3{10, 0.5f, 0}}}, {0.5f, 0.5f});
    // Launches fall on frames 33, 66 and so on up to 330. The first car has then driven 297
    // frames, 4.64 s or about 23 units, to x = 13. It is past the end of its lane and still
    // active, so reaching the end does not hide a car.
    Frames(33 * 10);
    Car& first = *traffic.cars[0];
    EXPECT_GT(first.transform().position().x, 10.f);
    // Cars follow each other at 33 / 64 * 5 = 2.58 units while the box is 2 long, so none touches
    // the next. A shorter delay would make them crash and spoil the test.
    for (const auto& car : traffic.cars) {
        EXPECT_TRUE(Active(*car));
        EXPECT_FALSE(car->crashed);
    }
    // Ten launches from a pool of ten bring the index round to 0, so the next turn takes the first
    // car again.
    EXPECT_EQ(traffic.currentCarIndex, 0);
    Frames(33);
    EXPECT_EQ(first.transform().position(), (Vec3{-10.f, 0.5f, 0.f}));
    EXPECT_EQ(traffic.currentCarIndex, 1);
}

TEST_F(TrafficTest, LanesArePickedAtRandomAmongAll) {
    TrafficSystem& traffic = Traffic(
        {{Vec3{-10, 0.5f, 0}, Vec3{10, 0.5f, 0}}, {Vec3{10, 0.5f, 4}, Vec3{-10, 0.5f, 4}}}, {0.f, 0.f}, 40);
    // No delay and a pool of 40 make 40 frames enough for a good sample. SetUp seeds the random
    // generator, so the picks repeat from run to run, and the bounds of 5 and 35 lie far from the
    // expected 20.
    Frames(40);
    int eastbound = 0;
    for (const auto& car : traffic.cars) eastbound += car->currentVelocity.x > 0.f;
    EXPECT_GT(eastbound, 5);
    EXPECT_LT(eastbound, 35);
}

TEST_F(TrafficTest, AnObstacleCrashesTheCarForGood) {
    // The top of the floor is at -0.01 and the underside of the car at 0, so driving does not
    // touch it, but the wreck has ground to land on once its height is no longer frozen.
    Wall(Vec3{0.f, -0.51f, 0.f}, Vec3{40.f, 1.f, 40.f}, engine::Layers::NameToLayer("Ground"), "Floor");
    Wall(Vec3{-8.5f, 0.5f, 0.4f}, Vec3{0.5f, 2.f, 0.5f}, 0, "Kerb");  // untagged: driven through
    GameObject& barrier = Wall(Vec3{-7.f, 0.5f, 0.f}, Vec3{0.5f, 2.f, 4.f}, 0, "Barrier");
    barrier.SetTag("TrafficObstacle");
    // One car, relaunched every 33 frames.
    TrafficSystem& traffic = Traffic({{Vec3{-10, 0.5f, 0}, Vec3{10, 0.5f, 0}}}, {0.5f, 0.5f}, 1);
    Frames(33);  // launched
    Car& car = *traffic.cars[0];
    ASSERT_TRUE(Active(car));
    // 10 frames at speed 5 carry the car 0.78 units to x = -9.22, where its front overlaps the
    // kerb, which starts at -8.75.
    Frames(10);  // into the kerb
    EXPECT_FALSE(car.crashed);
    EXPECT_GT(car.transform().position().x, -9.5f);
    // By now the car has driven 30 frames and would be at x = -7.66, its front beyond the
    // barrier's face at -7.25. The check comes 3 frames before its next turn, which would move the
    // wreck.
    Frames(20);  // into the barrier
    ASSERT_TRUE(car.crashed);
    // A crash turns the trigger into a solid collider and lifts the frozen axes, so physics moves
    // the wreck from here on.
    EXPECT_FALSE(car.myCollider->isTrigger);
    EXPECT_EQ(car.rb->constraints, engine::RigidbodyConstraints{engine::RigidbodyConstraints::None});
    // Its later turns launch nothing, but each carries the wreck off the road to its lane's
    // start, where it stays: it never drives again and never blocks the lane.
    Frames(200);
    EXPECT_TRUE(car.crashed);
    EXPECT_NEAR(car.transform().position().x, -10.f, 0.5f);
    EXPECT_NEAR(car.transform().position().z, 0.f, 0.5f);
}

// A driving car kills the robbers it touches, as a laser does, and is not crashed by them; an
// invincible robber walks through.
TEST_F(TrafficTest, ADrivingCarRunsOverRobbers) {
    // Set on the template before Traffic copies it, so the pooled car has the tag.
    carProto->GetComponent<Car>()->agentTag = "Robber";
    TrafficSystem& traffic = Traffic({{Vec3{-10, 0.5f, 0}, Vec3{10, 0.5f, 0}}}, {1000.f, 1000.f}, 1);
    game::FlockAgent& hit = Robber(Vec3{0.f, 0.5f, 0.f});
    game::FlockAgent& spared = Robber(Vec3{2.f, 0.5f, 0.f});
    game::FlockAgent& aside = Robber(Vec3{0.f, 0.5f, 5.f});
    // Robber gives neither tag nor collider, and the car needs both to notice a robber.
    for (game::FlockAgent* r : {&hit, &spared, &aside}) {
        r->gameObject().SetTag("Robber");
        r->gameObject().AddComponent<engine::SphereCollider>()->radius = 0.3f;
        r->alive = true;
    }
    spared.invicible = true;
    Car& car = *traffic.cars[0];
    // 128 frames at speed 6 are 12 units, from x = -6 to 6, past the robbers at 0 and 2. The third
    // stands 5 units beside the lane.
    car.Spawn(Vec3{-6.f, 0.5f, 0.f}, Vec3{10.f, 0.5f, 0.f}, 6.f);
    Frames(128);
    EXPECT_FALSE(hit.alive);
    EXPECT_EQ(crowd.lastLoss, game::LossCause::Car);
    EXPECT_TRUE(spared.alive);
    EXPECT_TRUE(aside.alive);
    EXPECT_FALSE(car.crashed);
    EXPECT_GT(car.transform().position().x, 5.f);
}

TEST_F(TrafficTest, TwoCarsThatTouchBothCrash) {
    TrafficSystem& traffic = Traffic({{Vec3{-10, 0.5f, 0}, Vec3{10, 0.5f, 0}}}, {1000.f, 1000.f}, 3);
    Car& east = *traffic.cars[0];
    Car& west = *traffic.cars[1];
    Car& bystander = *traffic.cars[2];
    // The two start 8 units apart and close at 10 units per second, so boxes of length 2 meet
    // after about 0.6 s, within the 64 frames. The third drives the same way 6 units to the side.
    east.Spawn(Vec3{-4.f, 0.5f, 0.f}, Vec3{10.f, 0.5f, 0.f}, 5.f);
    west.Spawn(Vec3{4.f, 0.5f, 0.f}, Vec3{-10.f, 0.5f, 0.f}, 5.f);
    bystander.Spawn(Vec3{-4.f, 0.5f, 6.f}, Vec3{10.f, 0.5f, 6.f}, 5.f);
    Frames(64);
    EXPECT_TRUE(east.crashed);
    EXPECT_TRUE(west.crashed);
    EXPECT_FALSE(bystander.crashed);
    // A crashed car is never launched again.
    const Vec3 lying = east.transform().position();
    // No frame runs between this call and the check, so only Spawn itself could have moved the
    // wreck.
    east.Spawn(Vec3{-4.f, 0.5f, 0.f}, Vec3{10.f, 0.5f, 0.f}, 5.f);
    EXPECT_EQ(east.transform().position(), lying);
}

// The delays are zero, so a working setup would have launched cars within the three frames.
TEST_F(TrafficTest, BadSetupsAreReportedAndDriveNothing) {
    // No lane.
    TrafficSystem& noLane = Traffic({}, {0.f, 0.f}, 2);
    Frames(3);
    for (const auto& car : noLane.cars) EXPECT_FALSE(Active(*car));
    EXPECT_TRUE(
        engine::Log::WasLogged("error", "Level/Road: TrafficSystem: carWays is empty; no car will drive"));
    // A template without a Car.
    carProto = std::make_unique<GameObject>("Crate");
    // Traffic reads carProto when called, so the template had to be replaced first. Without a Car
    // on its root no pool is made at all.
    TrafficSystem& noCar = Traffic({{Vec3{-10, 0.5f, 0}, Vec3{10, 0.5f, 0}}}, {0.f, 0.f}, 2);
    Frames(3);
    EXPECT_TRUE(noCar.cars.empty());
    bool reported = false;
    for (const std::string& line : engine::Log::Recorded())
        reported |= line.find("carPrefab \"car\" has no Car on its root") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
