// Solution scripts through the real binary: the road room on several seeds, the same outcome in
// a window and headless, and the script's own seed against --seed. Every catalogued room's
// script is played on two seeds by tests/solutions.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include "EngineTest.h"
#include "ShippedCatalogue.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The room a shipped script plays (its "level", "@Name"), as a saved index: -1 for the tutorial.
int ScriptLevel(const fs::path& script) {
    const auto name = nlohmann::json::parse(Slurp(script)).at("level").get<std::string>().substr(1);
    const auto bank =
        nlohmann::json::parse(Slurp(fs::path(LL_SOURCE_DIR) / "assets/data/levels/LevelsBank.json"));
    return name == bank.at("tutoLevel").get<std::string>().substr(1) ? -1 : ShippedLevelIndex(name);
}

// The road room is won by timing, not by luck of one seed: its script, with the seed left to the
// command line, wins on several.
TEST(RoadRoomScript, WinsOnSeveralSeeds) {
    auto j = nlohmann::json::parse(Slurp(fs::path(LL_SOURCE_DIR) / "assets/solutions/road_01.json"));
    j.erase("seed");
    const fs::path dir = fs::temp_directory_path() / ("lootloop-road-seeds-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "road.json") << j.dump();
    for (const int seed : {1, 2, 3, 5}) {
        const fs::path data = dir / ("data" + std::to_string(seed));
        const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + LL_LOOTLOOP +
                                " --headless --solve " + (dir / "road.json").string() + " --seed " +
                                std::to_string(seed) + " --data-dir " + data.string() + " >" +
                                (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "seed " << seed << ": " << Slurp(dir / "out.txt");
        EXPECT_NE(Slurp(data / "analytics.jsonl").find("\"Level_Win_" + ShippedLevel("LevelRoad01") + "\""),
                  std::string::npos)
            << "seed " << seed;
    }
    fs::remove_all(dir);
}

// One script, two runs of the same screen size: in a window and headless. The crowd must do the
// same thing to the frame, so the progression events (with their frame numbers) are the same.
// The first room's two scripts also follow the tutorial's coach, which must agree as well.
class SolutionScriptBothWays : public EngineTestWithParam<std::string> {};

TEST_P(SolutionScriptBothWays, PlaysTheSameInAWindowAndHeadless) {
    const fs::path script = fs::path(LL_SOURCE_DIR) / "assets/solutions" / (GetParam() + ".json");
    const fs::path dir =
        fs::temp_directory_path() / ("lootloop-both-ways-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* display = std::getenv("DISPLAY");
    const std::string windowEnv = display && *display
                                      ? "env -u SDL_VIDEODRIVER"
                                      : "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen";
    const std::string common = std::string(" ASAN_OPTIONS=detect_leaks=0 ") + LL_LOOTLOOP + " --solve " +
                               script.string() + " --width 360 --height 640";
    const std::string runs[2][2] = {{"window", windowEnv + common},
                                    {"headless", "env" + common + " --headless"}};
    std::string events[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path data = dir / runs[i][0];
        const std::string cmd =
            runs[i][1] + " --data-dir " + data.string() + " >" + (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << runs[i][0] << ": " << Slurp(dir / "out.txt");
        events[i] = Slurp(data / "analytics.jsonl");
    }
    EXPECT_NE(events[1].find("\"Level_Win_" + std::to_string(ScriptLevel(script)) + "\""), std::string::npos)
        << events[1];
    // Each run has its own session id and clock; the events and their frames must agree.
    auto played = [](const std::string& lines) {
        std::vector<nlohmann::json> out;
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) {
                auto j = nlohmann::json::parse(line);
                j.erase("session");
                j.erase("time");
                out.push_back(j);
            }
        return out;
    };
    EXPECT_EQ(played(events[0]), played(events[1])) << events[0] << "\n" << events[1];
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SolutionScriptBothWays,
                         ::testing::Values("heist_01", "tutorial", "tutorial_wrong_first"),
                         [](const auto& info) { return info.param; });

TEST(SolutionScriptSeed, OverridingTheCommandLineSeedIsWarned) {
    const fs::path script = fs::path(LL_SOURCE_DIR) / "assets/solutions/heist_01.json";
    const fs::path dir = fs::temp_directory_path() / ("lootloop-seed-warning-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string base = std::string("ASAN_OPTIONS=detect_leaks=0 ") + LL_LOOTLOOP +
                             " --headless --solve " + script.string() + " --frames 2 --data-dir " +
                             (dir / "data").string();
    for (const auto& [seedArg, warned] :
         {std::pair<std::string, bool>{" --seed 9", true}, {" --seed 1", false}, {"", false}}) {
        const int status = std::system((base + seedArg + " >" + dir.string() + ".log 2>&1").c_str());
        (void)status;  // the run stops after two frames, unfinished: only its words count
        const std::string out = Slurp(dir.string() + ".log");
        EXPECT_EQ(out.find("warning: " + script.string() + " plays with its own seed 1, not --seed 9") !=
                      std::string::npos,
                  warned)
            << seedArg << ": " << out;
    }
    fs::remove_all(dir);
    fs::remove(dir.string() + ".log");
}

}  // namespace
}  // namespace e2e
