// `lootloop --watch` in a real window, on a copy of the shipped assets: a saved edit of the
// first catalogued room reloads it within a bounded number of frames; a broken save keeps the
// game running with the problems logged and on screen; the fix after it reloads. Started on
// broken files, the window shows the problems until they are mended.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>
#include "EngineTest.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The window under Xvfb when there is a display, else SDL's offscreen driver.
std::string WindowEnv() {
    const char* display = std::getenv("DISPLAY");
    return display && *display
               ? "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0"
               : "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0";
}

class WatchTest : public EngineTest {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lootloop-watch-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(fs::path(LL_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
        // The first catalogued room and its file.
        const json bank = json::parse(Slurp(dir / "assets/data/levels/LevelsBank.json"));
        const json& first = bank.at("chapters").at(0).at("subLevels").at(0);
        std::string prefab;
        if (first.is_object()) {
            prefab = first.at("levelPrefab");
        } else {
            for (const auto& f : fs::recursive_directory_iterator(dir / "assets/data"))
                if (f.path().extension() == ".json") {
                    const json j = json::parse(Slurp(f.path()), nullptr, false);
                    if (j.is_object() && "@" + j.value("name", "") == first.get<std::string>() &&
                        j.value("type", "") == "LevelData")
                        prefab = j.at("levelPrefab");
                }
        }
        room = dir / "assets/levels" / (prefab + ".json");
        ASSERT_TRUE(fs::exists(room)) << room;
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (!HasFailure()) fs::remove_all(dir);
    }

    // Starts the game in the background; its output goes to log.
    void Start(const std::string& args) {
        const std::string cmd = "exec " + WindowEnv() + " " + LL_LOOTLOOP + " --watch --assets " +
                                (dir / "assets").string() + " --data-dir " + (dir / "data").string() + " " +
                                args + " >" + log().string() + " 2>&1 </dev/null";
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    fs::path log() const { return dir / "out.txt"; }
    // Waits (at most a minute, for a loaded machine) until the log holds `text` `count` times.
    bool WaitForLog(const std::string& text, int count = 1) const {
        for (int i = 0; i < 1200; ++i) {
            const std::string out = Slurp(log());
            int seen = 0;
            for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++seen;
            if (seen >= count) return true;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // it ended first
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Saves the room with its first object moved along x.
    void SaveRoom(const std::function<void(json&)>& edit) const {
        json j = json::parse(Slurp(fs::path(LL_SOURCE_DIR) / "assets/levels" / room.filename()));
        edit(j);
        std::ofstream(room) << j.dump(1);
    }

    fs::path dir, room;
    pid_t pid = -1;
};

TEST_F(WatchTest, ASavedEditReloadsTheRoomAndABrokenSaveIsShownNotFatal) {
    Start("--level 0 --frames 1000000 --dump " + (dir / "dump.json").string());
    ASSERT_TRUE(WaitForLog("watch: reloading the room whenever")) << Slurp(log());
    ASSERT_TRUE(WaitForLog("window: ")) << Slurp(log());

    // A broken save: the game keeps running and says what is wrong.
    {
        const std::string text = Slurp(room);
        std::ofstream(room) << text.substr(0, text.size() / 2);
    }
    ASSERT_TRUE(WaitForLog("the room is not reloaded")) << Slurp(log());
    EXPECT_NE(Slurp(log()).find("watch: " + room.string() + ": invalid JSON"), std::string::npos)
        << Slurp(log());
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the game ended on a broken file:\n" << Slurp(log());

    // The mended save, with the room's first object moved: reloaded, and the move is in the room.
    std::string moved;
    SaveRoom([&](json& j) {
        json& o = j.at("children").at(0);
        moved = o.at("name");
        json pos = o.value("position", json::array({0, 0, 0}));
        pos[0] = pos[0].get<double>() + 0.75;
        o["position"] = pos;
    });
    ASSERT_TRUE(WaitForLog("watch: reloaded after")) << Slurp(log());
    const std::string out = Slurp(log());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(watch: reloaded after .* changed \((\d+) frames)")))
        << out;
    // The folder is polled five times a second: at 60 frames a second that is a dozen frames.
    EXPECT_LE(std::stoi(m[1]), 30) << out;

    ::kill(pid, SIGTERM);  // the window's quit: the dump is written
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    pid = -1;
    const json dump = json::parse(Slurp(dir / "dump.json"), nullptr, false);
    ASSERT_TRUE(dump.is_object()) << Slurp(log());
    const json expected =
        json::parse(Slurp(room)).at("children").at(0).value("position", json::array({0, 0, 0}));
    bool found = false;
    for (const auto& o : dump.at("objects")) {
        const std::string path = o.value("path", "");
        if (path.rfind("LevelManager/", 0) == 0 && path.size() > moved.size() + 1 &&
            path.compare(path.size() - moved.size() - 1, std::string::npos, "/" + moved) == 0 &&
            std::count(path.begin(), path.end(), '/') == 2) {
            found = true;
            EXPECT_NEAR(o.at("position")[0].get<double>(), expected[0].get<double>(), 1e-4) << path;
        }
        EXPECT_NE(path, "WatchProblems") << "the problems stay on screen after the fix";
    }
    EXPECT_TRUE(found) << "no " << moved << " in the level";
}

// Broken from the start: the window opens on the problems (red text in a panel under the HUD
// band), and the run is no failure.
TEST_F(WatchTest, BrokenFilesAtTheStartAreShownOnScreen) {
    {
        const std::string text = Slurp(room);
        std::ofstream(room) << text.substr(0, text.size() / 2);
    }
    const fs::path png = dir / "problems.png";
    const std::string cmd = WindowEnv() + " " + LL_LOOTLOOP + " --watch --assets " +
                            (dir / "assets").string() + " --data-dir " + (dir / "data").string() +
                            " --width 360 --height 640 --screenshot " + png.string() + " --at-frame 5 >" +
                            log().string() + " 2>&1";
    const int code = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 0) << Slurp(log());
    EXPECT_NE(Slurp(log()).find("watch: the data assets have problems"), std::string::npos) << Slurp(log());
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(px) << png;
    int red = 0;
    for (int y = h / 10; y < 3 * h / 4; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + 3 * (y * w + x);
            if (p[0] > 180 && p[1] > 80 && p[1] < 200 && p[2] < 170 && p[0] > p[1] + 40) ++red;
        }
    stbi_image_free(px);
    EXPECT_GT(red, 200) << "no problem text on screen: " << png;
}

}  // namespace
}  // namespace e2e
