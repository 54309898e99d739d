// The real binary in a window: a small room (floor, walls, robbers with hidden outlines) rendered
// to a PNG offscreen and under Xvfb, checked pixel by pixel where the camera says things
// are; and the one-line error when there is no display at all.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "EngineTest.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr int kWidth = 360, kHeight = 640;

struct Result {
    int code = -1;
    std::string out, err;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class WindowRunTest : public EngineTest {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lootloop-e2e-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The game's own materials, with a small room as the main scene.
        fs::create_directories(dir / "assets/data");
        fs::create_directories(dir / "assets/scenes");
        fs::copy(fs::path(LL_SOURCE_DIR) / "assets/data/materials", dir / "assets/data/materials");
        fs::copy_file(fs::path(LL_SOURCE_DIR) / "tests/e2e/scenes/small_room.json",
                      dir / "assets/scenes/game.json");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs lootloop with the environment changed by `env` (arguments of env(1)), through
    // `wrapper` (xvfb-run) if given, with `args`.
    Result Run(const std::string& env, const std::string& args, const std::string& wrapper = "") {
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        // Mesa and libdbus keep a few hundred bytes until exit; sanitizer builds must not fail on it.
        const std::string cmd = "env " + env + " ASAN_OPTIONS=detect_leaks=0 " + wrapper + " " + LL_LOOTLOOP +
                                " --assets " + (dir / "assets").string() + " --data-dir " +
                                (dir / "data").string() + " " + args + " >" + out.string() + " 2>" +
                                err.string();
        const int status = std::system(cmd.c_str());
        Result r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    std::string ShotArgs() const {
        return "--width " + std::to_string(kWidth) + " --height " + std::to_string(kHeight) +
               " --screenshot " + (dir / "shot.png").string() + " --at-frame 3";
    }

    // Checks the picture of the small room against where its camera puts things.
    void CheckSmallRoom() {
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load((dir / "shot.png").c_str(), &w, &h, &n, 3);
        ASSERT_NE(px, nullptr) << "no screenshot written";
        std::vector<unsigned char> img(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        stbi_image_free(px);
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);

        // The scene's camera, rebuilt headless for the same screen.
        GraphicsContext::Set(false, false, kWidth, kHeight, 1.f);
        Scene scene;
        GameObject& g = scene.CreateGameObject("Main Camera");
        g.transform().SetPosition({0, 16, -7});
        g.transform().SetEulerAngles({66, 0, 0});
        auto* cam = g.AddComponent<Camera>();
        cam->fieldOfView = 40.f;
        auto at = [&](const Vec3& world) {
            const Vec3 s = cam->WorldToScreenPoint(world);
            const int x = static_cast<int>(s.x),
                      y = kHeight - 1 - static_cast<int>(s.y);  // PNG rows run top down
            EXPECT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << math::ToString(world);
            const size_t i = (static_cast<size_t>(std::clamp(y, 0, h - 1)) * static_cast<size_t>(w) +
                              static_cast<size_t>(std::clamp(x, 0, w - 1))) *
                             3;
            return Rgb{img[i], img[i + 1], img[i + 2]};
        };

        const Rgb bg{img[0], img[1], img[2]};  // top left: beyond the floor's far edge
        EXPECT_NEAR(bg.r, 0x20, 2) << bg;
        EXPECT_NEAR(bg.g, 0x30, 2) << bg;
        EXPECT_NEAR(bg.b, 0x60, 2) << bg;
        const Rgb ground = at({0, 0, -3.5f});  // GroundMat, a light blue-grey
        EXPECT_GT(ground.r, 150) << ground;
        EXPECT_GE(ground.b, ground.g) << ground;
        EXPECT_GE(ground.g, ground.r) << ground;
        const Rgb wall = at({-3.3f, 1.2f, 0});  // top of the left wall, WallMat slate blue
        EXPECT_GT(wall.b, wall.r + 40) << wall;
        for (float x : {-1.5f, 1.5f}) {
            const Rgb body = at({x, 0.45f, -1.f});  // inside the body: its front surface shows there
            EXPECT_GT(body.r, 170) << "body " << body;
            EXPECT_GT(body.r, body.g + 40) << "body " << body;
            EXPECT_GT(body.g, body.b + 40) << "body " << body;
            const Rgb head = at({x, 1.55f, -1});
            EXPECT_GT(head.r, 200) << "head " << head;
            EXPECT_GT(head.g, 150) << "head " << head;
            // The robbers' outline material is the unselected one (queue 0, drawn first and
            // writing no depth): the floor covers it, so right beside the body, on the floor
            // side, no dark ring shows. Selected outlines are checked in GameScreenshotTest.
            const Vec3 s = cam->WorldToScreenPoint({x, 0.6f, -1});
            int dark = 0;
            for (int dx = 0; dx < 40; ++dx) {
                const int px2 = static_cast<int>(s.x) + dx, py = kHeight - 1 - static_cast<int>(s.y);
                const size_t i =
                    (static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px2)) * 3;
                if (img[i] + img[i + 1] + img[i + 2] < 150) ++dark;
            }
            EXPECT_EQ(dark, 0) << "an unselected outline shows beside the robber at x " << x;
        }
    }

    fs::path dir;
};

TEST_F(WindowRunTest, RendersTheSmallRoomWithSdlOffscreen) {
    const Result r = Run("-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen", ShotArgs());
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    CheckSmallRoom();
}

TEST_F(WindowRunTest, RendersTheSmallRoomUnderXvfb) {
    std::string wrapper;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no display and no xvfb-run";
        wrapper = "xvfb-run -a -s '-screen 0 1280x720x24'";
    }
    const Result r = Run("-u SDL_VIDEODRIVER", ShotArgs(), wrapper);
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    CheckSmallRoom();
}

TEST_F(WindowRunTest, WithoutADisplayItSaysSoInOneLineAndFails) {
    const Result r = Run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 5");
    EXPECT_NE(r.code, 0);
    ASSERT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace e2e
