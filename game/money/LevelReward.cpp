/*
 * Turns a won room into money. PayReward works out the level's base reward, multiplies it, adds it
 * to the bank and shows it, then keeps the base in paidBase so that PayBonus can add more of it
 * later. The rewarded flag links the two: it stops a second payment and lets bonuses through.
 */
#include "game/money/LevelReward.h"

#include <algorithm>
#include <climits>
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelRoot.h"
#include "game/levels/LevelsBank.h"
#include "game/money/BankData.h"
#include "game/money/MoneyFeedBack.h"

namespace game {

int LevelReward::Scaled(int base, int times) {
    // The product is formed in 64 bits and cut afterwards: 2000000000 x 2 gives 4000000000, which
    // comes back as 2147483647.
    const long long v = static_cast<long long>(std::max(base, 0)) * std::max(times, 0);
    return static_cast<int>(std::min<long long>(v, INT_MAX));
}

int LevelReward::BaseReward() const {
    if (!levelsBank) return 0;
    const int id = levelsBank->CurrentLevelID();
    // Level id 0 is room 1; the test keeps the increment from overflowing at INT_MAX.
    const int room = id < INT_MAX ? id + 1 : id;
    const LevelData* level = levelsBank->GetCurrentLevelData();
    return level ? level->RewardForRoom(room) : LevelData::DefaultReward(room);
}

void LevelReward::PayReward() {
    if (rewarded) return;  // a room pays once
    if (!bank || !levelsBank) {
        engine::Log::Error("LevelReward on \"" + gameObject().path() +
                           "\" needs bank and levelsBank; the win pays nothing");
        return;
    }
    // Set only after the reference check, so a call that failed there leaves the reward still
    // payable.
    rewarded = true;
    paidBase = BaseReward();
    paid = Scaled(paidBase, rewardMultiplier);
    bank->AddMoney(paid);
    if (MoneyFeedBack* popup = feedback.get()) popup->ShowFeedback(static_cast<float>(paid));
}

// Works from paidBase, not from paid: with a base of 50 and a multiplier of 2 the win adds 100,
// and PayBonus(1) then adds 50. The field paid keeps the 100.
void LevelReward::PayBonus(int times) {
    if (!rewarded || !bank) return;  // nothing was won yet
    const int extra = Scaled(paidBase, times);
    if (extra == 0) return;
    bank->AddMoney(extra);
    if (MoneyFeedBack* popup = feedback.get()) popup->ShowFeedback(static_cast<float>(extra));
}

LevelReward* LevelReward::InLevel(const LevelData* level) {
    if (!level || !level->levelInstance) return nullptr;
    return level->levelInstance->gameObject().GetComponentInChildren<LevelReward>(true);
}

void LevelReward::SetRewardMultiplier(int multiplier) {
    // Matters only until PayReward has run; later bonuses ignore the multiplier.
    rewardMultiplier = std::max(multiplier, 0);
}

LL_REGISTER_TYPE(LevelReward, "LevelReward") {
    t.Base<engine::Component>();
    t.Field("bank", &LevelReward::bank, "the money asset the reward is added to");
    t.Field("levelsBank", &LevelReward::levelsBank, "the catalogue: the level won and its room number");
    t.Field("feedback", &LevelReward::feedback, "the popup that shows the amount");
    t.Field("rewardMultiplier", &LevelReward::rewardMultiplier, "the base reward is paid this many times")
        .Min(0);
    t.State("paidBase", &LevelReward::paidBase, "base reward of the last payment");
    t.State("paid", &LevelReward::paid, "what the win added");
    t.State("rewarded", &LevelReward::rewarded, "the win has paid");
    t.Op("PayReward", &LevelReward::PayReward);
    t.Op("PayBonus", &LevelReward::PayBonus);
    t.Op("SetRewardMultiplier", &LevelReward::SetRewardMultiplier);
}

}  // namespace game
