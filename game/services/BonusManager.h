#pragma once
// The bonus flags. Double money is switched on by a paid-out rewarded video on the ending
// screen; whatever pays the room's reward reads it (through the scene event the ad screen
// raises, since the money layer sits below this one).
#include "engine/core/Component.h"

namespace game {

class BonusManager : public engine::Component {
public:
    enum class BonusType { DoubleMoney = 0, StrengthUP = 1 };

    static BonusManager* I() { return instance_.get(); }

    bool doubleMoneyActive = false;
    bool strengthUpActive = false;

    void Awake() override;
    void ActivateBonus(BonusType bonusType) { Set(bonusType, true); }
    void DeactivateBonus(BonusType bonusType) { Set(bonusType, false); }
    // The same for scene events and buttons, which pass the type as its number; other
    // numbers are logged and ignored.
    void ActivateBonusByNumber(int bonusType);
    void DeactivateBonusByNumber(int bonusType);

    // `amount`, doubled while double money is active.
    int Reward(int amount) const;

private:
    void Set(BonusType type, bool on);
    static bool Known(int bonusType);
    static inline engine::Ref<BonusManager> instance_;
};

}  // namespace game
