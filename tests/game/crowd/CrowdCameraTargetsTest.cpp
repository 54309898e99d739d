// The follow camera's targets are the robbers in play; losing robbers raises the crowd's events
// the camera shakes on (once for each robber, once more for the last).
#include "CrowdFixture.h"
#include "game/camera/CameraFollower.h"
#include "game/crowd/CrowdCameraTargets.h"

namespace {

using crowdtest::CrowdFixture;
using engine::Vec3;

// Counts the calls scene events make on it.
class EventCounter : public engine::Component {
public:
    int lost = 0, crowdLost = 0;
    void Lost() { ++lost; }
    void CrowdLost() { ++crowdLost; }
};
LL_REGISTER_TYPE(EventCounter, "CrowdCameraTestCounter") {
    t.Base<engine::Component>();
    t.Op("Lost", &EventCounter::Lost);
    t.Op("CrowdLost", &EventCounter::CrowdLost);
}

class CrowdCameraTargetsTest : public CrowdFixture {
protected:
    game::CameraFollower& Follower() {
        engine::GameObject& rig = scene->CreateGameObject("Rig");
        rig.transform().SetPosition({0, 0, -20});
        auto* f = rig.AddComponent<game::CameraFollower>();
        f->movingAxes = game::CameraFollower::Z;
        return *f;
    }
    std::vector<game::FlockAgent*> Targets(const game::CameraFollower& f) {
        std::vector<game::FlockAgent*> out;
        for (const auto& t : f.targets) out.push_back(t ? t->GetComponent<game::FlockAgent>() : nullptr);
        return out;
    }
};

TEST_F(CrowdCameraTargetsTest, TargetsAreTheRobbersInPlay) {
    game::FlockCore* core = MakeCore(8);
    MakeLevel({Vec3{0, 0, 5}}, 6);
    game::CameraFollower& f = Follower();
    auto* link = core->gameObject().AddComponent<game::CrowdCameraTargets>();
    link->crowdReference = crowd;
    link->follower = engine::Ref<game::CameraFollower>(&f);
    EXPECT_TRUE(f.targets.empty());
    core->SpawnRobbers();
    link->FrameCrowd();
    ASSERT_EQ(f.targets.size(), 6u);
    // Placed at once over the crowd's centre on the followed axis only (x keeps its place).
    Vec3 centre;
    float spread = 0.f;
    ASSERT_TRUE(f.Bounds(centre, spread));
    EXPECT_FLOAT_EQ(f.transform().position().z, centre.z);
    EXPECT_FLOAT_EQ(f.transform().position().x, 0.f);

    // Dead, caught, or sent to the safe door: out of the list at the next frame.
    std::vector<game::FlockAgent*> alive(Targets(f));
    alive[0]->Death();
    alive[1]->Caught(*link);
    alive[2]->GoToSafeDoor();
    Step();
    EXPECT_EQ(Targets(f), (std::vector<game::FlockAgent*>{alive[3], alive[4], alive[5]}));
    // Nobody left: the list empties and the rig stands still.
    for (size_t i = 3; i < 6; ++i) alive[i]->GoToSafeDoor();
    Step();
    EXPECT_TRUE(f.targets.empty());
}

TEST_F(CrowdCameraTargetsTest, LosingRobbersRaisesTheShakeEvents) {
    EventCounter* counter = scene->CreateGameObject("Counter").AddComponent<EventCounter>();
    game::FlockCore* core = MakeCore(4, [counter](game::FlockCore& c) {
        c.onRobberLost.AddCall(*counter, "Lost");
        c.onCrowdLost.AddCall(*counter, "CrowdLost");
    });
    MakeLevel({Vec3{0, 0, 0}}, 3);
    core->SpawnRobbers();
    Step();
    std::vector<game::FlockAgent*> alive;
    for (const auto& r : crowd->aliveAgents) alive.push_back(r.get());
    ASSERT_EQ(alive.size(), 3u);
    alive[0]->Death();
    alive[0]->Death();  // already dead: no second event
    alive[1]->Caught(*core);
    EXPECT_EQ(counter->lost, 2);
    EXPECT_EQ(counter->crowdLost, 0);
    alive[2]->Death();
    Step();
    EXPECT_EQ(counter->lost, 3);
    EXPECT_EQ(counter->crowdLost, 1);
    Step(5);
    EXPECT_EQ(counter->crowdLost, 1);
}

}  // namespace
