#pragma once
// A short popup of money gained: a pooled label showing the amount in cash units ("1.5K"),
// its clip played, and a burst of coins. The pool is made on creation and used round-robin.
//
// In world-space mode each shown popup is moved to this object's position and detached into
// the world (so it stays where the money was won while this object moves on); one second
// later it is hidden, and the coin effect's object too if its coins have all landed. Popups
// are not re-attached; each use moves its popup again. In local mode a popup stays where its
// clip leaves it until its turn comes again.
#include <vector>
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "engine/render/ParticleSystem.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Text.h"

namespace game {

class MoneyFeedBack : public engine::Component {
public:
    engine::TemplateRef cashGain;                // one popup: a clip player on its root, a label below
    engine::Ref<engine::ParticleSystem> coinFX;  // the coin burst
    int poolCount = 1;                           // popups made on creation; at least 1 to show any
    bool worldSpace = false;                     // popups detach into the world; coins simulate there

    // The pool, in creation order; entry i of every list belongs to popup i. A popup's
    // placement is its object's transform.
    std::vector<engine::Ref<engine::GameObject>> cashGainGOs;
    std::vector<engine::Ref<engine::ClipPlayer>> cashGainAnimators;
    std::vector<engine::Ref<engine::Text>> cashGainTexts;
    int cashGainsIndex = 0;  // the popup to use next

    static constexpr float kHideDelay = 1.f;  // seconds a world-space popup shows
    engine::WaitSeconds delay{kHideDelay};    // the one wait every hide routine reuses

    // Builds the pool and sets the coins' simulation space.
    void Awake() override;
    // Detached popups are no longer below this object: they go with it.
    void OnDestroy() override;

    // Shows the next popup with `cash` as CashUnit text without "$", and bursts the coins.
    void ShowFeedback(float cash);

private:
    engine::Routine ResetParent(int index);
};

}  // namespace game
