#pragma once
// The real game, headless: the main scene and its level loaded from assets/, played by a
// finger through the solution-script runner, as `lootloop --solve` plays it.
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "EngineTest.h"
#include "app/GameSession.h"
#include "app/Solve.h"
#include "engine/core/Math.h"

namespace game {
class DrawingSystem;
class FlockAgent;
class CrowdRuntimeReference;
class WayToGroupBehaviour;
}  // namespace game

namespace flow {

class FlowTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A headless run of the real game at saved level `level`, its data kept in a folder of the test.
    app::GameOptions Options(int level, uint32_t seed = 1) const;
    // Starts the game at saved level `level`; fails the test when the scene cannot run.
    void Start(int level, uint32_t seed = 1);
    // The saved level index of the level data asset `name` in the shipped catalogue (-1 and a
    // test failure when it is not catalogued), so a test names its room, not a moving index.
    static int CataloguedLevel(const std::string& name);
    // Plays the steps of a solution script ({"steps": steps}); the test fails if it fails.
    void Play(const nlohmann::json& steps, int maxFrames = 6000);
    void Frames(int n);

    game::DrawingSystem& drawing() const { return *drawing_; }
    game::CrowdRuntimeReference& crowd() const;
    game::WayToGroupBehaviour& groups() const;
    std::vector<game::FlockAgent*> Alive() const;
    std::vector<game::FlockAgent*> Selected() const;
    // Where the drawing control sees a robber on the floor (x, z).
    static engine::Vec2 Ground(const game::FlockAgent& agent);
    static nlohmann::json Point(engine::Vec2 p) { return nlohmann::json::array({p.x, p.y}); }

    std::unique_ptr<app::GameSession> session_;
    std::unique_ptr<app::SolveWorld> world_;
    game::DrawingSystem* drawing_ = nullptr;
    std::filesystem::path dataDir_;
};

}  // namespace flow
