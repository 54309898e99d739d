// The level's ending across the level, the devices and the crowd: the key started a second
// after the level, the crowd sent invincible to the front of the safe door, and the end room's
// walk, dance and win. The level is a JSON template copied by a real LevelManager.
#include <unistd.h>
#include <filesystem>
#include "DevicesFixture.h"
#include "engine/assets/Assets.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/ParticleSystem.h"
#include "game/crowd/WayToGroupBehaviour.h"
#include "game/devices/EndLevelRoom.h"
#include "game/devices/SafeDoor.h"
#include "game/devices/SafeDoorKey.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelManager.h"
#include "game/devices/LevelSystem.h"
#include "game/levels/LevelsBank.h"

namespace {

using devices_test::kDt;
using engine::json;
using engine::Vec3;
using game::FlockAgent;

// Key at (0, 4); safe door at (0, 10) with its way at z 6 and 8; end room at (0, 14) with its
// way at z 15 and 17; a loot piece that is initialised at once.
json LevelJson() {
    // The "@" names point at the two assets that SetUp registers, so they must match those names
    // and the assets must exist before this template is added. Paths such as "SafeDoor/Way" start
    // at the level's root, and "." is the root itself, where the LevelSystem sits. Children are
    // placed relative to their parent: W1 at -4 under a door at z 10 gives z 6, and R2 at 3 under
    // a room at z 14 gives z 17. The tests compare against these sums, so moving a parent changes
    // their expectations too.
    return json::parse(R"({
      "name": "Level",
      "components": [{"type": "LevelSystem", "crowdRuntimeReference": "@EndingCrowd",
                      "wayToGroupBehaviour": "@EndingGroups"}],
      "children": [
        {"name": "Loot", "position": [3, 0, 4],
         "components": [{"type": "SphereCollider", "isTrigger": true}, {"type": "CollectableObject", "agentTag": "Robber"}]},
        {"name": "Key", "position": [0, 0, 4],
         "components": [{"type": "SphereCollider", "isTrigger": true}, {"type": "SafeDoorKey", "agentTag": "Robber"}]},
        {"name": "SafeDoor", "tag": "SafeDoor", "position": [0, 0, 10],
         "components": [
           {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 2], "center": [0, 2, 0]},
           {"type": "ClipPlayer", "clips": [{"name": "Open", "length": 2}]},
           {"type": "SafeDoor", "unlockAnim": "SafeDoor:ClipPlayer", "keyPoint": "SafeDoor/KeyPoint", "way": "SafeDoor/Way",
            "onUnlockStarted": [{"target": ".:LevelSystem", "call": "StartSafeDoorUnlocking"}],
            "onOpened": [{"target": ".:LevelSystem", "call": "SafeDoorOpened"}]}],
         "children": [
           {"name": "KeyPoint", "position": [0, 1.5, -1]},
           {"name": "Way", "children": [{"name": "W1", "position": [0, 0, -4]}, {"name": "W2", "position": [0, 0, -2]}]}]},
        {"name": "EndRoom", "position": [0, 0, 14],
         "components": [{"type": "EndLevelRoom", "crowdRuntimeReference": "@EndingCrowd",
                         "wayToGroupBehaviour": "@EndingGroups", "way": "EndRoom/Way",
                         "coinRainFX": "EndRoom/Coins:ParticleSystem"}],
         "children": [
           {"name": "Way", "children": [{"name": "R1", "position": [0, 0, 1]}, {"name": "R2", "position": [0, 0, 3]}]},
           {"name": "Coins", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]}
      ]})");
}

// Runs a real LevelManager over a bank with a single level. Prefs, Analytics and Assets are
// reached through static calls, so their state outlives a test unless SetUp and TearDown clear it.
class LevelEndingTest : public devices_test::DevicesTest {
protected:
    void SetUp() override {
        DevicesTest::SetUp();
        // The test's own name is part of the folder, so two tests running side by side don't share
        // saved prefs. The folder is emptied first because an aborted run may have left one
        // behind.
        dataDir = TempRoot() / ("lootloop_devices_" +
                                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dataDir);
        ASSERT_TRUE(engine::Platform::SetDataDir(dataDir.string()));
        engine::Prefs::Load();
        // A level number saved earlier would change which Level_Win event is sent, and the tests
        // count those by exact name.
        engine::Prefs::DeleteAll();
        engine::Analytics::ClearSent();

        engine::Assets& assets = engine::Assets::Get();
        // This folder is not created here, which leaves the JSON added below as the source of the
        // assets.
        assets.SetRoot((dataDir / "no-assets").string());
        // The cast yields null if the asset was not made or has another type. The assertion below
        // catches that and prints the collected problems.
        crowd = dynamic_cast<game::CrowdRuntimeReference*>(
            assets.AddAssetJson({{"type", "CrowdRuntimeReference"}, {"name", "EndingCrowd"}}));
        groups = dynamic_cast<game::WayToGroupBehaviour*>(
            assets.AddAssetJson({{"type", "WayToGroupBehaviour"}, {"name", "EndingGroups"}}));
        // Added after both assets because the template refers to them by name.
        const engine::GameObject* proto = assets.AddTemplateJson("ending_level", LevelJson());
        ASSERT_TRUE(crowd && groups && proto) << ::testing::PrintToString(assets.problems());
        ASSERT_TRUE(assets.problems().empty()) << ::testing::PrintToString(assets.problems());

        levelData.SetName("EndingLevel");
        levelData.levelPrefab = engine::TemplateRef{"ending_level", proto};
        // One chapter with one level, selected as number 0. The bank keeps the address of
        // levelData, so a test can swap levelPrefab before calling Load and the manager will use
        // the new template.
        bank.chapters.resize(1);
        bank.chapters[0].subLevels = {&levelData};
        bank.SetCurrentLevelID(0);
        engine::GameObject& go = scene->CreateGameObject("LevelManager");
        // The object is inactive while the component is added, so that levelsBank is already set
        // when activation lets the manager start.
        go.SetActive(false);
        manager = go.AddComponent<game::LevelManager>();
        manager->levelsBank = &bank;
        go.SetActive(true);
    }
    // The base fixture goes first, while the assets its objects may refer to still exist. Only
    // then are the assets reset and the folder deleted. The crowd, groups and template pointers
    // must not be used after the reset.
    void TearDown() override {
        DevicesTest::TearDown();
        engine::Assets::Get().Reset();
        std::filesystem::remove_all(dataDir);
    }

    // Loading again replaces the level, so a reference from an earlier call must not be used
    // afterwards. The cast to a reference throws if the instance is not a LevelSystem.
    game::LevelSystem& Load() {
        manager->LoadLevel();
        return dynamic_cast<game::LevelSystem&>(*levelData.levelInstance);
    }
    // Counts exact name matches since SetUp cleared the list. The level number is part of the
    // name, so Level_Win_0 and Level_Win_1 are counted apart.
    int Sent(const std::string& name) const {
        int n = 0;
        for (const auto& e : engine::Analytics::Sent()) n += e.name == name ? 1 : 0;
        return n;
    }

    std::filesystem::path dataDir;
    game::WayToGroupBehaviour* groups = nullptr;
    game::LevelData levelData;
    game::LevelsBank bank;
    game::LevelManager* manager = nullptr;
};

TEST_F(LevelEndingTest, KeyIsInitialisedOneSecondAfterTheLevelAndTheOtherDevicesAtOnce) {
    game::LevelSystem& level = Load();
    engine::GameObject& key = *level.gameObject().Find("Key");
    EXPECT_TRUE(level.gameObject().Find("Loot")->activeSelf());
    EXPECT_TRUE(level.GetSafeDoor()->gameObject().activeSelf());
    EXPECT_FALSE(key.activeSelf()) << "never in the frame of the level's Init";

    FlockAgent& robber = Robber(Vec3{0.f, 0.f, 4.f});  // standing where the key lies
    // 64 frames make up one second here, so 63 stop just short of it and the next single frame
    // crosses it.
    Frames(63);
    EXPECT_FALSE(key.activeSelf());
    EXPECT_FALSE(key.GetComponent<game::SafeDoorKey>()->collected) << "hidden and untouchable";
    Frame();
    EXPECT_TRUE(key.activeSelf()) << "after one second of game time";
    // The robber has not moved, so the key has to notice a body that was already inside its
    // trigger when it was activated.
    Frames(3);
    EXPECT_EQ(key.GetComponent<game::SafeDoorKey>()->robber.get(), &robber);
}

TEST_F(LevelEndingTest, UnlockingMakesThePoolInvincibleAndGathersOnlyTheLivingAtTheDoor) {
    game::LevelSystem& level = Load();
    EXPECT_EQ(level.WayToFrontSafeDoor(), (std::vector<Vec3>{{0, 0, 6}, {0, 0, 8}}));
    FlockAgent& a = Robber(Vec3{-2.f, 0.f, 0.f});
    FlockAgent& b = Robber(Vec3{2.f, 0.f, 0.f});
    FlockAgent& dead = Robber(Vec3{0.f, 0.f, -2.f});
    FlockAgent& pooled = Robber(Vec3{0.f, 0.f, -4.f});
    // These steps put a robber back in the pool by hand: not alive, off the alive list and
    // inactive. The dead robber differs in that its object is left active.
    dead.Death();
    pooled.alive = false;
    crowd->RemoveAlive(&pooled);
    pooled.gameObject().SetActive(false);

    // The way's last child moves after the level was made: the gathering centre is read again
    // when unlocking starts, the waypoints stay those collected at creation.
    engine::Transform* last = level.GetSafeDoor()->way->transform().GetChild(1);
    ASSERT_TRUE(last);
    last->SetPosition(Vec3{1.f, 0.f, 9.f});

    // The level is not called directly. The door's onUnlockStarted event reaches
    // StartSafeDoorUnlocking through the wiring in the JSON, so this covers that link as well.
    level.GetSafeDoor()->UnlockDoor(0.2f);
    Seconds(0.2f);
    ASSERT_EQ(groups->crowdGroups.size(), 1u);
    for (FlockAgent* r : {&a, &b, &dead, &pooled}) EXPECT_TRUE(r->invicible) << r->gameObject().name();
    const game::CrowdGroup& g = groups->crowdGroups[0];
    // The centre follows the moved W2, while the waypoints below still hold its old place at z 8.
    EXPECT_EQ(g.center, (Vec3{1.f, 0.f, 9.f}));
    EXPECT_EQ(g.radius, 1.f);
    EXPECT_EQ(g.waypoints, (std::vector<Vec3>{{0, 0, 6}, {0, 0, 8}}));
    EXPECT_EQ(g.waypoints, level.WayToFrontSafeDoor());
    ASSERT_EQ(g.agentsInside.size(), 2u);
    EXPECT_EQ(g.agentsInside[0].get(), &a);
    EXPECT_EQ(g.agentsInside[1].get(), &b);
    // The group's list is filled at once, but the agents are given some frames before their own
    // groupIndex is read. An agent outside any group keeps -1.
    Frames(3);
    EXPECT_EQ(a.groupIndex, 0);
    EXPECT_EQ(b.groupIndex, 0);
    EXPECT_EQ(dead.groupIndex, -1);
}

TEST_F(LevelEndingTest, LevelIsWonThreeSecondsAfterTheDoorOpens) {
    game::LevelSystem& level = Load();
    // Both stand at z 16, between the room's two waypoints at 15 and 17, so the walk is short
    // enough to end within the time waited below.
    FlockAgent& a = Robber(Vec3{-1.f, 0.f, 16.f});
    FlockAgent& b = Robber(Vec3{1.f, 0.f, 16.f});
    FlockAgent& dead = Robber(Vec3{0.f, 0.f, 0.f});
    FlockAgent& pooled = Robber(Vec3{0.f, 0.f, -4.f});
    dead.Death();
    pooled.alive = false;
    crowd->RemoveAlive(&pooled);
    pooled.gameObject().SetActive(false);
    for (FlockAgent* r : {&a, &b, &dead, &pooled}) r->GoToSafeDoor();
    Frames(2);

    // Called directly, which leaves out the unlocking and the door's two-second clip. The count of
    // frames therefore starts here.
    level.SafeDoorOpened();
    ASSERT_EQ(groups->crowdGroups.size(), 1u) << "the room's group at once";
    EXPECT_EQ(groups->crowdGroups[0].center, (Vec3{0.f, 0.f, 17.f}));
    EXPECT_EQ(groups->crowdGroups[0].waypoints, (std::vector<Vec3>{{0, 0, 15}, {0, 0, 17}}));
    EXPECT_EQ(groups->crowdGroups[0].agentsInside.size(), 2u);
    auto& coins = *level.GetEndLevelRoom()->coinRainFX;
    level.GetEndLevelRoom()->onCoinRain.AddCall(*probe, "A");  // the reward's moment
    Frames(63);
    EXPECT_FALSE(coins.isPlaying());
    EXPECT_EQ(probe->Count("A"), 0);
    Frame();
    EXPECT_TRUE(coins.isPlaying()) << "coins rain one second later";
    EXPECT_EQ(probe->Count("A"), 1) << "the reward is paid as the coins rain, before the win";
    // The frames add up as 63 + 1 + 127 + 1 = 192, or three seconds: 64 until the coins and 128
    // more until the win. Each wait stops one frame early, so that a win that comes too soon fails
    // as well.
    Frames(127);
    EXPECT_EQ(Sent("Level_Win_0"), 0);
    Frame();
    EXPECT_EQ(Sent("Level_Win_0"), 1) << "won two seconds after the coins";
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID"), 1);

    Seconds(1.f);
    EXPECT_TRUE(a.onOutLevelPoint) << "the living dance";
    EXPECT_TRUE(b.onOutLevelPoint);
    EXPECT_FALSE(pooled.onOutLevelPoint) << "a pooled robber's object is inactive: it refuses";
    EXPECT_FALSE(pooled.gameObject().activeSelf());
    EXPECT_FALSE(dead.alive) << "the dead stay dead";
    EXPECT_FALSE(dead.agentCollider()->enabled());
    EXPECT_EQ(crowd->aliveAgents.size(), 2u);

    level.SafeDoorOpened();  // wired twice by mistake
    // Longer than the three seconds an ending takes, so a second win would have shown up by now.
    // The sum covers both names because the current level number has already moved to 1.
    Seconds(3.5f);
    EXPECT_EQ(Sent("Level_Win_0") + Sent("Level_Win_1"), 1) << "the level is won once";
    EXPECT_EQ(probe->Count("A"), 1) << "and pays once";
}

}  // namespace

namespace {

TEST_F(LevelEndingTest, LevelWithoutItsEndingSaysSoAndSurvivesTheEndingCalls) {
    const engine::GameObject* bare = engine::Assets::Get().AddTemplateJson(
        "bare_level", json::parse(R"({"name": "Bare", "components": [{"type": "LevelSystem",
            "crowdRuntimeReference": "@EndingCrowd", "wayToGroupBehaviour": "@EndingGroups"}]})"));
    ASSERT_NE(bare, nullptr);
    // Must come before Load, which instantiates whatever template levelData holds at that moment.
    levelData.levelPrefab = engine::TemplateRef{"bare_level", bare};
    game::LevelSystem& level = Load();
    EXPECT_TRUE(engine::Log::WasLogged(
        "error", "the level \"Bare\" has no active SafeDoor and no active EndLevelRoom; it cannot be won"));
    FlockAgent& robber = Robber(Vec3{0.f});
    level.StartSafeDoorUnlocking();
    EXPECT_TRUE(robber.invicible) << "the crowd is still made safe";
    EXPECT_TRUE(groups->crowdGroups.empty());
    level.SafeDoorOpened();
    // Waits past the three seconds after which a complete level would have been won.
    Seconds(3.5f);
    EXPECT_EQ(Sent("Level_Win_0"), 0);
}

}  // namespace

namespace {

TEST_F(LevelEndingTest, LootStillCarriedGoesWithItsLevel) {
    Load();
    FlockAgent& carrier = Robber(Vec3{3.f, 0.f, 4.f});  // on the loot
    Seconds(0.6f);
    ASSERT_EQ(carrier.collectablePoint->childCount(), 1) << "carrying the bag";
    // Without this move the carrier would stand on the new level's loot and could pick it up, and
    // the count of 0 below would fail for the wrong reason.
    Place(carrier, Vec3{-3.f, 0.f, 0.f});  // away from where the next level's bag lies
    Frames(2);
    Load();  // the level is replaced, the crowd's pool stays
    Frame();
    EXPECT_EQ(carrier.collectablePoint->childCount(), 0) << "the old level's bag went with it";
    // The carrier outlives the level, so a call left in onDeath would later reach for a bag that
    // is gone.
    EXPECT_TRUE(carrier.onDeath.empty());
}

}  // namespace
