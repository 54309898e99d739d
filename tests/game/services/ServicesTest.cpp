// Debug resets and level jumps, the levels-played counter, bonus flags, the rating test
// buttons, and the app going to the background and back.
#include "ServicesFixture.h"
#include "game/databank/Event.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/BonusManager.h"
#include "game/services/DebugConsole.h"
#include "game/services/DebugLevelJumping.h"
#include "game/services/GameSettingsManager.h"
#include "game/services/RatingPrompt.h"
#include "game/services/Reset.h"
#include "game/services/Sample.h"

namespace {

using ServicesTest = ServicesFixture;

// Notes the stored level index each time an event arrives.
struct IndexProbe {
    const game::LevelsBank* bank = nullptr;
    std::vector<int> seen;
    // Reads the index at the moment of the event, so a jump that raised the event before storing
    // would record the old index.
    void Hit() { seen.push_back(bank->CurrentLevelID()); }
};

TEST_F(ServicesTest, ResetPlayerPrefsRemovesEveryKeyAndReloads) {
    for (const char* key :
         {"CurrentLevelID", "haptic", "sound", "FirstStart", "levelsplayed", "adquit", "other"})
        engine::Prefs::SetInt(key, 3);
    Add<game::Reset>()->RESET_PLAYER_PREFS();
    for (const char* key :
         {"CurrentLevelID", "haptic", "sound", "FirstStart", "levelsplayed", "adquit", "other"})
        EXPECT_FALSE(engine::Prefs::HasKey(key)) << key;
    EXPECT_TRUE(engine::Platform::TakeSceneReloadRequest());
    // Gone from the file too: the next run is a first run.
    engine::Prefs::Load();
    EXPECT_FALSE(engine::Prefs::HasKey("CurrentLevelID"));
    auto* m =
        Make<game::GameSettingsManager>([&](game::GameSettingsManager& g) { g.GameSettingV = &settings; });
    EXPECT_TRUE(m->firstStart);
    // With no stored index left, Init falls back to the tutorial, as on a first run.
    bank.Init();
    EXPECT_TRUE(bank.IsTutorial());
}

TEST_F(ServicesTest, ReloadKeepsTheSavedData) {
    engine::Prefs::SetInt("CurrentLevelID", 4);
    Add<game::Reset>()->RELOAD();
    // The reload is only requested, so the scene stays usable for the check on the saved index.
    EXPECT_TRUE(engine::Platform::TakeSceneReloadRequest());
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID"), 4);
}

TEST_F(ServicesTest, GoToLevelStoresTheIndexThenRaisesTheEvent) {
    game::Event enter;
    enter.SetName("InGameEnter");
    IndexProbe probe{&bank, {}};
    enter.AddOnInvoked(game::Callback<>::Bind<&IndexProbe::Hit>(probe));
    const std::vector<int>& seen = probe.seen;
    // With two chapters of three levels, index 4 is chapter 1, sub-level 1. Index 8 is past the
    // last level and wraps by 6 to 2, so chapter 0, sub-level 2. The tutorial, -1, reports 0 and
    // 0.
    const struct {
        int levelID;
        int chapter, sub;
    } cases[] = {{4, 1, 1}, {-1, 0, 0}, {0, 0, 0}, {8, 0, 2}};
    for (const auto& c : cases) {
        auto* jump = Make<game::DebugLevelJumping>([&](game::DebugLevelJumping& j) {
            j.levelsBank = &bank;
            j.levelID = c.levelID;
            j.onInGameEnter = &enter;
        });
        jump->GoToLevel();
        // The fallback is -99 because -1 is one of the indices under test; a missing key would
        // otherwise pass for the tutorial.
        EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID", -99), c.levelID);
        EXPECT_EQ(bank.GetCurrentChapterID(), c.chapter) << c.levelID;
        EXPECT_EQ(bank.GetCurrentSubLevelID(), c.sub) << c.levelID;
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.levelID);
    }
    // One event for each of the four jumps. The components of earlier rows are still in the scene
    // and must not add any.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(ServicesTest, GoToLevelWithoutAnEventOnlyStoresTheIndex) {
    // onInGameEnter is left unset, so the jump has to cope with having no event to raise.
    auto* jump = Make<game::DebugLevelJumping>([&](game::DebugLevelJumping& j) {
        j.levelsBank = &bank;
        j.levelID = 2;
    });
    jump->GoToLevel();
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID"), 2);
}

TEST_F(ServicesTest, TheConsoleJumpsAndResetsThroughItsTools) {
    // This jump tool has no event either; the console test looks only at the stored index.
    auto* jump = Make<game::DebugLevelJumping>([&](game::DebugLevelJumping& j) { j.levelsBank = &bank; });
    auto* reset = Add<game::Reset>();
    auto* console = Make<game::DebugConsole>([&](game::DebugConsole& c) {
        c.levelsBank = &bank;
        c.settings = &settings;
        c.levelJumping = engine::Ref<game::DebugLevelJumping>(jump);
        c.reset = engine::Ref<game::Reset>(reset);
    });
    console->JumpTo(5);
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID"), 5);
    console->ToggleFrameTimeOverlay();
    EXPECT_TRUE(settings.showFPS);
    console->ToggleFrameTimeOverlay();
    EXPECT_FALSE(settings.showFPS);
    Make<game::GameSettingsManager>([&](game::GameSettingsManager& g) { g.GameSettingV = &settings; });
    // Preset 0 is 30 frames a second, and the platform takes it at once, without a frame in
    // between.
    console->SetFrameRatePreset(0);
    EXPECT_EQ(engine::Platform::targetFrameRate, 30);
    console->ResetSavedData();
    EXPECT_FALSE(engine::Prefs::HasKey("CurrentLevelID"));
    EXPECT_TRUE(engine::Platform::TakeSceneReloadRequest());
}

TEST_F(ServicesTest, EveryFinishedLevelCountsWonOrLost) {
    // No manager was added to the scene, so Instance has to create one. The checks below pin its
    // object's name and that a second call returns the same component.
    auto* analytics = game::AnalyticsManager::Instance();
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(analytics->gameObject().name(), "AnalyticsManager");
    EXPECT_EQ(game::AnalyticsManager::Instance(), analytics);
    analytics->EventStartLevel();
    // Starting a level must not touch the counter; only finishing one does.
    EXPECT_FALSE(engine::Prefs::HasKey("levelsplayed"));
    const bool results[] = {true, false, false, true};
    for (size_t i = 0; i < std::size(results); ++i) {
        analytics->EventCompleteLevel(results[i]);
        // The counter goes up by one for each result, whether true or false, so after the fourth
        // it reads 4.
        EXPECT_EQ(engine::Prefs::GetInt("levelsplayed"), static_cast<int>(i) + 1);
    }
    const auto lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].at("event"), "level_start");
    EXPECT_EQ(lines[2].at("event"), "level_complete");
    EXPECT_EQ(lines[2].at("victory"), false);
    EXPECT_EQ(lines[4].at("levelsplayed"), 4);
    for (auto& l : lines) {
        EXPECT_EQ(l.at("session"), engine::Analytics::SessionId());
        EXPECT_TRUE(l.contains("time"));
    }
}

TEST_F(ServicesTest, BonusFlagsFollowTheirType) {
    auto* b = Add<game::BonusManager>();
    EXPECT_EQ(game::BonusManager::I(), b);
    // The steps share one manager, so each row expects the state left by the rows before it. Types
    // 7 and -1 match no bonus and must leave both flags as they were.
    const struct {
        bool activate;
        int type;
        bool money, strength;
    } steps[] = {
        {true, 0, true, false}, {true, 1, true, true},    {false, 0, false, true},
        {true, 7, false, true}, {false, 1, false, false}, {false, -1, false, false},
    };
    for (const auto& s : steps) {
        if (s.activate)
            b->ActivateBonusByNumber(s.type);
        else
            b->DeactivateBonusByNumber(s.type);
        EXPECT_EQ(b->doubleMoneyActive, s.money) << s.activate << " " << s.type;
        EXPECT_EQ(b->strengthUpActive, s.strength) << s.activate << " " << s.type;
    }
    // The record is matched against the full text, so changing the wording of the warning means
    // changing it here too.
    EXPECT_TRUE(engine::Log::WasLogged(
        "warning", "BonusManager: unknown bonus type 7 (0 = DoubleMoney, 1 = StrengthUP)"));
    b->ActivateBonus(game::BonusManager::BonusType::DoubleMoney);
    EXPECT_EQ(b->Reward(40), 80);
    // Twice 2,000,000,000 is 4,000,000,000, above the int limit of 2,147,483,647, so the result is
    // held at that limit.
    EXPECT_EQ(b->Reward(2000000000), INT_MAX) << "a doubled reward saturates rather than wrapping";
}

TEST_F(ServicesTest, SampleButtonsReachTheRatingPrompt) {
    // The prompt's counts are static and would carry over from other tests in the same run.
    game::RatingPrompt::Reset();
    auto* s = Add<game::Sample>();
    s->IncreaseEvent();
    EXPECT_EQ(game::RatingPrompt::events(), 1);
    EXPECT_EQ(game::RatingPrompt::timesShown(), 0);
    // Shows the prompt directly, although the single event counted so far was not enough to bring
    // it up.
    s->ShowRatePopup();
    EXPECT_EQ(game::RatingPrompt::timesShown(), 1);
    ASSERT_EQ(engine::Analytics::SentEvents().size(), 1u);
    EXPECT_EQ(engine::Analytics::SentEvents()[0], "rating_prompt");
}

// Going to the background stops game time, pauses audio, tells the components (the ads mark)
// and writes the store; coming back restores the time scale that was in force.
TEST_F(ServicesTest, BackgroundPausesTimeAndForegroundResumes) {
    std::vector<bool> audio;
    engine::AppLifecycle::SetAudioDevice([&](bool paused) { audio.push_back(paused); });
    // This manager is what writes the "adquit" mark when the pause reaches the components. The
    // long delay plays no part in the checks.
    Make<game::AdsManager>([](game::AdsManager& a) { a.interstitialDelay = 10.f; });
    engine::Time::timeScale = 0.5f;
    Frames(4);
    const float before = engine::Time::time;
    engine::AppLifecycle::Pause(*scene);
    engine::AppLifecycle::Pause(*scene);  // focus lost and background both arrive: counts once
    EXPECT_TRUE(engine::AppLifecycle::paused());
    EXPECT_TRUE(engine::AppLifecycle::audioPaused());
    EXPECT_EQ(engine::Prefs::GetInt("adquit"), 1);
    // Frames still arrive in the background, but each has a delta of zero, so game time does not
    // move.
    Frames(10);
    EXPECT_EQ(engine::Time::time, before);
    EXPECT_EQ(engine::Time::deltaTime, 0.f);
    engine::AppLifecycle::Resume(*scene);
    EXPECT_FALSE(engine::AppLifecycle::paused());
    // The scale in force before the pause comes back, 0.5 and not a plain 1, even though Pause was
    // called twice.
    EXPECT_EQ(engine::Time::timeScale, 0.5f);
    Frame();
    // One frame of 1/64 s at half speed adds 1/128 s.
    EXPECT_FLOAT_EQ(engine::Time::time, before + kDt * 0.5f);
    // One pause and one resume reach the device; the repeated Pause is not passed on.
    EXPECT_EQ(audio, (std::vector<bool>{true, false}));
    // The device callback captures the local vector by reference, so it must be removed before the
    // test returns.
    engine::AppLifecycle::SetAudioDevice(nullptr);
    // The store was on disk before the game could be killed in the background.
    engine::Prefs::Load();
    EXPECT_EQ(engine::Prefs::GetInt("adquit"), 1);
}

}  // namespace
