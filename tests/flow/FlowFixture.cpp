/*
 * Runs the game in-process for the flow tests and lets them play it with a scripted finger. Start
 * creates the session, looks up the DrawingSystem and builds the world through which scripts see
 * the scene, so it must succeed before Play or the accessors are used. Play turns steps into
 * pointer positions and advances the same session by fixed frames, so successive calls continue
 * one game. The queries read the crowd as the last frame left it.
 */
#include "flow/FlowFixture.h"

#include "e2e/ShippedCatalogue.h"
#include <unistd.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Haptics.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/WayToGroupBehaviour.h"
#include "game/drawing/DrawingSystem.h"

namespace flow {

namespace fs = std::filesystem;
using engine::Input;

// The folder name joins suite and test name, so two tests don't share data, and it is emptied
// first in case an earlier run ended before TearDown.
void FlowTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir_ = TempRoot() / ("lootloop_flow_" + std::string(info->test_suite_name()) + "_" + info->name());
    fs::remove_all(dataDir_);
}

void FlowTest::TearDown() {
    // The session is shut down and destroyed before its data folder goes. It is null when a test
    // never called Start.
    if (session_) session_->Shutdown();
    session_.reset();
    fs::remove_all(dataDir_);
}

app::GameOptions FlowTest::Options(int level, uint32_t seed) const {
    app::GameOptions o;
    o.assetsDir = std::string(LL_SOURCE_DIR) + "/assets";
    o.dataDir = dataDir_.string();
    o.level = level;
    o.seed = seed;
    o.quiet = true;
    return o;
}

int FlowTest::CataloguedLevel(const std::string& name) {
    return e2e::ShippedLevelIndex(name);
}

void FlowTest::Start(int level, uint32_t seed) {
    std::string error;
    session_ = app::GameSession::Create(Options(level, seed), error);
    ASSERT_TRUE(session_) << error;
    session_->scene().GetSystem<engine::InputSystem>();
    drawing_ = session_->scene().FindObjectOfType<game::DrawingSystem>();
    ASSERT_TRUE(drawing_) << "the main scene has no DrawingSystem";
    // crowd() and groups() dereference these two references unchecked, so a scene without them has
    // to stop here.
    ASSERT_TRUE(drawing_->crowdReference && drawing_->groupingBehaviour) << "the DrawingSystem is not wired";
    world_ = app::MakeSceneSolveWorld();
    Input::SetScriptedOnly(true);
}

// A failed ASSERT returns from this function only; the calling test runs on unless it checks
// HasFatalFailure. The default limit of 6000 frames is 100 seconds of game time.
void FlowTest::Play(const nlohmann::json& steps, int maxFrames) {
    ASSERT_TRUE(session_);
    std::string error;
    auto script = app::SolveScript::Parse({{"steps", steps}}, "flow step", error);
    ASSERT_TRUE(script) << error;
    app::SolveRunner runner(std::move(*script), *world_);
    for (int i = 0; i < maxFrames && !runner.done() && !runner.failed(); ++i) {
        if (const auto cmd = runner.NextFrame()) Input::PushPointer(cmd->position, cmd->down);
        // NextFrame itself can end or fail the script, so both are asked again before a frame is
        // spent on it.
        if (runner.done() || runner.failed()) break;
        session_->Frame(1.f / 60.f);
    }
    ASSERT_FALSE(runner.failed()) << runner.error();
    ASSERT_TRUE(runner.done()) << "the steps had not ended after " << maxFrames
                               << " frames: " << steps.dump();
}

void FlowTest::Frames(int n) {
    for (int i = 0; i < n; ++i) session_->Frame(1.f / 60.f);
}

game::CrowdRuntimeReference& FlowTest::crowd() const {
    return *drawing_->crowdReference;
}
game::WayToGroupBehaviour& FlowTest::groups() const {
    return *drawing_->groupingBehaviour;
}

std::vector<game::FlockAgent*> FlowTest::Alive() const {
    std::vector<game::FlockAgent*> out;
    for (auto& r : crowd().aliveAgents)
        if (r && r->alive) out.push_back(r.get());
    return out;
}

std::vector<game::FlockAgent*> FlowTest::Selected() const {
    std::vector<game::FlockAgent*> out;
    // Keeps the order and length of selectedAgents, with no filter for dead robbers as in Alive.
    for (auto& r : crowd().selectedAgents) out.push_back(r.get());
    return out;
}

engine::Vec2 FlowTest::Ground(const game::FlockAgent& agent) {
    // Height is dropped and world z becomes the y of the result: (1, 0.5, -3) gives (1, -3).
    const engine::Vec3 p =
        agent.refPoint ? agent.refPoint->transform().position() : agent.transform().position();
    return {p.x, p.z};
}

}  // namespace flow
