/*
 * Runs the offer of a doubled reward through two flags: offered, set by Offer and cleared by
 * Withdraw, and used, set when the video pays. Watch starts the video and hands over Paid as its
 * callback, which switches on the bonus, pays the reward again and tells the listeners. The
 * button's visibility is worked out afresh from the flags and the state of the ads after each of
 * these steps and in every LateUpdate.
 */
#include "game/services/DoubleRewardOffer.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/levels/LevelManager.h"
#include "game/money/LevelReward.h"
#include "game/services/AdScreen.h"
#include "game/services/AdsManager.h"
#include "game/services/BonusManager.h"

namespace game {

void DoubleRewardOffer::Awake() {
    ShowButton();
}
void DoubleRewardOffer::LateUpdate() {
    ShowButton();
}

void DoubleRewardOffer::ShowButton() {
    if (!button) return;
    AdsManager* ads = AdsManager::I();
    // While the ad screen is up the button is hidden, even though the offer still stands.
    const bool adUp = ads && ads->adScreen && ads->adScreen->showing;
    const bool show = offered && !used && ads && ads->AdsAvailable() && !adUp;
    // SetActive is called only on a change, since this runs every frame.
    if (button->activeSelf() != show) button->SetActive(show);
}

void DoubleRewardOffer::Offer() {
    offered = true;
    used = false;
    ShowButton();
}

void DoubleRewardOffer::Withdraw() {
    // Double money goes off whether or not the video was watched. The used flag is left alone; the
    // next Offer clears it.
    offered = false;
    if (BonusManager* b = BonusManager::I()) b->DeactivateBonus(BonusManager::BonusType::DoubleMoney);
    ShowButton();
}

void DoubleRewardOffer::Watch() {
    AdsManager* ads = AdsManager::I();
    if (!offered || used || !ads) return;
    // Only the callback marks the offer as used, so a video that doesn't pay leaves it open for
    // another try.
    ads->ShowRewardVideo(
        [self = engine::Ref<DoubleRewardOffer>(this)] {
            if (self) self->Paid();
        },
        kPlacement);
    ShowButton();
}

void DoubleRewardOffer::Paid() {
    used = true;
    if (BonusManager* b = BonusManager::I()) b->ActivateBonus(BonusManager::BonusType::DoubleMoney);
    if (AdsManager* ads = AdsManager::I()) ads->RemoveInterstitialRV();
    // The room's reward was paid at the win; the bonus adds it once more.
    LevelManager* levels = scene() ? scene()->FindObjectOfType<LevelManager>() : nullptr;
    // Without a scene, a level manager or a reward in the last level, the second payment is
    // skipped; the bonus flag, the event and the hiding of the button still follow.
    if (LevelReward* reward = levels ? LevelReward::InLevel(levels->lastLevelData) : nullptr)
        reward->PayBonus(1);
    engine::Log::Info("ads: the room's reward is doubled");
    onRewardDoubled.Invoke();
    ShowButton();
}

LL_REGISTER_TYPE(DoubleRewardOffer, "DoubleRewardOffer") {
    t.Base<engine::Component>();
    t.Field("button", &DoubleRewardOffer::button, "the \"×2\" button");
    t.Field("onRewardDoubled", &DoubleRewardOffer::onRewardDoubled,
            "raised once the video paid out and double money is on (the reward is paid from here)");
    t.State("offered", &DoubleRewardOffer::offered);
    t.State("used", &DoubleRewardOffer::used);
    t.Op("Offer", &DoubleRewardOffer::Offer);
    t.Op("Withdraw", &DoubleRewardOffer::Withdraw);
    t.Op("Watch", &DoubleRewardOffer::Watch);
}

}  // namespace game
