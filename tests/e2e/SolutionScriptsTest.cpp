// Every shipped solution script, played headless by the real binary, wins its room: the win
// event of the room's place in the catalogue reaches analytics.jsonl, the saved index moves one on, and the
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

// The room a shipped script plays (its "level", "@Name"), as a saved index: -1 for the tutorial.
int ScriptLevel(const fs::path& script) {
    const auto name = nlohmann::json::parse(Slurp(script)).at("level").get<std::string>().substr(1);
    const auto bank =
        nlohmann::json::parse(Slurp(fs::path(LL_SOURCE_DIR) / "assets/data/levels/LevelsBank.json"));
    return name == bank.at("tutoLevel").get<std::string>().substr(1) ? -1 : ShippedLevelIndex(name);
}

class SolutionScriptsTest : public EngineTestWithParam<std::string> {};

TEST_P(SolutionScriptsTest, WinsItsLevel) {
    const fs::path script = fs::path(LL_SOURCE_DIR) / "assets/solutions" / (GetParam() + ".json");
    const int level = ScriptLevel(script);
    ASSERT_GE(level, -1);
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
                         ::testing::Values("tutorial", "tutorial_wrong_first", "red_line", "laser_slalom",
                                           "press_to_pass", "heist_02", "closed_door", "hold_the_slab",
                                           "heist_01", "two_buttons", "double_hold", "one_button_two_ways",
                                           "hold_and_press", "grand_vault", "road_01", "level_01",
                                           "long_hall_01", "night_watch", "rush_hour", "split_shift",
                                           "long_corridor", "crosstown", "bank_job", "loot_alley", "one_cop",
                                           "cops_call", "long_winding", "steady_beat", "cop_trap",
                                           "split_crew", "night_shift", "big_job", "double_cross",
                                           "switchback", "gauntlet", "heavy_lifting", "handoff", "the_vault"),
                         [](const auto& info) { return info.param; });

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
