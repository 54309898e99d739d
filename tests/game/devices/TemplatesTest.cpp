// The authored devices and heist levels: they load without problems, copy into a scene, and
// come out wired the way the levels rely on.
#include <algorithm>
#include "DevicesFixture.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/assets/Assets.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "game/devices/EndLevelRoom.h"
#include "game/devices/LaserModule.h"
#include "game/devices/SafeDoor.h"
#include "game/devices/SafeDoorKey.h"
#include "game/devices/SimpleButtonModule.h"
#include "game/devices/SlabModule.h"
#include "game/devices/SlidingDoor.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelManager.h"
#include "game/devices/LevelSystem.h"

namespace {

using engine::Vec3;

// Runs the tests against the project's real asset folder rather than hand-made data. The asset
// store is one shared object reached through Get(), so what a test loads into it has to be cleared
// again in TearDown.
class TemplatesTest : public devices_test::DevicesTest {
protected:
    void SetUp() override {
        DevicesTest::SetUp();
        engine::Assets& assets = engine::Assets::Get();
        // The root comes first because LoadDataAssets takes no path of its own.
        assets.SetRoot(std::string(LL_SOURCE_DIR) + "/assets");
        assets.LoadDataAssets();
    }
    void TearDown() override {
        // Reverse order of SetUp: the base fixture is torn down while the templates its objects
        // were copied from are still loaded.
        DevicesTest::TearDown();
        engine::Assets::Get().Reset();
    }

    // Problems of the loader that name one of our files.
    static std::vector<std::string> OurProblems() {
        std::vector<std::string> out;
        // The search is case-sensitive, hence both "heist" for template names and "Heist" for data
        // assets. Problems that mention none of these words are dropped, so they cannot fail this
        // suite.
        for (const std::string& p : engine::Assets::Get().problems())
            if (p.find("devices") != std::string::npos || p.find("heist") != std::string::npos ||
                p.find("Heist") != std::string::npos || p.find("LevelInitialized") != std::string::npos)
                out.push_back(p);
        return out;
    }
};

TEST_F(TemplatesTest, DeviceTemplatesAndHeistLevelsLoadWithoutProblems) {
    // EXPECT keeps the loop going, so one run lists each name that is missing.
    for (const char* name : {"button", "slab", "laser", "sliding_door", "loot", "key", "safe_door",
                             "end_room", "heist_01", "heist_02"})
        EXPECT_NE(engine::Assets::Get().Template(name), nullptr) << name;
    for (const char* name : {"Heist01", "Heist02", "LevelInitialized", "PowerArrowsMat"})
        EXPECT_NE(engine::Assets::Get().FindAsset(name), nullptr) << name;
    // Comparing with an empty list, rather than testing empty(), makes a failure print the problem
    // texts themselves.
    EXPECT_EQ(OurProblems(), std::vector<std::string>{});
}

TEST_F(TemplatesTest, HeistLevelsCopyWithTheirEndingAndWiring) {
    for (const char* name : {"heist_01", "heist_02"}) {
        SCOPED_TRACE(name);
        const engine::GameObject* proto = engine::Assets::Get().Template(name);
        // A failed ASSERT leaves the whole test, so heist_02 is not examined once heist_01 fails
        // here.
        ASSERT_NE(proto, nullptr);
        engine::GameObject* copy = scene->Instantiate(*proto);
        auto* level = copy->GetComponent<game::LevelSystem>();
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->GetSafeDoor(), nullptr);
        ASSERT_NE(level->GetEndLevelRoom(), nullptr);
        EXPECT_EQ(level->WayToFrontSafeDoor().size(), 2u);
        EXPECT_EQ(level->GetEndLevelRoom()->wayPoints.size(), 2u);
        EXPECT_EQ(level->spawnPoints.size(), 1u);
        const game::SafeDoor& door = *level->GetSafeDoor();
        // The size must be asserted before calls[0] is read. Comparing the target with `level`
        // also shows that the call points at this copy's LevelSystem and not at the prototype's.
        ASSERT_EQ(door.onUnlockStarted.calls.size(), 1u);
        EXPECT_EQ(door.onUnlockStarted.calls[0].object.get(), level);
        ASSERT_EQ(door.onOpened.calls.size(), 1u);
        EXPECT_EQ(door.onOpened.calls[0].object.get(), level);
        EXPECT_TRUE(door.unlockAnim && door.unlockAnim->HasClip("Open"));
        EXPECT_FLOAT_EQ(door.unlockAnim->GetClipLength("Open"), 2.f);
        const auto keys = copy->GetComponentsInChildren<game::SafeDoorKey>(true);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0]->agentTag, "Robber");
        // Every switch feeds a device of the same level and gets a cable to it.
        for (game::ElectricSource* sw : copy->GetComponentsInChildren<game::ElectricSource>(true)) {
            ASSERT_FALSE(sw->onActivated.calls.empty()) << sw->gameObject().name();
            for (const auto& call : sw->onActivated.calls) {
                // The cast to the shared base accepts whichever two-state device is wired, and
                // gives null for a target that is unset or of another kind.
                auto* device = dynamic_cast<game::TwoStatesModuleBase*>(call.object.get());
                ASSERT_NE(device, nullptr) << call.target;
                // A reference still pointing into the prototype would pass the cast above but fail
                // here.
                EXPECT_TRUE(device->transform().IsChildOf(copy->transform()));
            }
            sw->Init(*level);
            // More than two positions means the cable has at least one bend between its ends.
            EXPECT_GT(sw->electricCurrents[0]->positionCount(), 2);
        }
        // The copy is destroyed and a frame run before the next level is instantiated into the
        // same scene.
        engine::Destroy(copy);
        Frame();
    }
}

}  // namespace

namespace {

// Path rays are cast from a camera high behind the player; across an open doorway every one
// must land on floor (the ground piece), and on a closed door they must stop at it.
TEST_F(TemplatesTest, SlidingDoorLetsPathRaysThroughOnlyWhileOpen) {
    const engine::GameObject* proto = engine::Assets::Get().Template("sliding_door");
    ASSERT_NE(proto, nullptr);
    auto& door = *scene->Instantiate(*proto)->GetComponent<game::SlidingDoor>();
    engine::GameObject& floor = scene->CreateGameObject("Floor");
    floor.SetLayer(engine::Layers::NameToLayer("Ground"));
    // The box is 0.5 high and centred at -0.25, so its top lies at y = 0, the height the rays aim
    // for.
    floor.transform().SetPosition(Vec3{0.f, -0.25f, 0.f});
    floor.AddComponent<engine::BoxCollider>()->size = Vec3{20.f, 0.5f, 20.f};
    const engine::LayerMask floorAndWalls = engine::Layers::GetMask({"Ground", "Walls"});
    const int ground = engine::Layers::NameToLayer("Ground");

    // Sweeps rays across the doorway and returns one letter for each, in order of z: 'g' for the
    // ground layer, 'w' for a wall.
    const auto layersHit = [&](float pitchDegrees) {
        std::string out;
        // Steps of 0.01 over two units give about 200 rays, close enough together to catch a thin
        // sliver of door left in the opening.
        for (float z = -1.f; z <= 1.f; z += 0.01f) {
            const Vec3 target{0.3f, 0.f, z};
            // The eye is 20 up, so this setback gives the wanted pitch: 20 at 45 degrees, about
            // 11.5 at 60 and 5.4 at 75. The longest ray is then about 28, well within the limit of
            // 100.
            const float back = 20.f / std::tan(pitchDegrees * engine::math::kDeg2Rad);
            const Vec3 eye{0.f, 20.f, z - back};
            engine::RaycastHit hit;
            if (!engine::Physics::Raycast(eye, target - eye, hit, 100.f, floorAndWalls))
                return std::string("miss");
            // The mask admits just two layers, so a hit that is not on Ground must be on Walls.
            out += hit.gameObject()->layer() == ground ? 'g' : 'w';
        }
        return out;
    };
    for (const float pitch : {45.f, 60.f, 75.f}) {
        SCOPED_TRACE(pitch);
        // One 'w' is enough here, since the sweep may reach past the door's edges.
        EXPECT_NE(layersHit(pitch).find('w'), std::string::npos) << "closed: the door stops paths";
        door.ADD_POWER();
        // The door needs time to move before the rays are cast again.
        Seconds(1.5f);
        EXPECT_EQ(layersHit(pitch).find('w'), std::string::npos) << "open: every ray lands on floor";
        // Closes the door again and waits, because the next pitch starts by expecting it shut.
        door.REMOVE_POWER();
        Seconds(2.f);
    }
}

}  // namespace
