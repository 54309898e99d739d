#pragma once
// Pays the reward of the room being won: the level's authored reward (LevelData::reward, or
// its default for the room number) times `rewardMultiplier`, added to the bank once per level
// and shown by the popup. A bonus after the win (a doubled reward) adds more of the same base
// through PayBonus.
#include "engine/core/Component.h"

namespace game {

class BankData;
class LevelData;
class LevelsBank;
class MoneyFeedBack;

class LevelReward : public engine::Component {
public:
    BankData* bank = nullptr;             // where the money goes
    LevelsBank* levelsBank = nullptr;     // the level being played and its room number
    engine::Ref<MoneyFeedBack> feedback;  // the popup showing the amount; none: no popup
    int rewardMultiplier = 1;             // the base reward is paid this many times, >= 0
    int paidBase = 0;                     // the base reward of the last payment
    int paid = 0;                         // what the last PayReward added
    bool rewarded = false;                // PayReward ran for this level

    // The current level's base reward (before the multiplier).
    int BaseReward() const;
    // Adds BaseReward() x rewardMultiplier to the bank and shows it; once per level.
    void PayReward();
    // Adds `times` more of the paid base reward and shows it (PayBonus(1) doubles a x1 win).
    void PayBonus(int times);
    void SetRewardMultiplier(int multiplier);

    // The reward of the live copy of `level` (LevelManager::lastLevelData after a win, whose
    // index has already moved on): what a bonus on the ending screen adds to. Null when the
    // level is not loaded or has none.
    static LevelReward* InLevel(const LevelData* level);

    // base x times held at the 32-bit limit (negative times count as 0).
    static int Scaled(int base, int times);
};

}  // namespace game
