#pragma once
// The "×2" offer on the ending screen: watching a rewarded video doubles the room's reward
// (BonusManager's double-money flag goes on and the won room's reward is paid once more) and
// suppresses interstitials for a while. The button shows only while an ad can be shown and until it has
// paid once per ending.
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace game {

class DoubleRewardOffer : public engine::Component {
public:
    static constexpr const char* kPlacement = "double_reward";

    engine::Ref<engine::GameObject> button;  // the "×2" button
    engine::SceneEvent onRewardDoubled;      // raised once the video paid, double money on

    // Run-time state.
    bool offered = false;  // an ending is open
    bool used = false;     // its video paid

    void Awake() override;
    void LateUpdate() override;

    // A new ending opened: the offer is made again.
    void Offer();
    // The ending closed: the offer ends and double money goes off again.
    void Withdraw();
    // Bound to the button: plays the rewarded video.
    void Watch();

private:
    void Paid();
    void ShowButton();
};

}  // namespace game
