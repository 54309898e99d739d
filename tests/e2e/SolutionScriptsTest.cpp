// Every shipped solution script, played headless by the real binary, wins its level: the win
// event of that level index reaches analytics.jsonl, the saved index moves one on, and the
// money total is exactly the room's authored reward. A second run on the same data directory
// starts with that total on the in-game label.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include "EngineTest.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The reward authored for saved level index `level` in the shipped catalogue.
int AuthoredReward(int level) {
    const fs::path data = fs::path(LL_SOURCE_DIR) / "assets/data/levels";
    const auto bank = nlohmann::json::parse(Slurp(data / "LevelsBank.json"));
    std::vector<std::string> names;
    for (const auto& chapter : bank.at("chapters"))
        for (const auto& l : chapter.at("subLevels")) names.push_back(l.get<std::string>().substr(1));
    const std::string name = level < 0 ? bank.at("tutoLevel").get<std::string>().substr(1)
                                       : names.at(static_cast<size_t>(level) % names.size());
    return nlohmann::json::parse(Slurp(data / (name + ".json"))).at("reward").get<int>();
}

// The text of the component `type` on the object at `path` in a --dump snapshot.
std::string DumpedText(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump.at("objects"))
        if (o.value("path", "") == path)
            for (const auto& c : o.at("components"))
                if (c.value("type", "") == "Text") return c.at("text").get<std::string>();
    return "<no " + path + ">";
}

class SolutionScriptsTest : public EngineTestWithParam<std::string> {};

TEST_P(SolutionScriptsTest, WinsItsLevel) {
    const fs::path script = fs::path(LL_SOURCE_DIR) / "assets/solutions" / (GetParam() + ".json");
    const int level = nlohmann::json::parse(Slurp(script)).at("level").get<int>();
    const fs::path dir =
        fs::temp_directory_path() / ("lootloop-solve-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(dir);
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + LL_LOOTLOOP +
                            " --headless --solve " + script.string() + " --data-dir " +
                            (dir / "data").string() + " >" + (dir.string() + ".log") + " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(dir.string() + ".log");
    const std::string analytics = Slurp(dir / "data/analytics.jsonl");
    EXPECT_NE(analytics.find("\"Level_Win_" + std::to_string(level) + "\""), std::string::npos) << analytics;
    const auto settings = nlohmann::json::parse(Slurp(dir / "data/settings.json"));
    EXPECT_EQ(settings.at("CurrentLevelID").get<int>(), level + 1);
    const int reward = AuthoredReward(level);
    ASSERT_TRUE(settings.contains("Money")) << settings.dump();
    EXPECT_EQ(settings.at("Money").get<int>(), reward) << "the room's reward, exactly";

    // The next start of the game shows the kept total.
    const std::string again = std::string("ASAN_OPTIONS=detect_leaks=0 ") + LL_LOOTLOOP +
                              " --headless --frames 30 --dump " + (dir / "dump.json").string() +
                              " --data-dir " + (dir / "data").string() + " >" + (dir.string() + ".log") +
                              " 2>&1";
    const int status2 = std::system(again.c_str());
    ASSERT_TRUE(WIFEXITED(status2) && WEXITSTATUS(status2) == 0) << Slurp(dir.string() + ".log");
    const auto dump = nlohmann::json::parse(Slurp(dir / "dump.json"));
    EXPECT_EQ(DumpedText(dump, "UI/InGameCanvas/MoneyLabel/Digits"), std::to_string(reward));
    EXPECT_EQ(nlohmann::json::parse(Slurp(dir / "data/settings.json")).at("Money").get<int>(), reward);
    fs::remove_all(dir);
    fs::remove(dir.string() + ".log");
}

INSTANTIATE_TEST_SUITE_P(Shipped, SolutionScriptsTest,
                         ::testing::Values("tutorial", "heist_01", "heist_02", "level_01", "long_hall_01"));

}  // namespace
}  // namespace e2e
