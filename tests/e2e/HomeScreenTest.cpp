// The home screen in the real window, reached the way a player reaches it: from a room through
// the pause panel's HOME. A replay then pans the map with one finger, pinches with two (the
// shipped game keeps multi-touch off, so only the first finger counts and the pinch pans), and
// turns the mouse wheel, which zooms. Pictures: the map with the chapter's progress. Also: Esc
// on the ending screen leads home, as its menu button does.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kWidth = 360, kHeight = 640;
constexpr float kDt = 1.f / 60.f;

// One replay line: the input and the pointer the game must read from it (the first finger down,
// else the mouse), which the replay checks frame by frame.
std::string Line(const json& input) {
    json pointer{
        {"pos", input.value("mouse", json{0, 0})}, {"pressed", false}, {"held", false}, {"released", false}};
    for (const json& t : input.value("touches", json::array())) {
        const std::string phase = t["phase"];
        if (phase == "Ended" || phase == "Canceled") {
            pointer["released"] = true;
            continue;
        }
        pointer["pos"] = t["pos"];
        pointer["held"] = true;
        pointer["pressed"] = phase == "Began";
        break;
    }
    return json{{"dt", kDt}, {"pointer", pointer}, {"input", input}}.dump();
}

// A replay written frame by frame: fingers (id, x, y with the origin bottom left), keys, wheel.
class ReplayWriter {
public:
    explicit ReplayWriter(int level) {
        lines_.push_back(json{
            {"lootloopReplay", 1},
            {"scene", "game"},
            {"screen", {kWidth, kHeight}},
            {"seed", 1},
            {"level", level}}.dump());
    }
    struct Finger {
        int id;
        float x, y;
    };
    void Frame(const std::vector<Finger>& down, float scroll = 0.f,
               const std::vector<std::string>& keysDown = {}) {
        json touches = json::array();
        for (const auto& [id, p] : previous_) {
            bool still = false;
            for (const Finger& f : down) still |= f.id == id;
            if (!still)
                touches.push_back(
                    {{"id", id}, {"phase", "Ended"}, {"pos", {p.first, p.second}}, {"delta", {0, 0}}});
        }
        std::vector<std::pair<int, std::pair<float, float>>> now;
        for (const Finger& f : down) {
            const char* phase = "Began";
            float dx = 0.f, dy = 0.f;
            for (const auto& [id, p] : previous_)
                if (id == f.id) {
                    dx = f.x - p.first;
                    dy = f.y - p.second;
                    phase = dx == 0.f && dy == 0.f ? "Stationary" : "Moved";
                }
            touches.push_back({{"id", f.id}, {"phase", phase}, {"pos", {f.x, f.y}}, {"delta", {dx, dy}}});
            now.push_back({f.id, {f.x, f.y}});
        }
        if (!down.empty()) mouse_ = {down[0].x, down[0].y};
        json input{{"mouse", {mouse_.first, mouse_.second}}};
        if (!touches.empty()) input["touches"] = touches;
        if (scroll != 0.f) input["scroll"] = scroll;
        if (!keysDown.empty()) input["keysDown"] = keysDown;
        lines_.push_back(Line(input));
        previous_ = now;
    }
    void Idle(int frames) {
        for (int i = 0; i < frames; ++i) Frame({});
    }
    // A tap at a fraction of the screen (u from the left, v from the bottom).
    void Tap(float u, float v) {
        Frame({{0, u * kWidth, v * kHeight}});
        Frame({});
        Frame({});
    }
    int frames() const { return static_cast<int>(lines_.size()) - 1; }
    void Write(const fs::path& p) const {
        std::ofstream out(p);
        for (const std::string& l : lines_) out << l << "\n";
    }

private:
    std::vector<std::string> lines_;
    std::vector<std::pair<int, std::pair<float, float>>> previous_;
    std::pair<float, float> mouse_{kWidth / 2.f, kHeight / 2.f};
};

class HomeScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lootloop-home-e2e-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) env = "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen";
    }
    // Kept when a test fails, or when LL_E2E_KEEP is set (to look at the pictures).
    void TearDown() override {
        if (!HasFailure() && !std::getenv("LL_E2E_KEEP")) fs::remove_all(dir);
    }
    // Plays `replay` up to `frame`, in the window (with a picture of that frame) or headless;
    // the scene's dump of that frame.
    int Run(const ReplayWriter& replay, int frame, const std::string& name, bool window = true) {
        replay.Write(dir / (name + ".jsonl"));
        const std::string how = window ? " --screenshot " + (dir / (name + ".png")).string() + " --at-frame "
                                       : std::string(" --headless --frames ");
        const std::string cmd = "env " + env + " ASAN_OPTIONS=detect_leaks=0 " + LL_LOOTLOOP +
                                " --data-dir " + (dir / ("data-" + name)).string() + " --width " +
                                std::to_string(kWidth) + " --height " + std::to_string(kHeight) +
                                " --replay " + (dir / (name + ".jsonl")).string() + how +
                                std::to_string(frame) + " --dump " + (dir / (name + ".json")).string() +
                                " >" + (dir / (name + ".txt")).string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log(const std::string& name) const {
        std::ifstream in(dir / (name + ".txt"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    json Component(const std::string& name, const std::string& path, const std::string& type) const {
        std::ifstream in(dir / (name + ".json"));
        const json dump = json::parse(in, nullptr, false);
        if (dump.is_discarded()) return json();
        for (const json& o : dump["objects"])
            if (o["path"] == path) {
                if (type.empty()) return o;
                for (const json& c : o.value("components", json::array()))
                    if (c["type"] == type) return c;
            }
        return json();
    }
    std::vector<unsigned char> Picture(const std::string& name, int& w, int& h) const {
        int n = 0;
        unsigned char* p = stbi_load((dir / (name + ".png")).c_str(), &w, &h, &n, 3);
        if (!p) return {};
        std::vector<unsigned char> px(p, p + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        stbi_image_free(p);
        return px;
    }
    // From a room to the home screen through the pause panel; the map has settled after it.
    static ReplayWriter ToHome(int level) {
        ReplayWriter r(level);
        r.Idle(150);            // the room starts and the camera moves in
        r.Tap(0.092f, 0.961f);  // the pause button, top left
        r.Idle(20);
        r.Tap(0.5f, 0.318f);  // HOME
        r.Idle(120);          // the menu opens; the map glides to the current chapter
        return r;
    }

    fs::path dir;
    std::string env = "-u SDL_VIDEODRIVER";
};

static constexpr const char* kRig = "HomeMap/Rig";
static constexpr const char* kCamera = "HomeMap/Rig/HomeCamera";

TEST_F(HomeScreenTest, TheMapShowsTheChaptersRoomsWithTheCurrentOneMarked) {
    // Saved index 3: the fourth room, the second of the second chapter.
    const ReplayWriter r = ToHome(3);
    ASSERT_EQ(Run(r, r.frames(), "home"), 0) << Log("home");
    const json map = Component("home", "HomeMap", "HomeMap");
    ASSERT_TRUE(map.is_object()) << Log("home");
    EXPECT_EQ(map["shown"], true);
    int w = 0, h = 0;
    const auto px = Picture("home", w, h);
    ASSERT_EQ(w, kWidth);
    // Markers: won rooms green (#3FBF6F), the current one yellow (#FFD34D), locked ones grey.
    auto count = [&](int r0, int g0, int b0, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 3];
                n += std::abs(p[0] - r0) < 40 && std::abs(p[1] - g0) < 40 && std::abs(p[2] - b0) < 40;
            }
        return n;
    };
    // The map lies between the title (top) and the bottom band (rows from the top).
    EXPECT_GT(count(0xFF, 0xD3, 0x4D, 120, 420), 400) << "no current room's marker on the map";
    EXPECT_GT(count(0x3F, 0xBF, 0x6F, 120, 420), 400) << "no won room's marker on the map";
    EXPECT_GT(count(0x8C, 0x93, 0xA8, 120, 420), 300) << "no locked room's marker on the map";
    // The menu's PLAY button is still there at the bottom.
    EXPECT_GT(count(0x3F, 0xBF, 0x6F, 520, 590), 3000) << "no PLAY button";
}

TEST_F(HomeScreenTest, OneFingerPansTwoFingersStillOnlyPanAndTheWheelZooms) {
    ReplayWriter r = ToHome(3);
    const int home = r.frames();
    // An upward drag on the map, held, then let go: the map follows the finger.
    for (int i = 0; i <= 20; ++i) r.Frame({{0, 180.f, 300.f + 6.f * float(i)}});
    r.Frame({});
    r.Idle(2);
    const int panned = r.frames();
    r.Idle(60);
    // A pinch: two fingers spreading 60 px each way. Multi-touch is off in the shipped game:
    // the second finger is not reported, so the first one pans to the left instead.
    for (int i = 0; i <= 15; ++i)
        r.Frame({{0, 150.f - 4.f * float(i), 330.f}, {1, 210.f + 4.f * float(i), 330.f}});
    r.Frame({});
    r.Idle(2);
    const int pinched = r.frames();
    r.Idle(60);
    // The wheel, five notches a frame for ten frames, towards the user: a wider view (the
    // view opened as close as its rest band allows, fitting the small chapter).
    for (int i = 0; i < 10; ++i) r.Frame({}, -5.f);
    r.Idle(30);
    const int wheeled = r.frames();

    struct Step {
        const char* name;
        int frame;
    };
    const Step steps[] = {{"home", home}, {"panned", panned}, {"pinched", pinched}, {"wheeled", wheeled}};
    json rig[4], camera[4], scroll[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Run(r, steps[i].frame, steps[i].name, false), 0) << Log(steps[i].name);
        rig[i] = Component(steps[i].name, kRig, "");
        scroll[i] = Component(steps[i].name, kRig, "ScrollManager");
        camera[i] = Component(steps[i].name, kCamera, "Camera");
        ASSERT_TRUE(rig[i].is_object() && scroll[i].is_object() && camera[i].is_object()) << steps[i].name;
    }
    auto x = [&](int i) { return rig[i]["position"][0].get<float>(); };
    auto z = [&](int i) { return rig[i]["position"][2].get<float>(); };
    EXPECT_LT(z(1), z(0) - 1.f) << "an upward drag moves the view down the map";
    EXPECT_NEAR(x(1), x(0), 0.05f);
    EXPECT_GT(x(2), x(1) + 0.5f) << "the first finger of the two panned";
    EXPECT_EQ(scroll[2]["isZooming"], false);
    EXPECT_FLOAT_EQ(scroll[2]["zoomTarget"].get<float>(), scroll[0]["zoomTarget"].get<float>()) << "no pinch";
    EXPECT_NEAR(camera[2]["orthographicSize"].get<float>(), camera[0]["orthographicSize"].get<float>(), 0.1f);
    EXPECT_GT(camera[3]["orthographicSize"].get<float>(), camera[0]["orthographicSize"].get<float>() + 0.5f)
        << "the wheel zooms out";
    EXPECT_LE(scroll[3]["zoomTarget"].get<float>(), scroll[3]["zoomMin"].get<float>() - 1.f + 1e-4f)
        << "and rests inside the band";
}

TEST_F(HomeScreenTest, TheHomeScreensSettingsButtonOpensTheSettingsOverTheMap) {
    ReplayWriter r = ToHome(3);
    r.Tap(0.167f, 0.047f);  // SETTINGS, bottom left
    r.Idle(30);
    ASSERT_EQ(Run(r, r.frames(), "settings"), 0) << Log("settings");
    EXPECT_TRUE(Component("settings", "UI/SettingsCanvas", "Canvas").value("enabled", true))
        << Log("settings");
    EXPECT_EQ(Component("settings", "HomeMap", "HomeMap")["shown"], true) << "the map stays behind it";
    int w = 0, h = 0;
    const auto px = Picture("settings", w, h);
    ASSERT_EQ(w, kWidth);
    int panel = 0;  // the panel's colour, #24304F, in the middle of the screen
    for (int y = 200; y < 440; ++y)
        for (int x = 40; x < 320; ++x) {
            const unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 3];
            panel += std::abs(p[0] - 0x24) < 12 && std::abs(p[1] - 0x30) < 12 && std::abs(p[2] - 0x4F) < 12;
        }
    EXPECT_GT(panel, 9000) << "no settings panel";
}

TEST_F(HomeScreenTest, AFreshStartPlaysTheFirstRunRoom) {
    const std::string cmd = "env " + env + " " + LL_LOOTLOOP + " --headless --frames 30 --data-dir " +
                            (dir / "data").string() + " >" + (dir / "fresh.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Log("fresh");
    std::ifstream analytics(dir / "data/analytics.jsonl");
    std::stringstream a;
    a << analytics.rdbuf();
    EXPECT_NE(a.str().find("\"Level_Start_-1\""), std::string::npos) << a.str();
}

// The first heist won by its script (recorded in the window), then the ending's
// menu button or Esc: both lead to the home map, where the next room is the current one.
TEST_F(HomeScreenTest, TheEndingsMenuButtonAndEscLeadToTheHomeMap) {
    const std::string script = std::string(LL_SOURCE_DIR) + "/assets/solutions/heist_01.json";
    const fs::path recorded = dir / "won.jsonl";
    const std::string cmd = "env " + env + " ASAN_OPTIONS=detect_leaks=0 " + LL_LOOTLOOP + " --width " +
                            std::to_string(kWidth) + " --height " + std::to_string(kHeight) + " --data-dir " +
                            (dir / "rec").string() + " --solve " + script + " --record " + recorded.string() +
                            " >" + (dir / "rec.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Log("rec");
    std::vector<std::string> lines;
    {
        std::ifstream in(recorded);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    ASSERT_GT(lines.size(), 100u);
    struct Case {
        const char* name;
        json leave;  // the input frame that leaves the ending
    };
    const float buttonY = 0.206f * kHeight;  // the ending's MENU button, bottom middle
    json press{{"mouse", {180, buttonY}}};
    press["touches"] =
        json::array({json{{"id", 0}, {"phase", "Began"}, {"pos", {180, buttonY}}, {"delta", {0, 0}}}});
    json esc{{"mouse", {180, 320}}};
    esc["keysDown"] = json::array({"Escape"});
    const Case cases[] = {{"esc", esc}, {"menubutton", press}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream out(dir / (std::string(c.name) + ".jsonl"));
        for (const std::string& l : lines) out << l << "\n";
        // The mouse stays where the script's last gesture left it.
        const json last = json::parse(lines.back());
        const json still{{"mouse", last["input"].value("mouse", json{0, 0})}};
        for (int i = 0; i < 200; ++i) out << Line(still) << "\n";  // the dance, then the ending screen
        const int ending = static_cast<int>(lines.size()) - 1 + 200;
        json leave = c.leave;
        if (!leave.contains("touches")) leave["mouse"] = still["mouse"];
        out << Line(leave) << "\n";
        json after{{"mouse", leave["mouse"]}};
        if (leave.contains("touches")) {
            json up = leave;
            up["touches"][0]["phase"] = "Ended";
            out << Line(up) << "\n";
        } else {
            out << Line(after) << "\n";
        }
        for (int i = 0; i < 149; ++i) out << Line(after) << "\n";  // the transition, the map's glide
        out.close();
        const int end = ending + 150;
        const std::string name = c.name;
        const std::string replay = (dir / (name + ".jsonl")).string();
        auto run = [&](const std::string& shot, const std::string& how) {
            const std::string cmd =
                "env " + env + " ASAN_OPTIONS=detect_leaks=0 " + LL_LOOTLOOP + " --data-dir " +
                (dir / ("data-" + shot)).string() + " --width " + std::to_string(kWidth) + " --height " +
                std::to_string(kHeight) + " --replay " + replay + " " + how + " --dump " +
                (dir / (shot + ".json")).string() + " >" + (dir / (shot + ".txt")).string() + " 2>&1";
            return std::system(cmd.c_str());
        };
        // Headless from here: the pictures of the ending are GameScreenshotTest's.
        ASSERT_EQ(run(name + "-ending", "--headless --frames " + std::to_string(ending)), 0)
            << Log(name + "-ending");
        EXPECT_TRUE(Component(name + "-ending", "UI/EndingCanvas", "Canvas").value("enabled", true))
            << "the ending screen is up before leaving";
        EXPECT_EQ(Component(name + "-ending", "HomeMap", "HomeMap")["shown"], false);
        ASSERT_EQ(run(name + "-home", "--headless --frames " + std::to_string(end)), 0)
            << Log(name + "-home");
        EXPECT_EQ(Component(name + "-home", "HomeMap", "HomeMap")["shown"], true) << "the home map shows";
        EXPECT_FALSE(Component(name + "-home", "UI/EndingCanvas", "Canvas").value("enabled", true));
        EXPECT_TRUE(Component(name + "-home", "UI/MenuCanvas", "Canvas").value("enabled", true));
    }
}

}  // namespace
}  // namespace e2e
