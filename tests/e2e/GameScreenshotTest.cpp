// The real game in a window, fed a recorded session: the whole crowd of the slab room is
// lassoed and driven along an L-shaped path (east, then north). A picture taken mid-drag must
// show the path stroke and the selected robbers' outlines; one taken at the end must show the
// crowd gathered where the path ended. Also: the real slab room renders its devices and crowd.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include "EngineTest.h"
#include "ShippedCatalogue.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Screenshot.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr int kWidth = 360, kHeight = 640;  // the size the replay was recorded at

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // Pixel at screen point (origin bottom left, as the camera gives it).
    const unsigned char* At(int x, int yUp) const {
        const int y = h - 1 - yUp;
        return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
    }
};

bool IsStrokeBlue(const unsigned char* p) {
    return p[2] > 200 && p[1] > 170 && p[0] < 160;
}
bool IsRobberOrange(const unsigned char* p) {
    return p[0] > 170 && p[1] > 60 && p[1] < 150 && p[2] < 90;
}
bool IsDark(const unsigned char* p) {
    return p[0] + p[1] + p[2] < 120;
}

class GameScreenshotTest : public EngineTest {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lootloop-game-e2e-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) env = "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the real game with its real assets; returns the exit code.
    int Run(const std::string& args, const std::string& shot) {
        // Every run dumps the scene of the pictured frame (the camera's pose is read from it);
        // a test that asks for a dump of its own names the file.
        const size_t own = args.find("--dump ");
        if (own == std::string::npos) {
            dumpPath = dir / "dump.json";
        } else {
            const size_t from = own + 7;
            dumpPath = args.substr(from, args.find(' ', from) - from);
        }
        const std::string cmd = "env " + env + " ASAN_OPTIONS=detect_leaks=0 " + LL_LOOTLOOP +
                                " --data-dir " + (dir / "data").string() + " --width " +
                                std::to_string(kWidth) + " --height " + std::to_string(kHeight) +
                                " --screenshot " + (dir / shot).string() +
                                (own == std::string::npos ? " --dump " + dumpPath.string() : std::string()) +
                                " " + args + " >" + (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        ReadCamera();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The scene as it stood at the pictured frame (--dump at exit).
    nlohmann::json Dump() const {
        std::ifstream in(dumpPath);
        if (!in) return nlohmann::json();
        const auto dump = nlohmann::json::parse(in, nullptr, false);
        return dump.is_discarded() ? nlohmann::json() : dump;
    }
    static Vec3 ToVec3(const nlohmann::json& a) {
        return Vec3{a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
    }
    // The dumped object at `path`; null json when missing.
    nlohmann::json Object(const std::string& path) const {
        const auto dump = Dump();
        if (dump.is_object())
            for (const auto& o : dump["objects"])
                if (o["path"] == path) return o;
        return nlohmann::json();
    }
    nlohmann::json ComponentOf(const std::string& path, const std::string& type) const {
        const auto o = Object(path);
        if (o.is_object() && o.contains("components"))
            for (const auto& c : o["components"])
                if (c["type"] == type) return c;
        return nlohmann::json();
    }
    // Where the robbers in play stood (alive, not yet handed over to the ending).
    std::vector<Vec3> RobbersInPlay() const {
        std::vector<Vec3> out;
        const auto dump = Dump();
        if (!dump.is_object()) return out;
        for (const auto& o : dump["objects"])
            if (o.contains("components") && o["active"] == true)
                for (const auto& c : o["components"])
                    if (c["type"] == "FlockAgent" && c["alive"] == true && c["invicible"] == false)
                        out.push_back(ToVec3(o["position"]));
        return out;
    }
    // The camera moves with the crowd: read its pose at the pictured frame from the dump.
    void ReadCamera() {
        const auto dump = Dump();
        if (!dump.is_object()) return;
        for (const auto& o : dump["objects"])
            if (o.value("tag", "") == "MainCamera")
                for (const auto& c : o.value("components", nlohmann::json::array()))
                    if (c["type"] == "Camera") {
                        camPosition = ToVec3(o["position"]);
                        camEuler = ToVec3(o["rotation"]);
                        camFov = c["fieldOfView"];
                    }
    }
    Image Load(const std::string& shot) {
        Image img;
        int n = 0;
        unsigned char* p = stbi_load((dir / shot).c_str(), &img.w, &img.h, &n, 3);
        if (!p) return img;
        img.px.assign(p, p + static_cast<size_t>(img.w) * static_cast<size_t>(img.h) * 3);
        stbi_image_free(p);
        return img;
    }
    std::string Log() {
        std::ifstream in(dir / "out.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Where the main scene's camera puts a world point on the recorded screen.
    Vec3 Screen(const Vec3& world) {
        GraphicsContext::Set(false, false, kWidth, kHeight, 1.f);
        Scene scene;
        GameObject& g = scene.CreateGameObject("Main Camera");
        g.transform().SetPosition(camPosition);
        g.transform().SetEulerAngles(camEuler);
        auto* cam = g.AddComponent<Camera>();
        cam->fieldOfView = camFov;
        return cam->WorldToScreenPoint(world);
    }
    // Pixels matching `pred` in the square of half-size r around a world point.
    int CountNear(const Image& img, const Vec3& world, int r, bool (*pred)(const unsigned char*)) {
        const Vec3 s = Screen(world);
        int n = 0;
        for (int y = static_cast<int>(s.y) - r; y <= static_cast<int>(s.y) + r; ++y)
            for (int x = static_cast<int>(s.x) - r; x <= static_cast<int>(s.x) + r; ++x)
                if (x >= 0 && y >= 0 && x < img.w && y < img.h && pred(img.At(x, y))) ++n;
        return n;
    }

    fs::path dir;
    fs::path dumpPath;
    Vec3 camPosition{0, 22, -20};
    Vec3 camEuler{55, 0, 0};
    float camFov = 50.f;
    std::string env = "-u SDL_VIDEODRIVER";
    const std::string replay = std::string(LL_SOURCE_DIR) + "/tests/e2e/data/l_path.jsonl";
};

TEST_F(GameScreenshotTest, MidDragShowsTheStrokeAndTheSelectedRobbersOutlines) {
    ASSERT_EQ(Run("--replay " + replay + " --at-frame 400", "mid.png"), 0) << Log();
    const Image img = Load("mid.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    // The stroke runs east from the crowd at z = -8, then north along x = 3.5.
    EXPECT_GT(CountNear(img, {2.5f, 0, -8}, 12, IsStrokeBlue), 10) << "no stroke on the first leg";
    EXPECT_GT(CountNear(img, {3.5f, 0, -7}, 12, IsStrokeBlue), 10) << "no stroke on the second leg";
    // The crowd still stands at the start, outlined: dark rims around orange bodies.
    const int orange = CountNear(img, {0, 0.6f, -8}, 40, IsRobberOrange);
    const int dark = CountNear(img, {0, 0.6f, -8}, 40, IsDark);
    EXPECT_GT(orange, 1300) << "no robbers where the drag began";  // measured about 1,600
    // Measured about 1,000 to 1,240 dark pixels with the pulse at this frame (the crowd spawns
    // closer together now); about 350 when the pulse's width never reaches the outline (it stays
    // at the material's thin rim).
    EXPECT_GT(dark, 800) << "the selected robbers show no pulsing outline";
}

TEST_F(GameScreenshotTest, AtTheEndTheCrowdStandsWhereThePathEnded) {
    ASSERT_EQ(Run("--replay " + replay + " --at-frame 725", "end.png"), 0) << Log();
    const Image img = Load("end.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    EXPECT_GT(CountNear(img, {3.5f, 0.6f, -4}, 45, IsRobberOrange), 200)
        << "the crowd is not at the path's end";
    EXPECT_LT(CountNear(img, {0, 0.6f, -8}, 25, IsRobberOrange), 20) << "robbers stayed where the drag began";
}

TEST_F(GameScreenshotTest, TheSlabRoomShowsItsCrowdDevicesAndRoomLabel) {
    ASSERT_EQ(Run("--level " + ShippedLevel("Heist01") + " --at-frame 150", "room.png"), 0) << Log();
    const Image img = Load("room.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    EXPECT_GT(CountNear(img, {0, 0.6f, -8}, 40, IsRobberOrange), 1400) << "no crowd at the spawn point";
    // Nobody is selected yet: no outline around any robber (the same square holds about
    // 1,240 dark pixels once they are selected, see the mid-drag picture).
    EXPECT_LT(CountNear(img, {0, 0.6f, -8}, 40, IsDark), 20) << "unselected robbers show an outline";
    // The slab glows green at (-4.5, -2.5).
    EXPECT_GT(CountNear(img, {-4.5f, 0.05f, -2.5f}, 10,
                        [](const unsigned char* p) { return p[1] > 150 && p[0] < 120; }),
              50)
        << "no slab";
    // The door across the doorway at (0, -1) reads as a door, not a laser: steel panels under
    // yellow hazard stripes, no laser red.
    auto stripeYellow = [](const unsigned char* p) { return p[0] > 190 && p[1] > 150 && p[2] < 120; };
    auto laserRed = [](const unsigned char* p) { return p[0] > 170 && p[1] < 80 && p[2] < 90; };
    EXPECT_GT(CountNear(img, {0, 1.42f, -1}, 12, stripeYellow), 8) << "no hazard stripes on the door";
    EXPECT_LT(CountNear(img, {0, 0.7f, -1}, 12, laserRed), 5) << "the door looks like a laser";
    // The room label: white text in the bar across the top.
    int white = 0;
    for (int y = kHeight - 50; y < kHeight - 4; ++y)
        for (int x = kWidth / 2 - 80; x < kWidth / 2 + 80; ++x)
            if (const unsigned char* p = img.At(x, y); p[0] > 235 && p[1] > 235 && p[2] > 235) ++white;
    EXPECT_GT(white, 40) << "no room label";
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The road room, with the crowd driven into the west cop's cone: the cones (clipped by the
// walls), the cops and the traffic show, and the cop has seen the robbers.
TEST_F(GameScreenshotTest, TheRoadRoomShowsConesCopsAndTraffic) {
    const std::string script = std::string(LL_SOURCE_DIR) + "/tests/e2e/data/road_caught_solve.json";
    ASSERT_EQ(
        Run("--solve " + script + " --at-frame 1100 --dump " + (dir / "road.json").string(), "road.png"), 0)
        << Log();
    const Image img = Load("road.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    auto coneOrange = [](const unsigned char* p) {
        return p[0] > 150 && p[1] > 50 && p[1] < 140 && p[2] < 90;
    };
    auto copBlue = [](const unsigned char* p) { return p[2] > 150 && p[0] < 90 && p[1] < 120; };
    auto carRed = [](const unsigned char* p) { return p[0] > 170 && p[1] < 70 && p[2] < 70; };
    // The west cop at (-4.5, 6.5) looks south-east; its cone lies on the floor in front of it.
    EXPECT_GT(CountNear(img, {-3.2f, 0, 4.2f}, 25, coneOrange), 900) << "no vision cone";
    EXPECT_GT(CountNear(img, {-4.5f, 0.8f, 6.5f}, 20, copBlue), 120) << "no cop";  // measured 165
    // The west cop has seen the robbers: its sight lists them, its exclamation mark is up
    // (yellow, 49 pixels measured) and the east cop's is not.
    auto markYellow = [](const unsigned char* p) { return p[0] > 200 && p[1] > 170 && p[2] < 110; };
    EXPECT_GT(CountNear(img, {-4.5f, 2.6f, 6.5f}, 8, markYellow), 30) << "no exclamation over the west cop";
    EXPECT_LT(CountNear(img, {4.5f, 2.6f, 11.3f}, 8, markYellow), 5) << "the east cop saw nobody";
    std::ifstream dumpFile(dir / "road.json");
    const nlohmann::json dump = nlohmann::json::parse(dumpFile, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << "no scene dump";
    auto object = [&](const std::string& tail) -> const nlohmann::json* {
        for (const auto& o : dump.at("objects")) {
            const std::string path = o.value("path", "");
            if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
                return &o;
        }
        return nullptr;
    };
    const nlohmann::json* mark = object("/Cops/Cop1/Exclamation");
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->value("active", false)) << "the west cop's exclamation is hidden";
    const nlohmann::json* sight = object("/Cops/Cop1/Vision");
    ASSERT_TRUE(sight);
    size_t seen = 0;
    for (const auto& c : sight->at("components"))
        if (c.value("type", "") == "FieldOfViewDistBase") seen = c.at("visibleAgents").size();
    EXPECT_GT(seen, 0u) << "the west cop sees no robber";
    // Cars drive the lanes of the road (z between 0 and 4).
    int red = 0;
    for (float x = -7.f; x <= 7.f; x += 1.f) red += CountNear(img, {x, 0.5f, 2.f}, 6, carRed);
    EXPECT_GT(red, 20) << "no car on the road";
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The first heist played by its solution script in the window: the level is won, the index
// advances, and the ending screen with its next-room button is up.
TEST_F(GameScreenshotTest, TheWonHeistEndsOnTheEndingScreen) {
    const std::string script = std::string(LL_SOURCE_DIR) + "/assets/solutions/heist_01.json";
    ASSERT_EQ(Run("--solve " + script + " --at-frame 1625", "won.png"), 0) << Log();
    const Image img = Load("won.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    std::ifstream analytics(dir / "data/analytics.jsonl");
    std::stringstream a;
    a << analytics.rdbuf();
    EXPECT_NE(a.str().find("\"Level_Win_" + ShippedLevel("Heist01") + "\""), std::string::npos) << a.str();
    // The next-room button: a wide green band across the lower middle of the screen.
    int green = 0;
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = kWidth / 4; x < 3 * kWidth / 4; ++x)
            if (const unsigned char* p = img.At(x, y); p[1] > 160 && p[0] < 100 && p[2] < 140) ++green;
    EXPECT_GT(green, 2000) << "no ending screen";
    // The money total above the buttons: a gold coin and the room's reward, 150, in white.
    int white = 0, gold = 0;
    for (int y = kHeight / 2 - 40; y < kHeight / 2 + 15; ++y)
        for (int x = kWidth / 2 - 60; x < kWidth / 2 + 90; ++x) {
            const unsigned char* p = img.At(x, y);
            if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++white;
            if (p[0] > 220 && p[1] > 150 && p[2] < 110) ++gold;
        }
    EXPECT_GT(white, 150) << "no total on the ending screen";
    EXPECT_GT(gold, 150) << "no coin beside the total";
}

// The same win a moment after the coins start raining: the reward pops up in gold over the
// vault door with a burst of coins (before the win nothing there is gold: the door is grey and
// the key lies elsewhere), and is already in the total the settings keep.
TEST_F(GameScreenshotTest, TheWinShowsTheRewardPopupOverTheVaultDoor) {
    const std::string script = std::string(LL_SOURCE_DIR) + "/assets/solutions/heist_01.json";
    auto popupGold = [](const unsigned char* p) {
        return p[0] > 220 && p[1] > 170 && p[1] < 235 && p[2] < 130;
    };
    const Vec3 popup{0.f, 1.7f, 6.4f};  // the vault door of the room at z 7, the popup floating up
    ASSERT_EQ(Run("--solve " + script + " --at-frame 1457", "popup.png"), 0) << Log();
    const Image img = Load("popup.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    const int shown = CountNear(img, popup, 30, popupGold);
    EXPECT_GT(shown, 150) << "no reward popup over the vault door";
    std::ifstream settings(dir / "data/settings.json");
    std::stringstream s;
    s << settings.rdbuf();
    EXPECT_NE(s.str().find("\"Money\": 150"), std::string::npos) << s.str();
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The follow camera in the window. Each picture is checked against the dump of the same frame:
// the camera's pose, the robbers' places, the rig's distance and the mixer's weights.
class CameraScreenshotTest : public GameScreenshotTest {
protected:
    // Robbers whose place in the picture shows their orange body.
    int RobbersSeen(const Image& img, const std::vector<Vec3>& robbers) {
        int seen = 0;
        for (const Vec3& r : robbers)
            seen += CountNear(img, r + Vec3{0, 0.6f, 0}, 6, IsRobberOrange) > 4 ? 1 : 0;
        return seen;
    }
    // How far the camera stands back from the rig (the follower's zoom distance).
    float CameraDistance() const {
        return glm::distance(camPosition, ToVec3(Object("CameraRig/Shake/Views")["position"]));
    }
    bool OnScreen(const Vec3& world) {
        const Vec3 s = Screen(world);
        return s.z > 0 && s.x >= 0 && s.y >= 0 && s.x < kWidth && s.y < kHeight;
    }
};

TEST_F(CameraScreenshotTest, TheLevelStartsWithTheCameraMovingInOverTheCrowd) {
    ASSERT_EQ(Run("--level " + ShippedLevel("Heist01") + " --at-frame 30", "start.png"), 0) << Log();
    const Image img = Load("start.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    // Still on its way in from the overview: higher than it plays and not following yet.
    EXPECT_GT(camPosition.y, 28.f);
    EXPECT_EQ(ComponentOf("CameraRig", "CameraFollower")["follow"], false);
    const auto robbers = RobbersInPlay();
    ASSERT_EQ(robbers.size(), 10u);
    EXPECT_GE(RobbersSeen(img, robbers), 8) << "the crowd does not show at the start";

    ASSERT_EQ(Run("--level " + ShippedLevel("Heist01") + " --at-frame 150", "started.png"), 0) << Log();
    EXPECT_LT(camPosition.y, 24.f) << "the start move did not bring the camera in";
    EXPECT_EQ(ComponentOf("CameraRig", "CameraFollower")["follow"], true);
    EXPECT_LT(CameraDistance(), 27.f);
}

TEST_F(CameraScreenshotTest, ASpreadCrowdBacksTheCameraOffAndStaysInView) {
    // Heist 01: a few robbers hold the slab on the west while the rest fetch the key.
    const std::string script = std::string(LL_SOURCE_DIR) + "/assets/solutions/heist_01.json";
    ASSERT_EQ(Run("--solve " + script + " --at-frame 900", "spread.png"), 0) << Log();
    const Image img = Load("spread.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    const auto robbers = RobbersInPlay();
    ASSERT_GE(robbers.size(), 8u);
    float lo = robbers[0].x, hi = robbers[0].x;
    for (const Vec3& r : robbers) {
        lo = std::min(lo, r.x);
        hi = std::max(hi, r.x);
        EXPECT_TRUE(OnScreen(r)) << "a robber in play is off screen at " << math::ToString(r);
    }
    EXPECT_GT(hi - lo, 4.f) << "the crowd is not spread";
    EXPECT_GT(CameraDistance(), 27.f) << "the camera did not back off";
    EXPECT_GE(RobbersSeen(img, robbers), static_cast<int>(robbers.size()) * 8 / 10);
}

TEST_F(CameraScreenshotTest, TheEndingFramesTheDanceClearOfTheRoomLabel) {
    const std::string script = std::string(LL_SOURCE_DIR) + "/assets/solutions/heist_01.json";
    ASSERT_EQ(Run("--solve " + script + " --at-frame 1547", "dance.png"), 0) << Log();
    const Image img = Load("dance.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    EXPECT_EQ(ComponentOf("CameraRig/Shake/Views", "CameraMixer")["weights"],
              nlohmann::json::parse("[0.0, 1.0]"));
    // The dancers: every living robber, in the vault (z 7 to 13 in this level).
    const auto dump = Dump();
    int dancers = 0, shown = 0;
    for (const auto& o : dump["objects"])
        if (o.contains("components") && o["active"] == true)
            for (const auto& c : o["components"])
                if (c["type"] == "FlockAgent" && c["alive"] == true) {
                    ++dancers;
                    const Vec3 p = ToVec3(o["position"]);
                    const Vec3 s = Screen(p + Vec3{0, 1.2f, 0});  // the head
                    EXPECT_TRUE(OnScreen(p)) << math::ToString(p);
                    EXPECT_LT(s.y, kHeight - 110)
                        << "a dancer is behind the room label at " << math::ToString(p);
                    shown += CountNear(img, p + Vec3{0, 0.6f, 0}, 8, IsRobberOrange) > 4 ? 1 : 0;
                }
    EXPECT_GE(dancers, 8);
    EXPECT_GE(shown, dancers * 7 / 10) << "the dance does not show";
}

TEST_F(CameraScreenshotTest, ACaughtRobberShakesTheCamera) {
    const std::string script = std::string(LL_SOURCE_DIR) + "/tests/e2e/data/road_caught_solve.json";
    ASSERT_EQ(Run("--solve " + script + " --at-frame 940", "shake.png"), 0) << Log();
    const Image img = Load("shake.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    // The shake's own transform stands off its rest under the rig in this frame.
    const Vec3 offset =
        ToVec3(Object("CameraRig/Shake")["position"]) - ToVec3(Object("CameraRig")["position"]);
    EXPECT_GT(glm::length(offset), 0.02f) << "no shake in the frame of the catch";
    EXPECT_LT(glm::length(offset), 1.5f);
    const auto robbers = RobbersInPlay();
    ASSERT_FALSE(robbers.empty());
    EXPECT_GE(RobbersSeen(img, robbers), static_cast<int>(robbers.size()) * 7 / 10);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// WCAG contrast of two grey levels (0..255, sRGB).
double Contrast(double a, double b) {
    auto lum = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
double Grey(const unsigned char* p) {
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
}

class DangerInGreyTest : public GameScreenshotTest {
protected:
    // Mean and least grey level in the square of half-size r around a world point.
    std::pair<double, double> GreyNear(const Image& img, const Vec3& world, int r) {
        const Vec3 s = Screen(world);
        double sum = 0.0, least = 255.0;
        int n = 0;
        for (int y = static_cast<int>(s.y) - r; y <= static_cast<int>(s.y) + r; ++y)
            for (int x = static_cast<int>(s.x) - r; x <= static_cast<int>(s.x) + r; ++x) {
                const double g = Grey(img.At(x, y));
                sum += g;
                least = std::min(least, g);
                ++n;
            }
        return {sum / n, least};
    }
    // LL_E2E_OUT=dir keeps the picture and its greyscale copy for a look.
    void Keep(const Image& img, const std::string& name) {
        const char* out = std::getenv("LL_E2E_OUT");
        if (!out) return;
        engine::RgbaImage colour, grey;
        colour.width = grey.width = img.w;
        colour.height = grey.height = img.h;
        for (size_t i = 0; i < img.px.size(); i += 3) {
            const auto g = static_cast<uint8_t>(Grey(&img.px[i]));
            for (int c = 0; c < 3; ++c) colour.rgba.push_back(img.px[i + static_cast<size_t>(c)]);
            colour.rgba.push_back(255);
            for (int c = 0; c < 3; ++c) grey.rgba.push_back(g);
            grey.rgba.push_back(255);
        }
        engine::WritePng(colour, std::string(out) + "/" + name + ".png");
        engine::WritePng(grey, std::string(out) + "/" + name + "_grey.png");
    }
};

// Danger reads without colour: the vision cones, the road the cars drive, the lasers and the
// key stand out from the floor by at least 3:1 in greyscale.
TEST_F(DangerInGreyTest, ConesRoadLasersAndKeyStandOutFromTheFloor) {
    ASSERT_EQ(Run("--level " + ShippedLevel("LevelRoad01") + " --at-frame 150", "road.png"), 0) << Log();
    const Image road = Load("road.png");
    ASSERT_EQ(road.w, kWidth) << Log();
    Keep(road, "road");
    const double roadFloor = GreyNear(road, {3.f, 0, -9.f}, 4).first;
    // 2.5 units in front of each cop, along its look.
    const double westCone = GreyNear(road, {-3.25f, 0, 4.35f}, 3).first;
    const double eastCone = GreyNear(road, {3.65f, 0, 9.65f}, 2).first;
    const double lane =
        GreyNear(road, {5.5f, 0, -1.9f}, 2).first;  // between the kerb and the south lane's cars
    EXPECT_GE(Contrast(westCone, roadFloor), 3.0) << westCone << " on " << roadFloor;
    EXPECT_GE(Contrast(eastCone, roadFloor), 3.0) << eastCone << " on " << roadFloor;
    EXPECT_GE(Contrast(lane, roadFloor), 3.0) << lane << " on " << roadFloor;

    ASSERT_EQ(Run("--level " + ShippedLevel("Heist02") + " --at-frame 150", "lasers.png"), 0) << Log();
    const Image lasers = Load("lasers.png");
    Keep(lasers, "lasers");
    const double floor = GreyNear(lasers, {0.f, 0, -4.f}, 4).first;
    for (const Vec3& beam : {Vec3{4.25f, 0, 2.f}, Vec3{-1.f, 0, 3.8f}}) {
        const double least = GreyNear(lasers, beam, 4).second;
        EXPECT_GE(Contrast(least, floor), 3.0) << "laser at " << beam.x << ": " << least << " on " << floor;
    }
    const double key = GreyNear(lasers, {4.25f, 0.9f, 4.5f}, 8).second;
    EXPECT_GE(Contrast(key, floor), 3.0) << "key: " << key << " on " << floor;
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A failed room says why while the screen is covered: the whole crowd walks into a laser, and
// the transition shows "Zapped!" under the emblem before the room comes back.
TEST_F(GameScreenshotTest, AFailedRoomShowsItsBannerWhileCovered) {
    const std::string script = std::string(LL_SOURCE_DIR) + "/tests/e2e/data/laser_fail_solve.json";
    ASSERT_EQ(Run("--solve " + script + " --at-frame 750", "failed.png"), 0) << Log();
    const Image img = Load("failed.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    // White letters in a band below the middle of the dark cover.
    int white = 0, dark = 0;
    for (int y = kHeight / 2 - 110; y < kHeight / 2 - 35; ++y)
        for (int x = kWidth / 6; x < 5 * kWidth / 6; ++x) {
            const unsigned char* p = img.At(x, y);
            if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++white;
            if (p[0] + p[1] + p[2] < 150) ++dark;
        }
    EXPECT_GT(white, 300) << "no banner";
    EXPECT_GT(dark, 5000) << "the screen is not covered";
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// In a room, the pause button opens the pause panel (the game stands still), its SETTINGS
// opens the settings over it, and the sound toggle switches off: grey knob, stored 0.
TEST_F(GameScreenshotTest, ThePauseButtonLeadsToTheSettingsWhoseSoundToggleSwitchesOff) {
    const std::string script = std::string(LL_SOURCE_DIR) + "/tests/e2e/data/pause_settings_solve.json";
    ASSERT_EQ(Run("--solve " + script + " --at-frame 260", "settings.png"), 0) << Log();
    const Image img = Load("settings.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    std::ifstream settings(dir / "data/settings.json");
    const nlohmann::json stored = nlohmann::json::parse(settings);
    EXPECT_EQ(stored.value("sound", -1), 0) << stored.dump();
    EXPECT_EQ(stored.value("haptic", -1), 1) << stored.dump();
    // The panel (#24304F) fills the middle; the knobs sit at the toggles' right ends.
    auto near = [](const unsigned char* p, int r, int g, int b) {
        return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
    };
    int panel = 0;
    for (int y = 200; y < 440; ++y)
        for (int x = 40; x < 320; ++x)
            if (near(img.At(x, y), 0x24, 0x30, 0x4F)) ++panel;
    EXPECT_GT(panel, 9000) << "no settings panel";
    EXPECT_TRUE(near(img.At(262, 387), 0x3F, 0xBF, 0x6F)) << "the haptics knob is not green (on)";
    EXPECT_TRUE(near(img.At(262, 310), 0x8C, 0x93, 0xA8)) << "the sound knob is not grey (off)";
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The camera's finish in the real window: the vignette at rest and in danger, the blur behind
// the pause panel, the render scale, and the floor parting around the robbers.
class RenderingScreenshotTest : public GameScreenshotTest {
protected:
    static double GreyAt(const Image& img, int x, int y) {
        const unsigned char* p = img.At(x, y);
        return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    }
    // Mean grey of a box of screen pixels (origin bottom left).
    static double MeanGrey(const Image& img, int x0, int x1, int y0, int y1) {
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += GreyAt(img, x, y);
        return sum / ((x1 - x0) * (y1 - y0));
    }
    // How sharp a box is: the mean squared step between neighbouring pixels over the box's
    // variance. A blur lowers it; a dim overlay (which scales both) does not.
    static double Sharpness(const Image& img, int x0, int x1, int y0, int y1) {
        double mean = MeanGrey(img, x0, x1, y0, y1), var = 0.0, steps = 0.0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const double g = GreyAt(img, x, y);
                var += (g - mean) * (g - mean);
                if (x + 1 < x1 && y + 1 < y1) {
                    const double dx = GreyAt(img, x + 1, y) - g, dy = GreyAt(img, x, y + 1) - g;
                    steps += dx * dx + dy * dy;
                    ++n;
                }
            }
        var /= (x1 - x0) * (y1 - y0);
        return steps / n / std::max(var, 1e-6);
    }
    nlohmann::json PostProcessor() const {
        return ComponentOf("CameraRig/Shake/Main Camera", "PostProcessor");
    }
};

TEST_F(RenderingScreenshotTest, TheVignetteRestsLightAndTightensWhileARobberIsInACone) {
    const std::string script = std::string(LL_SOURCE_DIR) + "/tests/e2e/data/road_caught_solve.json";
    // Corners against the middle of the same bottom row of floor.
    auto cornerShare = [](const Image& img) {
        const double corners =
            (MeanGrey(img, 0, 16, 0, 16) + MeanGrey(img, kWidth - 16, kWidth, 0, 16)) / 2.0;
        return corners / MeanGrey(img, kWidth / 2 - 8, kWidth / 2 + 8, 0, 16);
    };
    ASSERT_EQ(Run("--solve " + script + " --at-frame 900", "rest.png"), 0) << Log();
    const Image rest = Load("rest.png");
    ASSERT_EQ(rest.w, kWidth) << Log();
    EXPECT_EQ(ComponentOf("GameEvents/Danger", "DangerWatch")["danger"], false);
    EXPECT_NEAR(PostProcessor()["VignettePower"].get<double>(), 0.16, 0.005);
    // Measured 0.83: the corners barely darker than the middle at rest.
    EXPECT_GT(cornerShare(rest), 0.75);

    ASSERT_EQ(Run("--solve " + script + " --at-frame 1100", "danger.png"), 0) << Log();
    const Image danger = Load("danger.png");
    ASSERT_EQ(danger.w, kWidth) << Log();
    EXPECT_EQ(ComponentOf("GameEvents/Danger", "DangerWatch")["danger"], true);
    EXPECT_GT(PostProcessor()["VignettePower"].get<double>(), 0.35) << "the vignette did not tighten";
    // Measured 0.27 with the robbers in the west cop's cone.
    EXPECT_LT(cornerShare(danger), 0.5);
}

TEST_F(RenderingScreenshotTest, TheRoomBlursBehindThePausePanel) {
    const std::string script = std::string(LL_SOURCE_DIR) + "/tests/e2e/data/pause_settings_solve.json";
    // The strip of room left of the panel's buttons: walls and floor edges.
    auto strip = [](const Image& img) { return Sharpness(img, 5, 68, 150, 480); };
    ASSERT_EQ(Run("--solve " + script + " --at-frame 60", "playing.png"), 0) << Log();
    const Image playing = Load("playing.png");
    ASSERT_EQ(playing.w, kWidth) << Log();
    EXPECT_EQ(PostProcessor()["BlurEnabled"], false);
    ASSERT_EQ(Run("--solve " + script + " --at-frame 80", "paused.png"), 0) << Log();
    const Image paused = Load("paused.png");
    EXPECT_EQ(PostProcessor()["BlurEnabled"], true);
    // Measured 0.175 playing, 0.052 behind the panel.
    EXPECT_LT(strip(paused), strip(playing) * 0.6) << strip(paused) << " vs " << strip(playing);
    // The panel itself stays sharp: RESUME's white letters on green.
    int white = 0;
    for (int y = 400; y < 430; ++y)
        for (int x = 120; x < 240; ++x)
            if (const unsigned char* p = paused.At(x, y); p[0] > 235 && p[1] > 235 && p[2] > 235) ++white;
    EXPECT_GT(white, 60) << "no sharp RESUME label";
}

TEST_F(RenderingScreenshotTest, AtHalfRenderScaleTheRoomIsSofterAndTheHudStaysSharp) {
    ASSERT_EQ(Run("--level " + ShippedLevel("Heist01") + " --at-frame 150", "full.png"), 0) << Log();
    const Image full = Load("full.png");
    ASSERT_EQ(full.w, kWidth) << Log();
    ASSERT_EQ(Run("--level " + ShippedLevel("Heist01") + " --at-frame 150 --render-scale 0.5", "half.png"), 0)
        << Log();
    const Image half = Load("half.png");
    ASSERT_EQ(half.w, kWidth) << "the picture is the window's size at any render scale";
    EXPECT_NEAR(ComponentOf("Services", "DynamicResolution")["m_widthScale"].get<double>(), 0.5, 1e-6);
    // Measured 0.18 at full scale, 0.067 at half.
    const double sharpFull = Sharpness(full, 30, 330, 150, 450),
                 sharpHalf = Sharpness(half, 30, 330, 150, 450);
    EXPECT_LT(sharpHalf, sharpFull * 0.7) << sharpHalf << " vs " << sharpFull;
    // The room label's white letters land on the same pixels: the HUD is drawn at full size.
    int white = 0, same = 0;
    for (int y = kHeight - 50; y < kHeight - 4; ++y)
        for (int x = kWidth / 2 - 80; x < kWidth / 2 + 80; ++x)
            if (const unsigned char* p = full.At(x, y); p[0] > 235 && p[1] > 235 && p[2] > 235) {
                ++white;
                const unsigned char* q = half.At(x, y);
                if (q[0] > 235 && q[1] > 235 && q[2] > 235) ++same;
            }
    EXPECT_GT(white, 40);
    EXPECT_GE(same, white * 95 / 100) << "the HUD is not sharp at half render scale";
}

TEST_F(RenderingScreenshotTest, TheFloorPartsWhereTheRobbersWalk) {
    ASSERT_EQ(Run("--replay " + replay + " --at-frame 560", "walk.png"), 0) << Log();
    const Image img = Load("walk.png");
    ASSERT_EQ(img.w, kWidth) << Log();
    // The displacement points published this frame: markers where the crowd walked, never the
    // robbers themselves.
    const auto points = ComponentOf("FloorRipples", "SendDatas_MultiDisplacementShader")["points"];
    ASSERT_EQ(points.size(), 20u);
    const auto robbers = RobbersInPlay();
    ASSERT_FALSE(robbers.empty());
    int live = 0;
    for (const auto& p : points) {
        if (p[3].get<float>() <= 0.f) continue;
        ++live;
        float nearest = 1e9f;
        const Vec3 at{p[0].get<float>(), 0.f, p[2].get<float>()};
        for (const Vec3& r : robbers) nearest = std::min(nearest, glm::distance(at, Vec3{r.x, 0.f, r.z}));
        EXPECT_LT(nearest, 4.f) << "a point far from the crowd";
    }
    EXPECT_GE(live, 4) << "the floor gets no points where the crowd walks";
    // The floor around the crowd shows the rings: grey levels vary there, while open floor far
    // from it is flat.
    auto spread = [&](const Vec3& world, int r) {
        const Vec3 s = Screen(world);
        double lo = 255, hi = 0;
        for (int y = static_cast<int>(s.y) - r; y <= static_cast<int>(s.y) + r; ++y)
            for (int x = static_cast<int>(s.x) - r; x <= static_cast<int>(s.x) + r; ++x) {
                const unsigned char* p = img.At(x, y);
                if (IsRobberOrange(p) || IsDark(p) || IsStrokeBlue(p)) continue;
                lo = std::min(lo, GreyAt(img, x, y));
                hi = std::max(hi, GreyAt(img, x, y));
            }
        return hi - lo;
    };
    const double open = spread({-3.f, 0, -10.f}, 12);
    EXPECT_LT(open, 6.0) << "the open floor is not flat";
    double rippled = 0.0;
    for (const auto& p : points)
        if (p[3].get<float>() > 0.f)
            rippled = std::max(rippled, spread(Vec3{p[0].get<float>(), 0.f, p[2].get<float>()}, 12));
    EXPECT_GT(rippled, open + 10.0) << "no rings on the floor around the markers";
}

}  // namespace
}  // namespace e2e
