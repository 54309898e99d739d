/*
 * Gives each crowd test a fresh world: a fixed random seed, emptied preferences and log, and a new
 * scene wired to a one-level bank. A test usually calls MakeCore for the crowd manager and
 * MakeLevel for the spawn points, then spawns robbers and advances time with Step. The manager and
 * the level meet through the bank and level held here, while the crowd's lists, groups and
 * behaviour come from the loaded assets. Some tests call TearDown and SetUp again midway to start
 * over, so the pair has to stay repeatable within one test.
 */
#pragma once
// A headless scene with the crowd's authored assets (robber template, crowd lists, group asset,
// composite behaviour), a camera looking down at a floor, and a level built in code whose spawn
// points the test chooses.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include "EngineTest.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "game/crowd/CompositeBehaviour.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/FlockCore.h"
#include "game/crowd/WayToGroupBehaviour.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelRoot.h"
#include "game/levels/LevelsBank.h"

namespace crowdtest {

using engine::Vec3;

// Frame time exact in binary, so timing thresholds are exact.
constexpr float kFrame = 1.f / 64.f;

class CrowdFixture : public EngineTest {
protected:
    void SetUp() override {
        // The same seed each time makes random draws start from the same state in every test.
        engine::Random::InitState(1);
        // The folder is named after the test alone, without its suite. It is emptied and set as
        // the data directory before Prefs loads, so keep this order.
        dataDir = TempRoot() / ("lootloop_crowd_" +
                                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dataDir);
        engine::Platform::SetDataDir(dataDir.string());
        engine::Prefs::Load();
        engine::Prefs::DeleteAll();
        engine::Log::SetQuiet(true);
        // Logged() searches these recorded lines; clearing them keeps messages from an earlier
        // test from matching.
        engine::Log::StartRecording();
        engine::Log::ClearRecorded();

        engine::Assets& assets = engine::Assets::Get();
        assets.SetRoot(std::string(LL_SOURCE_DIR) + "/assets");
        assets.LoadDataAssets();
        crowd = assets.Get<game::CrowdRuntimeReference>("CrowdRuntime");
        groups = assets.Get<game::WayToGroupBehaviour>("CrowdGroups");
        behaviour = assets.Get<game::CompositeBehaviour>("CrowdBehaviour");
        robber = assets.Template("robber");
        // A fatal failure here leaves SetUp before the scene exists. GoogleTest then skips the
        // test body but still runs TearDown, which copes with a null scene.
        ASSERT_TRUE(crowd && groups && behaviour && robber) << "crowd assets missing";

        scene = std::make_unique<engine::Scene>();
        engine::GameObject& cam = scene->CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPositionAndRotation(Vec3{0.f, 20.f, -12.f}, engine::math::Euler(60.f, 0.f, 0.f));
        cam.AddComponent<engine::Camera>();
        engine::GameObject& floor = scene->CreateGameObject("Floor");
        floor.SetLayer(engine::Layers::NameToLayer("Ground"));
        // The box is 1 high and centred at -0.5, so its top face lies at y = 0, the height at
        // which tests place robbers.
        floor.transform().SetPosition(Vec3{0.f, -0.5f, 0.f});
        floor.AddComponent<engine::BoxCollider>()->size = Vec3{200.f, 1.f, 200.f};

        bank.chapters.resize(1);
        // The bank keeps the address of the fixture's own level, so what MakeLevel later writes
        // there is seen through the bank.
        bank.chapters[0].subLevels = {&level};
        bank.SetName("TestLevels");
        level.SetName("TestLevel");
        bank.SetCurrentLevelID(0);
    }

    void TearDown() override {
        // The scene goes first, while the bank and level its components point to still exist.
        scene.reset();
        std::error_code ec;
        // With an error code, a folder that can't be removed doesn't throw out of the teardown.
        std::filesystem::remove_all(dataDir, ec);
    }

    // A crowd manager with the authored assets; fields may be adjusted by `tweak` before it wakes.
    template <class Tweak>
    game::FlockCore* MakeCore(int startingCount, Tweak tweak) {
        engine::GameObject& go = scene->CreateGameObject("Crowd");
        // The object stays inactive until every field is filled in. The tweak runs last, so it can
        // replace any of the values set here as well as add event calls.
        go.SetActive(false);
        auto* core = go.AddComponent<game::FlockCore>();
        core->crowdReference = crowd;
        core->levelsBank = &bank;
        core->groupBehaviour = groups;
        core->behaviour = behaviour;
        core->agentPrefab = engine::TemplateRef{"robber", robber};
        core->startingCount = startingCount;
        tweak(*core);
        go.SetActive(true);
        return core;
    }
    // A separate overload is needed because a template parameter can't be deduced from a default
    // argument.
    game::FlockCore* MakeCore(int startingCount) {
        return MakeCore(startingCount, [](game::FlockCore&) {});
    }

    // The current level: its spawn points at `points`, `robbers` robbers.
    game::LevelRoot* MakeLevel(const std::vector<Vec3>& points, int robbers) {
        // The root stays at the origin, so each child's position is the point the test gave. A
        // second call adds another root and points the level at it, leaving the earlier one in the
        // scene.
        engine::GameObject& root = scene->CreateGameObject("Level");
        auto* system = root.AddComponent<game::LevelRoot>();
        for (size_t i = 0; i < points.size(); ++i) {
            engine::GameObject& p = scene->CreateGameObject("Spawn" + std::to_string(i), &root);
            p.transform().SetPosition(points[i]);
            system->spawnPoints.push_back(game::LevelSpawnPoint{engine::Ref<engine::GameObject>(&p)});
        }
        level.levelInstance = system;
        // This is the total for the level, not a number per spawn point.
        level.robbersCount = robbers;
        return system;
    }

    void Step(int frames = 1) {
        // Each frame lasts 1/64 s, so 64 frames make one second and 240 make 3.75 s.
        for (int i = 0; i < frames; ++i) scene->Step(kFrame);
    }

    // Indexes the whole pool, not the robbers alive; at() throws when the index is past its end.
    game::FlockAgent& Agent(size_t i) { return *crowd->agents.at(i); }

    // A line of that level containing `text` was logged.
    static bool Logged(const std::string& level, const std::string& text) {
        // Searching backwards from position 0 can only match at the start, so the level must be
        // the line's prefix up to the colon.
        for (const std::string& line : engine::Log::Recorded())
            if (line.rfind(level + ": ", 0) == 0 && line.find(text) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<engine::Scene> scene;
    std::filesystem::path dataDir;
    // These four pointers are borrowed from the asset store and looked up again by each SetUp; the
    // fixture never deletes them.
    game::CrowdRuntimeReference* crowd = nullptr;
    game::WayToGroupBehaviour* groups = nullptr;
    game::CompositeBehaviour* behaviour = nullptr;
    const engine::GameObject* robber = nullptr;
    game::LevelsBank bank;
    game::LevelData level;
};

}  // namespace crowdtest
