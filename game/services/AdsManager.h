#pragma once
// The one way the game shows ads: interstitials, rewarded videos and a banner. It keeps the ad
// unit ids, the minimum time between interstitials (restarted by every interstitial shown) and
// the period after a rewarded video during which interstitials are suppressed, and marks in
// the settings store that the app was paused or quit.
//
// There is no ad network in this build. With `standInAds` set in the settings asset, a show
// goes to our stand-in screen (a placeholder card for a few seconds, logged and sent to
// analytics; a rewarded one pays out through OnUserEarnedReward). Otherwise shows do nothing.
#include <functional>
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/core/SceneEvent.h"

namespace game {

class AdScreen;
class GameSettingVariable;
class LevelsBank;

// Callbacks run when a rewarded video pays out. Add returns a token for Remove; a
// callback added or removed while the event runs takes effect from the next payout.
class AdsRewardEvent {
public:
    int Add(std::function<void()> callback);
    void Remove(int token);
    void Raise();
    size_t size() const { return callbacks_.size(); }
    void Clear() { callbacks_.clear(); }

private:
    std::vector<std::pair<int, std::function<void()>>> callbacks_;
    int nextToken_ = 1;
};

class AdsManager : public engine::Component {
public:
    using RewardCallback = std::function<void()>;
    using RewardEvent = AdsRewardEvent;

    static constexpr const char* kQuitMarkKey = "adquit";

    static AdsManager* I() { return instance_.get(); }
    static inline RewardEvent OnUserEarnedReward;

    engine::DataAsset* data = nullptr;  // the money value; not read
    std::string interstitialAdUnitId = "YOUR_INTERSTITIAL_AD_UNIT_ID";
    int intersAttempt = 0;  // not read
    std::string rewardedAdUnitId = "YOUR_REWARDED_AD_UNIT_ID";
    int rewardAttempty = 0;  // not read
    std::string bannerAdUnitId = "YOUR_BANNER_AD_UNIT_ID";
    std::string interstitialAndroidId, bannerAndroidId, rewardAndroidId;
    std::string interstitialIOSId, bannerIOSId, rewardIOSId;  // not read on this platform
    engine::Color colorBannerBG{0.f, 0.f, 0.f, 1.f};
    float interstitialDelay = 0.f;                  // seconds between interstitials
    int levelMin = 0;                               // first saved level index from which interstitials show
    engine::Ref<engine::GameObject> noAdsRVButton;  // hidden every frame: the offer is never made
    float timeLeft = 0.f;                           // interstitial countdown, seconds
    float noAdRVTimeLeft = 0.f;                     // suppression countdown, seconds
    bool canShowInterstitial = false;
    bool IntertitialRemoved = false;
    bool firstInterstital = true;  // not read

    // Ours: where the stand-in is switched on, the screen it shows, the level index for
    // levelMin.
    GameSettingVariable* settings = nullptr;
    engine::Ref<AdScreen> adScreen;
    LevelsBank* levelsBank = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // One frame of both countdowns.
    void CountdownStep(float dt);

    // Shows an interstitial now (the stand-in, when on) and restarts the countdown.
    void ShowInterstitiel();
    // Shows a rewarded video for `placement`; when it pays out, OnUserEarnedReward runs, then
    // `methods`. Nothing happens (and nothing is paid) without an ad to show.
    void ShowRewardVideo(RewardCallback methods, const std::string& placement);
    // After a won level: an interstitial when the countdown has run out, none are suppressed
    // and the level won is at least levelMin. True when one was shown.
    bool ShowInterstitialAfterWin();
    void InterstitialAfterWin() { ShowInterstitialAfterWin(); }
    // True when a show would put something on screen.
    bool AdsAvailable() const;

    // Suppresses interstitials for four interstitial delays (after a rewarded video paid).
    void RemoveInterstitialRV();

private:
    engine::Routine Banner();
    void SetupBanner();
    void MarkPausedOrQuit();
    static inline engine::Ref<AdsManager> instance_;
};

}  // namespace game
