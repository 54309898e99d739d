#include "game/services/AdsManager.h"

#include <algorithm>
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Prefs.h"
#include "game/databank/GameSettingVariable.h"
#include "game/levels/LevelsBank.h"
#include "game/services/AdScreen.h"

namespace game {

// Tokens count up from 1 and aren't reused after Remove or Clear, so an old token can't take out a
// newer callback.
int AdsRewardEvent::Add(std::function<void()> callback) {
    const int token = nextToken_++;
    callbacks_.emplace_back(token, std::move(callback));
    return token;
}

// An unknown or already removed token matches nothing and is harmless.
void AdsRewardEvent::Remove(int token) {
    std::erase_if(callbacks_, [token](const auto& c) { return c.first == token; });
}

void AdsRewardEvent::Raise() {
    const auto now = callbacks_;  // callbacks may add or remove others
    for (const auto& [token, cb] : now)
        if (cb) cb();
}

// The instance is set here rather than in Start, so that I() already works in the Start of other
// components that woke with this one.
void AdsManager::Awake() {
    instance_ = engine::Ref<AdsManager>(this);
    // This build is the Android one: its ids become the active ones.
    interstitialAdUnitId = interstitialAndroidId;
    bannerAdUnitId = bannerAndroidId;
    rewardedAdUnitId = rewardAndroidId;
}

void AdsManager::Start() {
    // The first interstitial waits a full delay too; with a delay of 0 the first countdown step
    // allows it.
    timeLeft = interstitialDelay;
    StartCoroutine(Banner());
}

engine::Routine AdsManager::Banner() {
    co_await engine::WaitSeconds{0.5f};
    SetupBanner();
}

void AdsManager::SetupBanner() {
    engine::Log::Debug("ads: banner " + bannerAdUnitId + " (no ad network)");
}

void AdsManager::Update() {
    CountdownStep(engine::Time::deltaTime);
}

// Both flags are rebuilt from their timers on each call, so setting a flag alone lasts only until
// the next step; change the timer to make it hold. Timers stop at 0 instead of running negative.
void AdsManager::CountdownStep(float dt) {
    timeLeft -= dt;
    noAdRVTimeLeft -= dt;
    if (timeLeft <= 0.f) {
        timeLeft = 0.f;
        canShowInterstitial = true;
    } else {
        canShowInterstitial = false;
    }
    if (noAdRVTimeLeft <= 0.f) {
        noAdRVTimeLeft = 0.f;
        IntertitialRemoved = false;
    } else {
        IntertitialRemoved = true;
    }
    if (noAdsRVButton) noAdsRVButton->SetActive(false);
}

void AdsManager::OnDestroy() {
    // Clears the instance only if it is still this one, so destroying an older manager doesn't
    // unhook a newer one.
    if (instance_.get() == this) instance_ = {};
}

void AdsManager::MarkPausedOrQuit() {
    engine::Prefs::SetInt(kQuitMarkKey, 1);
}
void AdsManager::OnApplicationPause(bool) {
    MarkPausedOrQuit();
}
void AdsManager::OnApplicationQuit() {
    MarkPausedOrQuit();
}

// Needs all three: a settings asset, its switch turned on, and a live screen. The show methods
// rely on this check before they dereference `settings` and `adScreen`.
bool AdsManager::AdsAvailable() const {
    return settings && settings->standInAds && adScreen;
}

void AdsManager::ShowInterstitiel() {
    if (!AdsAvailable()) {
        engine::Log::Debug("ads: interstitial " + interstitialAdUnitId + " not shown (no ad network)");
        return;
    }
    // When the screen refuses because another ad is up, the method returns here and the countdown
    // keeps its value.
    if (!adScreen->Show(AdScreen::Kind::Interstitial, "interstitial", interstitialAdUnitId,
                        settings->standInAdSeconds, nullptr))
        return;
    // The delay is a minimum time between interstitials, so it starts again with each one.
    firstInterstital = false;
    timeLeft = interstitialDelay;
    // Updates the flag now instead of at the next step: a delay of 30 blocks further interstitials
    // at once, while a delay of 0 leaves them allowed.
    canShowInterstitial = timeLeft <= 0.f;
}

void AdsManager::ShowRewardVideo(RewardCallback methods, const std::string& placement) {
    if (!AdsAvailable()) {
        engine::Log::Debug("ads: rewarded video for \"" + placement + "\" not shown (no ad network)");
        return;
    }
    // If the screen refuses, the callback is dropped with the request and nothing is paid. The
    // lambda captures only `methods`, since OnUserEarnedReward is static, so the payout doesn't
    // depend on this manager still existing.
    adScreen->Show(AdScreen::Kind::Rewarded, placement, rewardedAdUnitId, settings->standInAdSeconds,
                   [methods = std::move(methods)] {
                       // Listeners shared by all rewarded videos run before the callback of this
                       // one request.
                       OnUserEarnedReward.Raise();
                       if (methods) methods();
                   });
}

bool AdsManager::ShowInterstitialAfterWin() {
    // Without a catalogue the level counts as 0, so any levelMin above 0 then blocks the
    // interstitial.
    const int level = levelsBank ? levelsBank->CurrentLevelID() : 0;
    if (!canShowInterstitial || IntertitialRemoved || level < levelMin || !AdsAvailable()) return false;
    ShowInterstitiel();
    return true;
}

// Sets timer and flag together, so suppression starts before the next countdown step. A delay of
// 30 gives 120 seconds; calling again restarts that period instead of adding to it.
void AdsManager::RemoveInterstitialRV() {
    IntertitialRemoved = true;
    noAdRVTimeLeft = interstitialDelay * 4.f;
}

LL_REGISTER_TYPE(AdsManager, "AdsManager") {
    t.Base<engine::Component>();
    t.Field("data", &AdsManager::data, "the money value (not read)");
    t.Field("interstitialAndroidId", &AdsManager::interstitialAndroidId, "interstitial unit id on Android");
    t.Field("bannerAndroidId", &AdsManager::bannerAndroidId, "banner unit id on Android");
    t.Field("rewardAndroidId", &AdsManager::rewardAndroidId, "rewarded unit id on Android");
    t.Field("interstitialIOSId", &AdsManager::interstitialIOSId,
            "interstitial unit id on iOS (not read here)");
    t.Field("bannerIOSId", &AdsManager::bannerIOSId, "banner unit id on iOS (not read here)");
    t.Field("rewardIOSId", &AdsManager::rewardIOSId, "rewarded unit id on iOS (not read here)");
    t.Field("colorBannerBG", &AdsManager::colorBannerBG, "banner background colour");
    t.Field("interstitialDelay", &AdsManager::interstitialDelay, "minimum seconds between interstitials")
        .Min(0);
    t.Field("levelMin", &AdsManager::levelMin, "first saved level index from which interstitials show");
    t.Field("noAdsRVButton", &AdsManager::noAdsRVButton,
            "the offer that suppresses interstitials (kept hidden)");
    t.Field("settings", &AdsManager::settings,
            "the game settings (standInAds switches the stand-in screen on)");
    t.Field("adScreen", &AdsManager::adScreen, "the stand-in ad screen");
    t.Field("levelsBank", &AdsManager::levelsBank, "the level catalogue (the level won, for levelMin)");
    t.State("interstitialAdUnitId", &AdsManager::interstitialAdUnitId);
    t.State("rewardedAdUnitId", &AdsManager::rewardedAdUnitId);
    t.State("bannerAdUnitId", &AdsManager::bannerAdUnitId);
    t.State("intersAttempt", &AdsManager::intersAttempt);
    t.State("rewardAttempty", &AdsManager::rewardAttempty);
    t.State("timeLeft", &AdsManager::timeLeft, "interstitial countdown, seconds");
    t.State("noAdRVTimeLeft", &AdsManager::noAdRVTimeLeft, "suppression countdown, seconds");
    t.State("canShowInterstitial", &AdsManager::canShowInterstitial);
    t.State("IntertitialRemoved", &AdsManager::IntertitialRemoved);
    t.State("firstInterstital", &AdsManager::firstInterstital);
    t.Op("ShowInterstitiel", &AdsManager::ShowInterstitiel);
    t.Op("InterstitialAfterWin", &AdsManager::InterstitialAfterWin);
}

}  // namespace game
