// SDL's life-cycle events, simulated: the background and the lost focus pause the game (time
// stops, components hear OnApplicationPause, the store is written), the foreground resumes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <filesystem>
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/AppEvents.h"

namespace {

using namespace engine;

// Keeps each callback in order, so a test sees a missing, doubled or swapped notification.
struct PauseProbe : Component {
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

SDL_Event AppEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}
// SDL puts window events under one type and the actual kind in window.event, so both fields must
// be set.
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class AppEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/lootloop-appevents-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        ASSERT_TRUE(Platform::SetDataDir(dataDir));
        // Runs after SetDataDir so that the store is read from the new empty folder. Time and the
        // pause state are process-wide and are reset for the same clean start.
        Prefs::Load();
        Time::Reset();
        AppLifecycle::Reset();
        probe = scene.CreateGameObject("Probe").AddComponent<PauseProbe>();
    }
    void TearDown() override {
        // Clears the pause state so that a test ending while paused does not stop the next one.
        AppLifecycle::Reset();
        std::filesystem::remove_all(dataDir);
    }
    std::string dataDir;
    Scene scene;
    PauseProbe* probe = nullptr;
};

TEST_F(AppEventsTest, BackgroundAndFocusPauseAndComeBack) {
    const struct {
        const char* what;
        SDL_Event away, back;
        // Says whether window events may pause. The background row passes false and still expects
        // a pause, while the last row passes false with a focus loss and expects nothing.
        bool followFocus;
        bool pauses;
    } cases[] = {
        {"background", AppEvent(SDL_APP_WILLENTERBACKGROUND), AppEvent(SDL_APP_DIDENTERFOREGROUND), false,
         true},
        {"focus", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), true,
         true},
        {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED), true,
         true},
        {"focus in a replay", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
         WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), false, false},
    };
    for (const auto& c : cases) {
        probe->heard.clear();
        Prefs::SetInt("CurrentLevelID", 3);
        std::filesystem::remove(Prefs::FilePath());  // only a pause would write it again now
        // 1/64 is an exact binary fraction, so the exact comparison of times below is not upset by
        // rounding of the step.
        scene.Step(1.f / 64.f);
        const float before = Time::time;
        // The result tells whether the event changed the pause state, not whether its type was
        // recognised.
        EXPECT_EQ(HandleAppEvent(c.away, scene, c.followFocus), c.pauses) << c.what;
        EXPECT_EQ(AppLifecycle::paused(), c.pauses) << c.what;
        for (int i = 0; i < 5; ++i) scene.Step(1.f / 64.f);
        // The five steps must leave the time untouched when paused; in the replay row they must
        // move it on.
        EXPECT_EQ(Time::time == before, c.pauses) << c.what;
        EXPECT_EQ(std::filesystem::exists(Prefs::FilePath()), c.pauses) << c.what;
        EXPECT_EQ(HandleAppEvent(c.back, scene, c.followFocus), c.pauses) << c.what;
        EXPECT_FALSE(AppLifecycle::paused()) << c.what;
        EXPECT_EQ(Time::timeScale, 1.f) << c.what;
        EXPECT_EQ(probe->heard, c.pauses ? (std::vector<bool>{true, false}) : std::vector<bool>{}) << c.what;
        // The first step after resuming adds just 1/64: the five steps taken while paused are not
        // caught up.
        const float resumed = Time::time;
        scene.Step(1.f / 64.f);
        EXPECT_FLOAT_EQ(Time::time, resumed + 1.f / 64.f) << c.what;
    }
}

// The window sends focus-lost and the system sends background for the same trip away: one
// pause, one resume.
TEST_F(AppEventsTest, OverlappingEventsPauseOnce) {
    // Focus lost pauses, so the background event changes nothing and returns false. The foreground
    // event alone resumes, and the focus gain then finds the game running. A counter of pauses
    // would fail here, since it would still hold one after the foreground event.
    HandleAppEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), scene, true);
    EXPECT_FALSE(HandleAppEvent(AppEvent(SDL_APP_WILLENTERBACKGROUND), scene, true));
    EXPECT_TRUE(HandleAppEvent(AppEvent(SDL_APP_DIDENTERFOREGROUND), scene, true));
    EXPECT_FALSE(HandleAppEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), scene, true));
    EXPECT_EQ(probe->heard, (std::vector<bool>{true, false}));
}

}  // namespace
