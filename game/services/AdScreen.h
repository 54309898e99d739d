#pragma once
// The stand-in for the ad network's full-screen ads: a placeholder card over everything for a
// few seconds, blocking the pointer. Every show and its end are logged and sent to analytics;
// a rewarded one runs its payout when the card has been watched to the end.
#include <functional>
#include <string>
#include "engine/core/Component.h"

namespace engine {
class Canvas;
class Text;
}  // namespace engine

namespace game {

class AdScreen : public engine::Component {
public:
    enum class Kind { Interstitial, Rewarded };

    engine::Ref<engine::Canvas> canvas;   // enabled while a card shows
    engine::Ref<engine::Text> title;      // "Interstitial" or "Rewarded video"
    engine::Ref<engine::Text> countdown;  // seconds left

    // Run-time state.
    bool showing = false;
    float secondsLeft = 0.f;

    void Awake() override;
    void Update() override;

    // Puts a card up for `seconds` (game time: it waits while the app is paused). False, with
    // nothing shown, while another card is up.
    bool Show(Kind kind, const std::string& placement, const std::string& unitId, float seconds,
              std::function<void()> onPaid);
    // Ends the card now (as its time running out does).
    void Finish();

    static const char* KindName(Kind k) { return k == Kind::Interstitial ? "interstitial" : "rewarded"; }

private:
    void ShowCountdown();
    Kind kind_ = Kind::Interstitial;
    std::string placement_;
    std::function<void()> onPaid_;
};

}  // namespace game
