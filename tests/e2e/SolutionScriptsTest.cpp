// Every shipped solution script, played headless by the real binary, wins its level: the win
// event of that level index reaches analytics.jsonl and the saved index moves one on.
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
    fs::remove_all(dir);
    fs::remove(dir.string() + ".log");
}

INSTANTIATE_TEST_SUITE_P(Shipped, SolutionScriptsTest,
                         ::testing::Values("tutorial", "heist_01", "heist_02", "level_01"));

}  // namespace
}  // namespace e2e
