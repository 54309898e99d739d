// The first-run tutorial in the real window: a fresh data directory opens the tutorial with the
// coach (the screen dimmed, the hand circling the crowd with its stroke, the selection text);
// the new player's script shows the hand miming the drag with the driving text, and the key
// text over the dimmed room while the block walls sink. A frame where the player draws has
// the coach faded out. The pictures are 360 x 640; the coach's text line lies 150 pixels
// below the middle (canvas y -450), the key text 48 below it (canvas y -145).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include "EngineTest.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 360, kHeight = 640;
constexpr int kPromptRow = kHeight / 2 + 150;  // rows counted from the top
constexpr int kKeyRow = kHeight / 2 + 48;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    const unsigned char* At(int x, int yFromTop) const {
        return &px[(static_cast<size_t>(yFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
    }
    // Pixels matching `pred` in the box [x0, x1) x [y0, y1), rows from the top.
    int Count(int x0, int x1, int y0, int y1, const std::function<bool(const unsigned char*)>& pred) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) n += pred(At(x, y)) ? 1 : 0;
        return n;
    }
    // Mean of r + g + b over a box.
    float Brightness(int x0, int x1, int y0, int y1) const {
        float sum = 0.f;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) sum += At(x, y)[0] + At(x, y)[1] + At(x, y)[2];
        return n ? sum / static_cast<float>(n) : 0.f;
    }
};

bool TextWhite(const unsigned char* p) {
    return p[0] > 235 && p[1] > 235 && p[2] > 235;
}
bool StrokeYellow(const unsigned char* p) {
    return p[0] > 200 && p[1] > 180 && p[2] < 140;
}
bool GloveWhite(const unsigned char* p) {
    return p[0] > 225 && p[1] > 225 && p[2] > 225;
}

class TutorialScreenshotTest : public EngineTest {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lootloop-tutorial-e2e-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) env = "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The real game in a window on a fresh data directory, pictured at `frame`.
    Picture Shot(const std::string& args, int frame, const std::string& name) {
        const std::string cmd = "env " + env + " ASAN_OPTIONS=detect_leaks=0 " + LL_LOOTLOOP +
                                " --data-dir " + (dir / ("data-" + name)).string() + " --width " +
                                std::to_string(kWidth) + " --height " + std::to_string(kHeight) +
                                " --screenshot " + (dir / (name + ".png")).string() + " --at-frame " +
                                std::to_string(frame) + " --dump " + (dir / (name + ".json")).string() + " " +
                                args + " >" + (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(dir / "out.txt");
        Picture pic;
        int n = 0;
        unsigned char* p = stbi_load((dir / (name + ".png")).c_str(), &pic.w, &pic.h, &n, 3);
        if (!p) return pic;
        pic.px.assign(p, p + static_cast<size_t>(pic.w) * static_cast<size_t>(pic.h) * 3);
        stbi_image_free(p);
        return pic;
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The dumped object at `path` of the run `name`.
    nlohmann::json Object(const std::string& name, const std::string& path) const {
        std::ifstream in(dir / (name + ".json"));
        const auto dump = nlohmann::json::parse(in, nullptr, false);
        if (dump.is_object())
            for (const auto& o : dump["objects"])
                if (o["path"] == path) return o;
        return nlohmann::json();
    }
    std::string CoachText(const std::string& name) const {
        const auto o = Object(name, "Tutorial/GestureTuto/Canvas/TutoText");
        if (o.is_object())
            for (const auto& c : o.value("components", nlohmann::json::array()))
                if (c["type"] == "Text") return c["text"];
        return "<no coach text>";
    }
    // The upper room's floor, above the block wall: dimmed or not.
    static float FloorBrightness(const Picture& p) { return p.Brightness(140, 220, 150, 200); }
    static int TextPixels(const Picture& p, int row) {
        return p.Count(0, p.w, row - 22, row + 22, TextWhite);
    }

    fs::path dir;
    std::string env = "-u SDL_VIDEODRIVER";
    const std::string script = std::string(LL_SOURCE_DIR) + "/assets/solutions/tutorial.json";
};

// Measured: the floor's r + g + b is about 640 in the open and about 255 under the overlay.
constexpr float kDimmed = 400.f, kOpen = 520.f;

TEST_F(TutorialScreenshotTest, AFreshStartOpensTheTutorialWithTheHandMidLasso) {
    const Picture p = Shot("", 200, "fresh");
    ASSERT_EQ(p.w, kWidth) << Slurp(dir / "out.txt");
    EXPECT_NE(Slurp(dir / "data-fresh/analytics.jsonl").find("\"Level_Start_-1\""), std::string::npos)
        << "a first run starts with the tutorial";
    EXPECT_EQ(CoachText("fresh"), "Surround robbers to select them !");
    EXPECT_LT(FloorBrightness(p), kDimmed) << "the screen is dimmed";
    EXPECT_GT(TextPixels(p, kPromptRow), 300) << "no selection text";  // measured about 1,400
    // The hand's stroke circles the crowd (about 1,300 yellow pixels measured) and the glove
    // stands at its head, over the crowd, north of the text line.
    EXPECT_GT(p.Count(40, 320, 300, 470, StrokeYellow), 400) << "no mimed lasso stroke";
    EXPECT_GT(p.Count(120, 240, 300, 420, GloveWhite), 150) << "no hand";
}

TEST_F(TutorialScreenshotTest, TheNewPlayerSeesTheDragMimedThenTheKeyWhileTheWallsSink) {
    // The coach fades out while the player draws the lasso.
    const Picture drawing = Shot("--solve " + script, 200, "drawing");
    ASSERT_EQ(drawing.w, kWidth) << Slurp(dir / "out.txt");
    EXPECT_GT(FloorBrightness(drawing), kOpen) << "the coach still dims the screen under the finger";

    const Picture mime = Shot("--solve " + script, 400, "mime");
    ASSERT_EQ(mime.w, kWidth) << Slurp(dir / "out.txt");
    EXPECT_EQ(CoachText("mime"), "Drag from a selected one to move them !");
    EXPECT_LT(FloorBrightness(mime), kDimmed);
    EXPECT_GT(TextPixels(mime, kPromptRow), 300) << "no driving text";
    // The mimed path runs from the crowd up and to the left; the hand is at its head.
    EXPECT_GT(mime.Count(90, 200, 290, 420, StrokeYellow), 60) << "no mimed path stroke";
    EXPECT_GT(mime.Count(50, 200, 280, 400, GloveWhite), 150) << "no hand";

    const Picture keyStep = Shot("--solve " + script, 755, "key");
    ASSERT_EQ(keyStep.w, kWidth) << Slurp(dir / "out.txt");
    EXPECT_EQ(CoachText("key"), "Get the key to escape !");
    EXPECT_LT(FloorBrightness(keyStep), kDimmed);
    EXPECT_GT(TextPixels(keyStep, kKeyRow), 300) << "no key text";
    EXPECT_LT(TextPixels(keyStep, kPromptRow), 20) << "the key text sits higher than the prompts";
    const auto wall = Object("key", "LevelManager/Level_Tutorial/BlockWalls/BlockWallMid");
    ASSERT_TRUE(wall.is_object());
    const float y = wall["position"][1];
    EXPECT_LT(y, 0.7f) << "the block walls sink";
    EXPECT_GT(y, -2.f) << "and are still on their way down";
    EXPECT_EQ(Object("key", "Tutorial/GestureTuto/DrawPoint")["active"], false) << "the hand is hidden";
}

// A room whose level data and tutorial root name different steps is reported.
TEST_F(TutorialScreenshotTest, CheckReportsTwoDifferentTutorialSteps) {
    fs::copy(fs::path(LL_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
    const fs::path data = dir / "assets/data/levels/LevelTutorial.json";
    auto j = nlohmann::json::parse(Slurp(data));
    j["tutorialStep"] = "None";
    std::ofstream(data) << j.dump(1);
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + LL_LOOTLOOP + " --check --assets " +
                            (dir / "assets").string() + " >" + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    const std::string out = Slurp(dir / "out.txt");
    EXPECT_NE(out.find("@LevelTutorial: tutorialStep: \"None\", but the LevelSystemTuto of template "
                       "\"level_tutorial\" runs \"ControlsAndKey\""),
              std::string::npos)
        << out;
}

}  // namespace
}  // namespace e2e
