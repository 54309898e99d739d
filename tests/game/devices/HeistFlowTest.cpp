// The heist levels played for real: the main scene (assets/scenes/game.json) run headless by a
// GameSession, their solution scripts fed through the same runner and input path as
// `lootloop --solve`. Only the catalogue is the test's own: it holds the two heist levels, at
// saved indices 0 and 1.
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

    // The main scene at saved level `level`, its level manager and crowd reading the heist
    // catalogue.
    void Start(const app::SolveScript& script) {
        app::GameOptions options;
        options.assetsDir = std::string(LL_SOURCE_DIR) + "/assets";
        options.dataDir = dataDir.string();
        options.quiet = true;
        app::ApplySolveOptions(script, options, false);
        std::string error;
        session = app::GameSession::Create(options, error);
        ASSERT_TRUE(session) << error;
        auto* bank = dynamic_cast<game::LevelsBank*>(engine::Assets::Get().AddAssetJson(json::parse(R"({
            "type": "LevelsBank", "name": "HeistTestBank", "tutoLevel": "@LevelTutorial",
            "chapters": [{"subLevels": ["@Heist01", "@Heist02"]}]})")));
        ASSERT_NE(bank, nullptr);
        auto* manager = session->scene().FindObjectOfType<game::LevelManager>();
        auto* crowd = session->scene().FindObjectOfType<game::FlockCore>();
        ASSERT_TRUE(manager && crowd) << "the main scene has no LevelManager or FlockCore";
        manager->levelsBank = bank;
        crowd->levelsBank = bank;
        bank->Init();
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
};

TEST_F(HeistFlowTest, SolutionScriptOfTheSlabAndDoorLevelWinsIt) {
    app::SolveScript script = Script("heist_01.json");
    ASSERT_EQ(script.level, 0);
    Play(std::move(script));
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "Level_Win_0");
    EXPECT_EQ(Count(sent, "Level_Fail_0"), 0);
    EXPECT_NE(AnalyticsFile().find("\"Level_Win_0\""), std::string::npos);
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID"), 1);
    // The room's reward, paid once, shown over the vault door and kept in the settings.
    auto* manager = session->scene().FindObjectOfType<game::LevelManager>();
    const game::LevelReward* reward = game::LevelReward::InLevel(manager->lastLevelData);
    ASSERT_NE(reward, nullptr) << "the end room pays the win";
    EXPECT_TRUE(reward->rewarded);
    EXPECT_EQ(reward->paid, 150);
    EXPECT_EQ(engine::Prefs::GetInt("Money", -1), 150);
    EXPECT_EQ(reward->feedback->cashGainTexts[0]->text, "150");
}

TEST_F(HeistFlowTest, SolutionScriptOfTheButtonAndLasersLevelWinsIt) {
    app::SolveScript script = Script("heist_02.json");
    ASSERT_EQ(script.level, 1);
    Play(std::move(script));
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "Level_Win_1");
    EXPECT_EQ(Count(sent, "Level_Fail_1"), 0);
    EXPECT_NE(AnalyticsFile().find("\"Level_Win_1\""), std::string::npos);
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID"), 2);
}

TEST_F(HeistFlowTest, CrowdWalkingIntoALaserFailsAndReloadsTheLevel) {
    std::string error;
    auto script = app::SolveScript::Parse(json::parse(R"({"level": 1, "seed": 1, "steps": [
        {"waitUntil": "spawned", "timeout": 5},
        {"waitUntil": "settled", "timeout": 15},
        {"lassoRobbers": [0, -8], "within": 4},
        {"waitUntil": "selected", "timeout": 2},
        {"drag": [[4.25, -2], [4.25, 4.5]], "fromRobber": [0, -8], "note": "straight into the key's laser"},
        {"waitUntil": "failed", "timeout": 30},
        {"waitUntil": "spawned", "timeout": 5}]})"),
                                          "walk-into-laser", error);
    ASSERT_TRUE(script) << error;
    Play(std::move(*script));
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(Count(sent, "Level_Fail_1"), 1);
    EXPECT_EQ(Count(sent, "Level_Start_1"), 2) << "the same level loaded again";
    EXPECT_EQ(Count(sent, "Level_Win_1"), 0);
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID"), 1);
    EXPECT_NE(AnalyticsFile().find("\"Level_Fail_1\""), std::string::npos);
}

}  // namespace
