/*
 * Holds two bonus flags and applies the double-money one to amounts. Typed and numbered switches
 * both end in Set, but numbers pass through Known first, so none outside the enum is cast to it.
 */
#include "game/services/BonusManager.h"

#include <climits>
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace game {

using BonusType = BonusManager::BonusType;
LL_REGISTER_ENUM(BonusType, "DoubleMoney", "StrengthUP");

void BonusManager::Awake() {
    instance_ = engine::Ref<BonusManager>(this);
}

void BonusManager::Set(BonusType type, bool on) {
    switch (type) {
        case BonusType::DoubleMoney:
            doubleMoneyActive = on;
            break;
        case BonusType::StrengthUP:
            strengthUpActive = on;
            break;
    }
}

// Repeats the enum's values by hand: a new bonus type needs its number here and a case in Set.
bool BonusManager::Known(int bonusType) {
    if (bonusType == 0 || bonusType == 1) return true;
    engine::Log::Warning("BonusManager: unknown bonus type " + std::to_string(bonusType) +
                         " (0 = DoubleMoney, 1 = StrengthUP)");
    return false;
}

void BonusManager::ActivateBonusByNumber(int bonusType) {
    if (Known(bonusType)) ActivateBonus(static_cast<BonusType>(bonusType));
}

void BonusManager::DeactivateBonusByNumber(int bonusType) {
    if (Known(bonusType)) DeactivateBonus(static_cast<BonusType>(bonusType));
}

int BonusManager::Reward(int amount) const {
    if (!doubleMoneyActive) return amount;
    // The range is tested before multiplying because signed overflow is undefined. 1073741823
    // still doubles to 2147483646, while 1073741824 is capped at INT_MAX; negative amounts stop at
    // INT_MIN in the same way.
    if (amount > INT_MAX / 2) return INT_MAX;
    if (amount < INT_MIN / 2) return INT_MIN;
    return amount * 2;
}

LL_REGISTER_TYPE(BonusManager, "BonusManager") {
    t.Base<engine::Component>();
    t.State("doubleMoneyActive", &BonusManager::doubleMoneyActive);
    t.State("strengthUpActive", &BonusManager::strengthUpActive);
    t.Op("ActivateBonus", &BonusManager::ActivateBonusByNumber);
    t.Op("DeactivateBonus", &BonusManager::DeactivateBonusByNumber);
}

}  // namespace game
