// The heist levels played for real: the main scene (assets/scenes/game.json) run headless by a
// GameSession, their solution scripts fed through the same runner and input path as
// `lootloop --solve`, each at its place in the shipped catalogue.
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "EngineTest.h"
#include "DevicesFixture.h"
#include "app/GameSession.h"
#include "app/Solve.h"
#include "engine/assets/Assets.h"
#include "engine/input/Input.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Prefs.h"
#include "game/crowd/FlockCore.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelsBank.h"
#include "engine/render/TrailRenderer.h"
#include "game/drawing/DrawingSystem.h"
#include "game/ui/MenuCanvas.h"
#include "game/ui/EndingCanvas.h"
#include "game/ui/UITransition.h"
#include "game/money/LevelReward.h"
#include "game/money/MoneyFeedBack.h"

namespace {

namespace fs = std::filesystem;
using engine::json;

class HeistFlowTest : public EngineTest {
protected:
    void SetUp() override {
        dataDir = TempRoot() / ("lootloop_heist_" +
                                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dataDir);
    }
    void TearDown() override {
        if (session) session->Shutdown();
        session.reset();
        fs::remove_all(dataDir);
    }

    // The main scene at the script's room, found in the shipped catalogue; `level` keeps its
    // saved index, which the progression events and the saved settings carry.
    void Start(const app::SolveScript& script) {
        app::GameOptions options;
        options.assetsDir = std::string(LL_SOURCE_DIR) + "/assets";
        options.dataDir = dataDir.string();
        options.quiet = true;
        std::string error;
        ASSERT_TRUE(app::ApplySolveOptions(script, options, {}, error)) << error;
        ASSERT_TRUE(options.level.has_value()) << "the script names no catalogued room";
        level = *options.level;
        session = app::GameSession::Create(options, error);
        ASSERT_TRUE(session) << error;
    }
    // A progression event's name for the room `offset` rooms after the script's.
    std::string Event(const char* prefix, int offset = 0) const {
        return prefix + std::to_string(level + offset);
    }

    // Runs the script to its end, as `lootloop --solve` does.
    void Play(app::SolveScript script, int maxFrames = 60 * 120) {
        Start(script);
        if (!session) return;
        auto world = app::MakeSceneSolveWorld();
        app::SolveRunner runner(std::move(script), *world, session->options().fixedDelta);
        runner.Attach(*session);
        for (int i = 0; i < maxFrames && !runner.done() && !runner.failed(); ++i)
            ASSERT_TRUE(session->Frame(session->options().fixedDelta));
        session->beforeFrame = nullptr;  // the runner goes; later frames are the test's own
        ASSERT_FALSE(runner.failed()) << runner.error();
        ASSERT_TRUE(runner.done()) << "the script had not ended after " << maxFrames << " frames";
    }

    static app::SolveScript Script(const std::string& file) {
        std::string error;
        auto s = app::SolveScript::Load(std::string(LL_SOURCE_DIR) + "/assets/solutions/" + file, error);
        EXPECT_TRUE(s.has_value()) << error;
        return s.value_or(app::SolveScript{});
    }
    static std::vector<std::string> Sent() {
        std::vector<std::string> names;
        for (const auto& e : engine::Analytics::Sent()) names.push_back(e.name);
        return names;
    }
    static int Count(const std::vector<std::string>& names, const std::string& name) {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    std::string AnalyticsFile() const {
        std::ifstream in(dataDir / "analytics.jsonl");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dataDir;
    std::unique_ptr<app::GameSession> session;
    int level = 0;
};

TEST_F(HeistFlowTest, SolutionScriptOfTheSlabAndDoorLevelWinsIt) {
    app::SolveScript script = Script("heist_01.json");
    ASSERT_EQ(script.level, "Heist01");
    Play(std::move(script));
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), Event("Level_Win_"));
    EXPECT_EQ(Count(sent, Event("Level_Fail_")), 0);
    EXPECT_NE(AnalyticsFile().find("\"" + Event("Level_Win_") + "\""), std::string::npos);
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID"), level + 1);
    // The room's reward, paid once, shown over the vault door and kept in the settings.
    auto* manager = session->scene().FindObjectOfType<game::LevelManager>();
    const game::LevelReward* reward = game::LevelReward::InLevel(manager->lastLevelData);
    ASSERT_NE(reward, nullptr) << "the end room pays the win";
    EXPECT_TRUE(reward->rewarded);
    EXPECT_EQ(reward->paid, 150);
    EXPECT_EQ(engine::Prefs::GetInt("Money", -1), 150);
    EXPECT_EQ(reward->feedback->cashGainTexts[0]->text, "150");

    // The ending: its title names the cleared room, the drawn strokes are gone, RETRY is hidden
    // under it, and R does nothing while it shows (the saved index already names the next room).
    auto* ending = session->scene().FindObjectOfType<game::EndingCanvas>();
    ASSERT_TRUE(ending && ending->titleText);
    EXPECT_TRUE(ending->IsOpen());
    EXPECT_EQ(ending->titleText->text, "Room " + std::to_string(level + 1) + " cleared!");
    auto* drawing = session->scene().FindObjectOfType<game::DrawingSystem>();
    ASSERT_TRUE(drawing);
    for (const auto& stroke : drawing->drivingTrailRenderers)
        EXPECT_FALSE(stroke && stroke->gameObject().activeInHierarchy()) << "a path stays on screen";
    const engine::GameObject* retry = session->scene().Find("UI/InGameCanvas/RestartButton");
    ASSERT_TRUE(retry);
    EXPECT_FALSE(retry->activeSelf());
    engine::InputFrame r;
    r.keysDown = {engine::Key::R};
    r.keysHeld = {engine::Key::R};
    engine::Input::PushScriptedFrame(r);
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(session->Frame(session->options().fixedDelta));
    EXPECT_EQ(Count(Sent(), Event("Level_Start_", 1)), 0) << "R reloaded a room under the ending";
    EXPECT_TRUE(ending->IsOpen());
    // The menu's PLAY from there starts the next room and takes the ending away.
    auto* menu = session->scene().FindObjectOfType<game::MenuCanvas>();
    ASSERT_TRUE(menu);
    menu->Open();
    menu->PLAY();
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(session->Frame(session->options().fixedDelta));
    EXPECT_EQ(Count(Sent(), Event("Level_Start_", 1)), 1);
    EXPECT_FALSE(ending->IsOpen()) << "the ending stays over the next room";
    EXPECT_TRUE(retry->activeSelf());
}

TEST_F(HeistFlowTest, SolutionScriptOfTheButtonAndLasersLevelWinsIt) {
    app::SolveScript script = Script("heist_02.json");
    ASSERT_EQ(script.level, "Heist02");
    Play(std::move(script));
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), Event("Level_Win_"));
    EXPECT_EQ(Count(sent, Event("Level_Fail_")), 0);
    EXPECT_NE(AnalyticsFile().find("\"" + Event("Level_Win_") + "\""), std::string::npos);
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID"), level + 1);
}

TEST_F(HeistFlowTest, CrowdWalkingIntoALaserFailsAndReloadsTheLevel) {
    std::string error;
    auto script = app::SolveScript::Parse(json::parse(R"({"level": "@Heist02", "seed": 1, "steps": [
        {"waitUntil": "spawned", "timeout": 5},
        {"waitUntil": "settled", "timeout": 15},
        {"lassoRobbers": [0, -8], "within": 4},
        {"waitUntil": "selected", "timeout": 2},
        {"drag": [[4.25, -2], [4.25, 4.5]], "fromRobber": [0, -8], "note": "straight into the key's laser"},
        {"waitUntil": "failed", "timeout": 30}]})"),
                                          "walk-into-laser", error);
    ASSERT_TRUE(script) << error;
    Play(std::move(*script));
    // The covered screen says what happened, then the room comes back without it.
    auto* transition = session->scene().FindObjectOfType<game::UITransition>();
    ASSERT_TRUE(transition && transition->banner);
    EXPECT_TRUE(transition->banner->gameObject().activeInHierarchy());
    EXPECT_EQ(transition->banner->text, "Zapped!");
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(session->Frame(session->options().fixedDelta));
    EXPECT_FALSE(transition->banner->gameObject().activeSelf());
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(Count(sent, Event("Level_Fail_")), 1);
    EXPECT_EQ(Count(sent, Event("Level_Start_")), 2) << "the same level loaded again";
    EXPECT_EQ(Count(sent, Event("Level_Win_")), 0);
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID"), level);
    EXPECT_NE(AnalyticsFile().find("\"" + Event("Level_Fail_") + "\""), std::string::npos);
}

}  // namespace
