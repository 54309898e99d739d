// The app services in the real window: the debug console over a level, the frame-time overlay,
// the stand-in interstitial after a won heist and the "×2" offer on the ending screen. Each run
// uses a copy of the shipped assets with the settings (and, where needed, the ads' timing)
// switched the way the team switches them.
#include <gtest/gtest.h>
#include <cmath>
#include "game/services/GameSettingsManager.h"
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include "ShippedCatalogue.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // Pixel at (x, y) counted from the top left.
    const unsigned char* At(int x, int y) const {
        return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
    }
    // Pixels matching `pred` in [x0, x1) x [y0, y1) (top-left origin).
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(const unsigned char*)>& pred) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) n += pred(At(x, y));
        return n;
    }
};

bool Near(const unsigned char* p, int r, int g, int b, int tol = 18) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

class ServicesScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lootloop-services-e2e-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(fs::path(LL_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) env = "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen";
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    // Edits a JSON file of the copied assets.
    void Edit(const std::string& file, const std::function<void(json&)>& edit) {
        const fs::path p = dir / "assets" / file;
        json j = json::parse(std::ifstream(p));
        edit(j);
        std::ofstream(p) << j.dump(1);
    }
    void Settings(const json& values) {
        Edit("data/services/GameSettings.json", [&](json& j) { j.update(values); });
    }
    // The AdsManager of the copied main scene.
    void Ads(const json& values) {
        Edit("scenes/game.json", [&](json& scene) {
            for (json& o : scene["objects"])
                if (o.value("name", "") == "Services")
                    for (json& c : o["components"])
                        if (c["type"] == "AdsManager") c.update(values);
        });
    }
    int Run(const std::string& args, const std::string& shot, int w = 360, int h = 640) {
        const std::string cmd = "env " + env + " ASAN_OPTIONS=detect_leaks=0 " + LL_LOOTLOOP + " --assets " +
                                (dir / "assets").string() + " --data-dir " + (dir / "data").string() +
                                " --width " + std::to_string(w) + " --height " + std::to_string(h) +
                                " --screenshot " + (dir / shot).string() + " " + args + " >" +
                                (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Picture Load(const std::string& shot) {
        Picture img;
        int n = 0;
        unsigned char* p = stbi_load((dir / shot).c_str(), &img.w, &img.h, &n, 3);
        if (!p) return img;
        img.px.assign(p, p + static_cast<size_t>(img.w) * static_cast<size_t>(img.h) * 3);
        stbi_image_free(p);
        // Kept where the team can look at it: LL_SCREENSHOT_DIR.
        if (const char* keep = std::getenv("LL_SCREENSHOT_DIR"); keep && *keep)
            fs::copy_file(dir / shot, fs::path(keep) / shot, fs::copy_options::overwrite_existing);
        return img;
    }
    std::string Out() {
        std::ifstream in(dir / "out.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Analytics() {
        std::ifstream in(dir / "data/analytics.jsonl");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    std::string env = "-u SDL_VIDEODRIVER";
    const std::string heist = std::string(LL_SOURCE_DIR) + "/assets/solutions/heist_01.json";
};

// The console's panel: Dear ImGui's dark window over most of the screen, with lines of light
// text (the log tail, the level buttons).
TEST_F(ServicesScreenshotTest, TheDebugConsoleOpensOverALevelInDebugMode) {
    Settings({{"debugMode", true}});
    ASSERT_EQ(Run("--level 0 --at-frame 90", "console.png"), 0) << Out();
    const Picture img = Load("console.png");
    ASSERT_EQ(img.w, 360) << Out();
    // Inside the panel (4% .. 96% across, 8% .. 68% down) nearly everything is dark.
    const int x0 = 30, x1 = 330, y0 = 90, y1 = 420;
    const int area = (x1 - x0) * (y1 - y0);
    const int dark =
        img.Count(x0, y0, x1, y1, [](const unsigned char* p) { return p[0] + p[1] + p[2] < 150; });
    const int light = img.Count(
        x0, y0, x1, y1, [](const unsigned char* p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; });
    EXPECT_GT(dark, area * 6 / 10) << "no console panel";
    EXPECT_GT(light, 300) << "no text in the console";
    EXPECT_NE(Out().find("debug console ready"), std::string::npos) << Out();
}

// The label in the upper left: white text of font size 2% of the screen height.
TEST_F(ServicesScreenshotTest, TheFrameTimeOverlayShowsInTheUpperLeft) {
    Settings({{"showFPS", true}});
    ASSERT_EQ(Run("--level 0 --at-frame 120", "overlay.png", 540, 960), 0) << Out();
    const Picture img = Load("overlay.png");
    ASSERT_EQ(img.w, 540) << Out();
    const int h = 960 * 2 / 100;  // 19 px
    auto white = [](const unsigned char* p) { return p[0] > 225 && p[1] > 225 && p[2] > 225; };
    const int top =
        static_cast<int>(std::round(960 * game::GameSettingsManager::kOverlayTop));  // under the HUD band
    EXPECT_GT(img.Count(0, top, 200, top + h + 2, white), 80) << "no label";
    EXPECT_LT(img.Count(0, top + h + 6, 200, top + 2 * h + 6, white), 10)
        << "the label is taller than its font size";
}

TEST_F(ServicesScreenshotTest, AStandInInterstitialFollowsAWonHeist) {
    Settings({{"standInAds", true}});
    Ads({{"interstitialDelay", 1}, {"levelMin", 0}});
    ASSERT_EQ(Run("--solve " + heist + " --at-frame 1625", "interstitial.png"), 0) << Out();
    const Picture img = Load("interstitial.png");
    ASSERT_EQ(img.w, 360) << Out();
    EXPECT_NE(Analytics().find("\"Level_Win_" + ShippedLevel("Heist01") + "\""), std::string::npos)
        << Analytics();
    EXPECT_NE(Analytics().find("\"ad_shown\""), std::string::npos) << Analytics();
    // The card (#F4F1E8) fills the middle, its "AD" badge (#E0A526) near its top.
    EXPECT_GT(img.Count(60, 180, 300, 460, [](const unsigned char* p) { return Near(p, 244, 241, 232); }),
              30000)
        << "no ad card";
    EXPECT_GT(img.Count(100, 100, 260, 200, [](const unsigned char* p) { return Near(p, 224, 165, 38, 25); }),
              1000)
        << "no AD badge";
}

TEST_F(ServicesScreenshotTest, TheEndingScreenOffersTheDoubleReward) {
    Settings({{"standInAds", true}});
    Ads({{"levelMin", 99}});  // no interstitial over the ending
    ASSERT_EQ(Run("--solve " + heist + " --at-frame 1625", "double.png"), 0) << Out();
    const Picture img = Load("double.png");
    ASSERT_EQ(img.w, 360) << Out();
    EXPECT_EQ(Analytics().find("\"ad_shown\""), std::string::npos) << Analytics();
    // The "×2" button (#F2B632): 153 x 50 px below the menu button.
    EXPECT_GT(img.Count(100, 552, 260, 612, [](const unsigned char* p) { return Near(p, 242, 182, 50, 25); }),
              4000)
        << "no x2 button";
}

// Watching the "×2" video pays the won room's reward once more: 150 becomes 300 in the store.
TEST_F(ServicesScreenshotTest, TheDoubleRewardVideoPaysTheRoomsRewardAgain) {
    Settings({{"standInAds", true}});
    Ads({{"levelMin", 99}});
    json script = json::parse(std::ifstream(heist));
    // After the win: the ending opens, the button is tapped, the card runs its 3 s.
    for (const json& step : {json{{"wait", 1.5}}, json{{"tapScreen", {0.5, 0.089}}}, json{{"wait", 4.5}}})
        script["steps"].push_back(step);
    std::ofstream(dir / "x2.json") << script.dump();
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + LL_LOOTLOOP +
                            " --headless --assets " + (dir / "assets").string() + " --data-dir " +
                            (dir / "data").string() + " --solve " + (dir / "x2.json").string() + " >" +
                            (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Out();
    const json settings = json::parse(std::ifstream(dir / "data/settings.json"));
    EXPECT_EQ(settings.at("Money").get<int>(), 300) << settings.dump();
    EXPECT_NE(Out().find("ads: the room's reward is doubled"), std::string::npos) << Out();
}

// The battery setting reaches the window: the frame log says what the window keeps to (the
// rate itself is measured by hand; a timed assertion would fail on a loaded machine).
TEST_F(ServicesScreenshotTest, TheWindowTakesItsFrameRateFromTheSettings) {
    Settings({{"targetFrameRate", "_30"}});
    const std::string cmd = "env " + env + " ASAN_OPTIONS=detect_leaks=0 " + LL_LOOTLOOP + " --assets " +
                            (dir / "assets").string() + " --data-dir " + (dir / "data").string() +
                            " --width 180 --height 320 --level 0 --frames 12 >" + (dir / "out.txt").string() +
                            " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Out();
    std::ifstream in(dir / "data/lootloop.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("frame rate: target 30, swap interval "), std::string::npos) << log.str();
}

}  // namespace
}  // namespace e2e
