// Ads: the interstitial countdown and levelMin, the suppression after a rewarded video, the
// stored mark, the stand-in screen and the "×2" offer.
#include "ServicesFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/services/AdScreen.h"
#include "game/services/AdsManager.h"
#include "game/services/BonusManager.h"
#include "game/services/DoubleRewardOffer.h"

namespace {

using game::AdScreen;
using game::AdsManager;

class AdsTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // The event is static and outlives the scene. Callbacks here capture a test's locals by
        // reference, so they must be gone before another test can raise it.
        AdsManager::OnUserEarnedReward.Clear();
        settings.standInAds = true;
        // Half a second is 32 frames of 1/64 s, which is where frame counts such as 31, 32 and 8 +
        // 24 in the tests below come from.
        settings.standInAdSeconds = 0.5f;
    }
    void TearDown() override {
        AdsManager::OnUserEarnedReward.Clear();
        ServicesFixture::TearDown();
    }
    // The stand-in screen: a canvas with a title and a countdown.
    AdScreen* Screen() {
        engine::GameObject& go = scene->CreateGameObject("AdScreen");
        // The object stays inactive while it is put together, so AdScreen wakes only once its
        // canvas, title and countdown are set.
        go.SetActive(false);
        auto* canvas = go.AddComponent<engine::Canvas>();
        auto* title = scene->CreateGameObject("Title", &go).AddComponent<engine::Text>();
        auto* count = scene->CreateGameObject("Count", &go).AddComponent<engine::Text>();
        auto* s = go.AddComponent<AdScreen>();
        s->canvas = engine::Ref<engine::Canvas>(canvas);
        s->title = engine::Ref<engine::Text>(title);
        s->countdown = engine::Ref<engine::Text>(count);
        go.SetActive(true);
        return s;
    }
    // The screen is built first so that its reference is in place before the manager wakes. The
    // manager gets plain pointers to the fixture's settings and bank, which stay valid because the
    // scene is torn down before those members.
    AdsManager* Ads(float delay, int levelMin, bool withScreen = true) {
        AdScreen* screen = withScreen ? Screen() : nullptr;
        return Make<AdsManager>([&](AdsManager& a) {
            a.interstitialDelay = delay;
            a.levelMin = levelMin;
            a.settings = &settings;
            a.levelsBank = &bank;
            a.adScreen = engine::Ref<AdScreen>(screen);
            a.interstitialAndroidId = "inter-android";
            a.bannerAndroidId = "banner-android";
            a.rewardAndroidId = "reward-android";
            a.interstitialIOSId = "inter-ios";
        });
    }
    // Counts the recorded log lines that begin with the given text; rfind with position 0 tests
    // the prefix only. The count covers the whole test unless the record is cleared, as the table
    // of win cases does for each row.
    static int ShownCount(const std::string& kind) {
        int n = 0;
        for (auto& l : engine::Log::Recorded())
            n += l.rfind("info: ads: stand-in " + kind + " shown", 0) == 0;
        return n;
    }
};

TEST_F(AdsTest, FieldsStartAtTheirDefaultsAndTheAndroidIdsBecomeActive) {
    // This object never joins a scene, so no Awake runs and the initial values can be read,
    // placeholder ids included.
    const AdsManager fresh;
    EXPECT_EQ(fresh.interstitialAdUnitId, "YOUR_INTERSTITIAL_AD_UNIT_ID");
    EXPECT_EQ(fresh.rewardedAdUnitId, "YOUR_REWARDED_AD_UNIT_ID");
    EXPECT_EQ(fresh.bannerAdUnitId, "YOUR_BANNER_AD_UNIT_ID");
    EXPECT_EQ(fresh.intersAttempt, 0);
    EXPECT_EQ(fresh.rewardAttempty, 0);
    EXPECT_EQ(fresh.noAdRVTimeLeft, 0.f);
    EXPECT_FALSE(fresh.canShowInterstitial);
    EXPECT_FALSE(fresh.IntertitialRemoved);
    EXPECT_TRUE(fresh.firstInterstital);

    AdsManager* a = Ads(1.f, 0);
    EXPECT_EQ(AdsManager::I(), a);
    // No frame has run yet, so the ids are chosen as the component wakes. The iOS id is set as
    // well, and must not be the one picked.
    EXPECT_EQ(a->interstitialAdUnitId, "inter-android");
    EXPECT_EQ(a->bannerAdUnitId, "banner-android");
    EXPECT_EQ(a->rewardedAdUnitId, "reward-android");
}

// The countdown is set on the first frame and counts scaled time down to zero.
TEST_F(AdsTest, TheInterstitialCountdownOpensAfterTheDelay) {
    AdsManager* a = Ads(0.25f, 0);
    Frame();  // Start sets the delay, Update takes this frame off
    EXPECT_FLOAT_EQ(a->timeLeft, 0.25f - kDt);
    EXPECT_FALSE(a->canShowInterstitial);
    Frames(14);  // 15 frames of 1/64 s: 0.234 s
    EXPECT_FALSE(a->canShowInterstitial);
    Frame();  // 16 frames: exactly 0.25 s
    EXPECT_TRUE(a->canShowInterstitial);
    // 0.25 and 1/64 are exact in binary, so sixteen steps land on zero exactly and a plain
    // equality is enough.
    EXPECT_EQ(a->timeLeft, 0.f);
    Frames(10);
    EXPECT_EQ(a->timeLeft, 0.f) << "the countdown never goes below zero";
}

// Each refused row breaks one condition and keeps the others met, so a failure points at a single
// rule. For example, level 1 is under a minimum of 2, and the tutorial's -1 is under a minimum of
// 0.
TEST_F(AdsTest, AfterAWinAnInterstitialShowsOnlyWhenAllowed) {
    const struct {
        const char* what;
        int levelWon;
        int levelMin;
        int framesBefore;  // frames of 1/64 s before the win (delay 0.25 s = 16 frames)
        bool suppressed;
        bool standIn;
        bool shown;
    } cases[] = {
        {"allowed", 3, 2, 16, false, true, true},
        {"at levelMin", 2, 2, 16, false, true, true},
        {"below levelMin", 1, 2, 16, false, true, false},
        {"tutorial below levelMin", -1, 0, 16, false, true, false},
        {"countdown still running", 3, 2, 15, false, true, false},
        {"suppressed by a rewarded video", 3, 2, 16, true, true, false},
        {"stand-in switched off", 3, 2, 16, false, false, false},
    };
    for (const auto& c : cases) {
        // ShownCount reads the whole record, so without this a card shown in an earlier row would
        // be counted again.
        engine::Log::ClearRecorded();
        settings.standInAds = c.standIn;
        bank.SetCurrentLevelID(c.levelWon);
        AdsManager* a = Ads(0.25f, c.levelMin);
        Frames(c.framesBefore);
        // Suppression starts after the countdown has run out and no frame follows, so it alone can
        // be the cause of the refusal.
        if (c.suppressed) a->RemoveInterstitialRV();
        EXPECT_EQ(a->ShowInterstitialAfterWin(), c.shown) << c.what;
        EXPECT_EQ(ShownCount("interstitial"), c.shown ? 1 : 0) << c.what;
        // The canvas must agree with the return value: on when an ad is shown, and still off when
        // it is refused.
        EXPECT_EQ(a->adScreen && a->adScreen->canvas->enabled(), c.shown) << c.what;
        // Removes this row's manager and screen, so the next row starts with a new countdown and
        // no card left up.
        scene->Clear();
    }
}

// The delay is a minimum time between interstitials: each one shown starts it again, so a
// second win right after the first shows none.
TEST_F(AdsTest, EachInterstitialShownRestartsTheCountdown) {
    AdsManager* a = Ads(0.25f, 0);
    Frames(16);
    ASSERT_TRUE(a->ShowInterstitialAfterWin());
    EXPECT_FALSE(a->firstInterstital);
    // The countdown is full again as soon as the call returns, without waiting for a frame.
    EXPECT_FLOAT_EQ(a->timeLeft, 0.25f);
    EXPECT_FALSE(a->canShowInterstitial);
    // Closes the card by hand instead of waiting out its 32 frames, so the refusal that follows
    // comes from the countdown and not from a card still on screen.
    a->adScreen->Finish();
    Frame();
    EXPECT_FALSE(a->ShowInterstitialAfterWin()) << "a win just after an interstitial shows none";
    // With the single frame above this makes 16 frames, or 0.25 s, so the countdown has just run
    // out again.
    Frames(15);
    EXPECT_TRUE(a->canShowInterstitial);
    EXPECT_TRUE(a->ShowInterstitialAfterWin());
    EXPECT_EQ(ShownCount("interstitial"), 2);
}

TEST_F(AdsTest, SuppressionBlocksInterstitialsForFourDelaysThenRunsOut) {
    AdsManager* a = Ads(0.25f, 0);
    Frames(16);
    // The countdown is already at zero here, which leaves suppression as the only thing that can
    // block the win below.
    a->RemoveInterstitialRV();
    EXPECT_TRUE(a->IntertitialRemoved);
    // Four delays of 0.25 s make 1 s, or 64 frames: after 63 the block still holds, and the next
    // one lifts it.
    EXPECT_FLOAT_EQ(a->noAdRVTimeLeft, 1.f);
    Frames(63);  // 63/64 s
    EXPECT_TRUE(a->IntertitialRemoved);
    EXPECT_FALSE(a->ShowInterstitialAfterWin());
    Frame();  // 1 s
    EXPECT_FALSE(a->IntertitialRemoved);
    EXPECT_EQ(a->noAdRVTimeLeft, 0.f);
    // The interstitial is ready in the same frame that suppression ends, so the countdown is not
    // started again by it.
    EXPECT_TRUE(a->ShowInterstitialAfterWin());
}

TEST_F(AdsTest, TheMarkIsStoredOnPauseResumeAndQuit) {
    const struct {
        const char* what;
        void (*send)(engine::Scene&);
    } cases[] = {
        {"pause", [](engine::Scene& s) { s.SendApplicationPause(true); }},
        {"resume", [](engine::Scene& s) { s.SendApplicationPause(false); }},
        {"quit", [](engine::Scene& s) { s.SendApplicationQuit(); }},
    };
    for (const auto& c : cases) {
        engine::Prefs::DeleteAll();
        Ads(1.f, 0);
        Frame();
        // An ordinary frame must not write the mark; otherwise the checks after the event would
        // prove nothing.
        EXPECT_FALSE(engine::Prefs::HasKey(AdsManager::kQuitMarkKey)) << c.what;
        c.send(*scene);
        EXPECT_EQ(engine::Prefs::GetInt(AdsManager::kQuitMarkKey, 0), 1) << c.what;
        engine::Prefs::Load();  // it is on disk, not only in memory
        EXPECT_EQ(engine::Prefs::GetInt(AdsManager::kQuitMarkKey, 0), 1) << c.what;
        scene->Clear();
    }
}

TEST_F(AdsTest, TheNoAdsOfferIsHiddenEveryFrame) {
    engine::GameObject& offer = scene->CreateGameObject("NoAdsRV");
    AdsManager* a = Ads(1.f, 0);
    a->noAdsRVButton = engine::Ref<engine::GameObject>(&offer);
    Frame();
    EXPECT_FALSE(offer.activeSelf());
    // Something else switching the offer back on is undone by the next frame, so hiding it once at
    // the start would not be enough.
    offer.SetActive(true);
    Frame();
    EXPECT_FALSE(offer.activeSelf());
}

TEST_F(AdsTest, ARewardedVideoPaysThroughOnUserEarnedRewardWhenWatchedToTheEnd) {
    AdsManager* a = Ads(1.f, 0);
    std::vector<std::string> order;
    // Add returns a token, which is the only handle used to remove this callback later. The second
    // callback is added without keeping one and stays registered.
    const int token = AdsManager::OnUserEarnedReward.Add([&] { order.push_back("event"); });
    AdsManager::OnUserEarnedReward.Add([&] { order.push_back("second"); });
    a->ShowRewardVideo([&] { order.push_back("methods"); }, "test");
    EXPECT_TRUE(a->adScreen->showing);
    EXPECT_EQ(a->adScreen->title->text, "Rewarded video");
    // The remaining half second is rounded up in the text, so the card reads 1 s and not 0 s.
    EXPECT_EQ(a->adScreen->countdown->text, "Closes in 1 s");
    Frames(31);  // 0.484 s of the card's 0.5 s
    EXPECT_TRUE(order.empty());
    Frame();
    // The event's callbacks run in the order they were added, and the callback passed to
    // ShowRewardVideo runs after them.
    EXPECT_EQ(order, (std::vector<std::string>{"event", "second", "methods"}));
    EXPECT_FALSE(a->adScreen->canvas->enabled());
    // A removed callback no longer runs.
    AdsManager::OnUserEarnedReward.Remove(token);
    order.clear();
    // A null callback is accepted: the video still plays to its end and still raises the event.
    a->ShowRewardVideo(nullptr, "test");
    Frames(32);
    EXPECT_EQ(order, (std::vector<std::string>{"second"}));
    // Shown and closed reach analytics.
    std::vector<std::string> events;
    for (auto& line : AnalyticsLines())
        events.push_back(line.at("event").get<std::string>() + ":" + line.value("kind", ""));
    EXPECT_EQ(events, (std::vector<std::string>{"ad_shown:rewarded", "ad_closed:rewarded",
                                                "ad_shown:rewarded", "ad_closed:rewarded"}));
}

TEST_F(AdsTest, WithoutTheStandInNothingShowsAndNothingIsPaid) {
    settings.standInAds = false;
    // A delay of zero keeps the countdown from being the reason that nothing shows.
    AdsManager* a = Ads(0.f, 0);
    int paid = 0;
    AdsManager::OnUserEarnedReward.Add([&] { ++paid; });
    a->ShowRewardVideo([&] { ++paid; }, "test");
    a->ShowInterstitiel();
    Frames(100);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(a->adScreen->canvas->enabled());
    EXPECT_TRUE(AnalyticsLines().empty());
}

TEST_F(AdsTest, ASecondAdWhileOneIsUpIsRefused) {
    AdsManager* a = Ads(0.f, 0);
    a->ShowInterstitiel();
    int paid = 0;
    a->ShowRewardVideo([&] { ++paid; }, "test");
    // 64 frames is twice the length of a card, so this also shows that the refused video is not
    // queued to play after the interstitial.
    Frames(64);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(ShownCount("interstitial"), 1);
    EXPECT_EQ(ShownCount("rewarded"), 0);
}

// The ad card waits while the app is in the background: time stops.
TEST_F(AdsTest, AnAdCardWaitsWhileTheAppIsPaused) {
    AdsManager* a = Ads(0.f, 0);
    a->ShowInterstitiel();
    // Eight of the card's 32 frames pass before the pause; the 24 after the resume finish it
    // exactly.
    Frames(8);
    const float left = a->adScreen->secondsLeft;
    engine::AppLifecycle::Pause(*scene);
    // The scene is still stepped while paused, so the card must wait because game time stands
    // still and not because frames stop.
    Frames(100);
    EXPECT_EQ(a->adScreen->secondsLeft, left);
    EXPECT_TRUE(a->adScreen->showing);
    engine::AppLifecycle::Resume(*scene);
    Frames(24);
    EXPECT_FALSE(a->adScreen->showing);
}

TEST_F(AdsTest, TheDoubleRewardOfferDoublesTheRewardAndSuppressesInterstitials) {
    auto* bonus = Add<game::BonusManager>("Bonus");
    AdsManager* a = Ads(0.25f, 0);
    engine::GameObject& button = scene->CreateGameObject("x2");
    auto* offer = Make<game::DoubleRewardOffer>(
        [&](game::DoubleRewardOffer& o) { o.button = engine::Ref<engine::GameObject>(&button); });
    EXPECT_FALSE(button.activeSelf()) << "no ending open: no offer";
    // Uses up the 0.25 s countdown, so the refusal after the video can only come from the
    // suppression it brings.
    Frames(16);
    offer->Offer();
    EXPECT_TRUE(button.activeSelf());
    offer->Watch();
    Frame();
    EXPECT_FALSE(button.activeSelf()) << "hidden while the video plays";
    EXPECT_FALSE(bonus->doubleMoneyActive);
    // With the frame above this is 33 frames, one more than the card needs to finish and pay.
    Frames(32);
    EXPECT_TRUE(bonus->doubleMoneyActive);
    EXPECT_EQ(bonus->Reward(150), 300);
    EXPECT_TRUE(a->IntertitialRemoved);
    EXPECT_FALSE(a->ShowInterstitialAfterWin());
    EXPECT_FALSE(button.activeSelf()) << "one payout per ending";
    // A second watch in the same ending must do nothing. The 40 frames after it would be enough
    // for a whole card, yet the count of rewarded videos stays at one.
    offer->Watch();
    Frames(40);
    EXPECT_EQ(ShownCount("rewarded"), 1);
    // Leaving the ending ends the bonus; the next ending offers again.
    offer->Withdraw();
    EXPECT_FALSE(bonus->doubleMoneyActive);
    EXPECT_EQ(bonus->Reward(150), 150);
    offer->Offer();
    EXPECT_TRUE(button.activeSelf());
}

TEST_F(AdsTest, TheDoubleRewardButtonStaysHiddenWithoutAnAdToShow) {
    settings.standInAds = false;
    Ads(0.f, 0);
    engine::GameObject& button = scene->CreateGameObject("x2");
    auto* offer = Make<game::DoubleRewardOffer>(
        [&](game::DoubleRewardOffer& o) { o.button = engine::Ref<engine::GameObject>(&button); });
    // An ending is open here, so the button stays hidden only because no ad could be played.
    offer->Offer();
    Frame();
    EXPECT_FALSE(button.activeSelf());
}

TEST_F(AdsTest, RewardCallbacksMayRemoveThemselvesWhileTheEventRuns) {
    AdsManager::RewardEvent e;
    int a = 0, b = 0;
    // Declared before the lambda, which captures it by reference. The token is assigned when Add
    // returns, which is before the first Raise reads it.
    int tokenA = 0;
    tokenA = e.Add([&] {
        ++a;
        e.Remove(tokenA);
    });
    e.Add([&] { ++b; });
    e.Raise();
    // The first Raise runs both callbacks although one removes itself on the way; the second finds
    // only the other. That gives 1 and 2 calls, with one callback left.
    e.Raise();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(e.size(), 1u);
}

}  // namespace
