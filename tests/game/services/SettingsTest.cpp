// The settings manager: frame rate, first run, single touch, the frame-time overlay.
#include "ServicesFixture.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "game/services/DebugConsole.h"
#include "game/services/GameSettingsManager.h"
#include "game/services/RatingPrompt.h"

namespace {

using game::GameSettingsManager;
using game::GameSettingVariable;
using TARGET_FPS = GameSettingVariable::TARGET_FPS;

class SettingsTest : public ServicesFixture {
protected:
    // The settings are set before the manager wakes, so by the time this returns the frame rate,
    // the first-run flag and the touch mode have been applied without a frame.
    GameSettingsManager* Manager() {
        return Make<GameSettingsManager>([&](GameSettingsManager& m) { m.GameSettingV = &settings; });
    }
};

TEST_F(SettingsTest, TargetFrameRateFollowsTheCustomRateOrThePreset) {
    const struct {
        bool custom;
        int customFps;
        int preset;  // as stored: 0 _30, 1 _60, 2 _120; others are not presets
        int before;
        int expected;
    } cases[] = {
        {false, 30, 0, -1, 30}, {false, 30, 1, -1, 60},  {false, 30, 2, -1, 120},
        {true, 45, 2, -1, 45},  {true, 30, 0, 90, 30},    // custom wins over the preset
        {false, 30, 7, 90, 90}, {false, 30, -1, -1, -1},  // not a preset: the rate is left alone
    };
    for (const auto& c : cases) {
        settings.customFrameRate = c.custom;
        settings.customFPS = c.customFps;
        // The cast lets values outside the enum through, such as 7 and -1, as a damaged or edited
        // setting could hold.
        settings.targetFrameRate = static_cast<TARGET_FPS>(c.preset);
        // The starting rate differs from the expected one wherever a change is due, so a manager
        // that did nothing would fail. In the rows without a valid preset it must come back
        // untouched.
        engine::Platform::targetFrameRate = c.before;
        Manager();
        EXPECT_EQ(engine::Platform::targetFrameRate, c.expected)
            << "custom " << c.custom << " customFPS " << c.customFps << " preset " << c.preset;
        scene->Clear();
    }
}

TEST_F(SettingsTest, TheDefaultsAskForSixty) {
    const GameSettingVariable defaults;
    EXPECT_FALSE(defaults.customFrameRate);
    EXPECT_EQ(defaults.targetFrameRate, TARGET_FPS::_60);
    EXPECT_EQ(defaults.customFPS, 30);
    EXPECT_FALSE(defaults.debugMode);
    EXPECT_FALSE(defaults.showFPS);
    EXPECT_FALSE(defaults.standInAds);
    EXPECT_EQ(defaults.AppID, "Insert Apple App ID");
    // The -1 passed in does not come back, because the default preset is valid and gives 60.
    EXPECT_EQ(defaults.TargetFrameRate(-1), 60);
}

TEST_F(SettingsTest, EditedSettingsApplyAgain) {
    GameSettingsManager* m = Manager();
    EXPECT_EQ(engine::Platform::targetFrameRate, 60);
    settings.targetFrameRate = TARGET_FPS::_30;
    // The edited setting is applied by the manager already in the scene; no new one has to wake.
    m->ApplyFrameRate();
    EXPECT_EQ(engine::Platform::targetFrameRate, 30);
}

TEST_F(SettingsTest, FirstStartIsTrueOnceThenFalseOnEveryLaterRun) {
    const bool expected[] = {true, false, false};
    // Each pass stands for one run of the game: the store is read again from the file and a new
    // manager wakes. Only the first finds no key, and it must save the key to disk for the second
    // to see it.
    for (bool first : expected) {
        engine::Prefs::Load();  // a new run reads the store from the file
        GameSettingsManager* m = Manager();
        EXPECT_EQ(m->firstStart, first);
        EXPECT_EQ(engine::Prefs::GetInt(GameSettingsManager::kFirstStartKey, 0), 1);
        // The scene was cleared after the last pass, so I() must return the new manager and not
        // the destroyed one.
        EXPECT_EQ(GameSettingsManager::I(), m);
        scene->Clear();
    }
}

TEST_F(SettingsTest, OnlyOneTouchIsReported) {
    // Switched on first, so that the check proves the manager turned it off.
    engine::Input::multiTouchEnabled = true;
    Manager();
    EXPECT_FALSE(engine::Input::multiTouchEnabled);
}

TEST_F(SettingsTest, OverlaySmoothingSettlesNearTheFrameTime) {
    settings.showFPS = true;
    GameSettingsManager* m = Manager();
    EXPECT_EQ(m->deltaTime, 0.f);
    // Each frame closes a tenth of the gap to the frame time. After 120 frames the gap left is 0.9
    // to the power 120, about three millionths of the start, so the label has settled.
    Frames(120, 1.f / 60.f);
    EXPECT_NEAR(m->deltaTime * 1000.f, 16.7f, 0.05f);
    EXPECT_EQ(GameSettingsManager::OverlayText(m->deltaTime), "16.7 ms (60 fps)");
    // One long frame moves the label a tenth of the way.
    const float before = m->deltaTime;
    Frame(0.1f);
    // From about 0.0167 s, a frame of 0.1 s adds a tenth of the 0.0833 s difference, giving about
    // 0.025 s.
    EXPECT_NEAR(m->deltaTime, before + (0.1f - before) * 0.1f, 1e-6f);
}

TEST_F(SettingsTest, OverlaySmoothingRunsOnlyWhileShown) {
    GameSettingsManager* m = Manager();
    Frames(30, 1.f / 60.f);
    // Thirty frames with the overlay off leave the value at zero, so smoothing starts from there
    // when it is shown: the first frame gives a tenth of 1/64 s.
    EXPECT_EQ(m->deltaTime, 0.f);
    settings.showFPS = true;
    Frame(1.f / 64.f);
    EXPECT_FLOAT_EQ(m->deltaTime, (1.f / 64.f) * 0.1f);
}

TEST_F(SettingsTest, OverlayFontSizeAndText) {
    const struct {
        int height;
        int size;
    } sizes[] = {{1920, 38}, {1280, 25}, {640, 12}, {49, 0}};
    // The size is two hundredths of the height with the fraction dropped: 1280 gives 25.6 and so
    // 25, and 49 gives 0.98 and so 0.
    for (const auto& c : sizes) EXPECT_EQ(GameSettingsManager::OverlayFontSize(c.height), c.size) << c.height;
    const struct {
        float seconds;
        const char* text;
    } texts[] = {{1.f / 30.f, "33.3 ms (30 fps)"}, {0.008f, "8.0 ms (125 fps)"}, {0.f, "0.0 ms (-- fps)"}};
    // A frame time of zero has no rate, so the text shows dashes in place of a division by zero.
    for (const auto& c : texts) EXPECT_EQ(GameSettingsManager::OverlayText(c.seconds), c.text);
}

TEST_F(SettingsTest, DebugModeInitialisesTheConsole) {
    for (bool debug : {false, true}) {
        settings.debugMode = debug;
        // The console exists before the manager, which needs the reference when it wakes to decide
        // whether to initialise it.
        auto* console = Add<game::DebugConsole>("Console");
        Make<GameSettingsManager>([&](GameSettingsManager& m) {
            m.GameSettingV = &settings;
            m.debugConsole = engine::Ref<game::DebugConsole>(console);
        });
        EXPECT_EQ(console->initialised, debug);
        EXPECT_EQ(console->open, debug);
        // With debug mode on, this closes the open console. With it off, the console was never
        // initialised and the toggle has no effect, so both passes expect it closed.
        console->TOGGLE();
        EXPECT_EQ(console->open, false) << "a console that was never started stays hidden";
        scene->Clear();
    }
}

TEST_F(SettingsTest, WithoutASettingsAssetTheManagerReportsAndKeepsTheRate) {
    engine::Platform::targetFrameRate = 90;
    // The empty setup leaves GameSettingV unset. The first-run check still works without it, while
    // the frame rate stays at 90.
    auto* m = Make<GameSettingsManager>([](GameSettingsManager&) {});
    EXPECT_TRUE(m->firstStart);
    EXPECT_EQ(engine::Platform::targetFrameRate, 90);
    // "Object" in the message is the default name that Make gives the object, so changing that
    // default would break this check.
    EXPECT_TRUE(engine::Log::WasLogged(
        "error", "GameSettingsManager on \"Object\": no settings asset (GameSettingV); the defaults apply"));
}

TEST_F(SettingsTest, RatingCountsTowardThePrompt) {
    game::RatingPrompt::Reset();
    GameSettingsManager* m = Manager();
    for (int i = 1; i <= 5; ++i) {
        m->Rating();
        EXPECT_EQ(game::RatingPrompt::events(), i);
        // The prompt comes up when the count reaches the threshold, and the events after it, up to
        // the fifth, do not bring it up again.
        EXPECT_EQ(game::RatingPrompt::timesShown(), i >= game::RatingPrompt::kEventsBeforeAsking ? 1 : 0);
    }
}

}  // namespace
