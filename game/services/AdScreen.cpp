/*
 * Runs one placeholder ad at a time from Show to Finish. Show stores the request and enables the
 * canvas, Update counts the time down, and Finish hides the card and runs the payout of a rewarded
 * one. The `showing` flag guards both ends: it refuses a second card and makes a repeated Finish
 * do nothing.
 */
#include "game/services/AdScreen.h"

#include <cmath>
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/platform/Analytics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace game {

// Hides the card whatever state the scene saved it in.
void AdScreen::Awake() {
    if (canvas) canvas->SetEnabled(false);
}

bool AdScreen::Show(Kind kind, const std::string& placement, const std::string& unitId, float seconds,
                    std::function<void()> onPaid) {
    if (showing) {
        engine::Log::Warning(std::string("ads: ") + KindName(kind) + " for \"" + placement +
                             "\" refused: another ad is on screen");
        return false;
    }
    showing = true;
    kind_ = kind;
    placement_ = placement;
    onPaid_ = std::move(onPaid);
    secondsLeft = seconds;
    if (canvas) canvas->SetEnabled(true);
    if (title) title->SetText(kind == Kind::Interstitial ? "Interstitial" : "Rewarded video");
    // Writes the text at once, so the card doesn't show an old number until the next Update.
    ShowCountdown();
    engine::Log::Info(std::string("ads: stand-in ") + KindName(kind) + " shown for \"" + placement +
                      "\" (unit " + unitId + ")");
    engine::Analytics::Event("ad_shown",
                             {{"kind", KindName(kind)}, {"placement", placement}, {"unit", unitId}});
    return true;
}

void AdScreen::Update() {
    if (!showing) return;
    secondsLeft -= engine::Time::deltaTime;
    if (secondsLeft <= 0.f)
        Finish();
    else
        ShowCountdown();
}

// Rounds up, so 2.1 seconds left reads "3 s" and the text stays at 1 until the time has run out.
void AdScreen::ShowCountdown() {
    if (countdown)
        countdown->SetText("Closes in " +
                           std::to_string(static_cast<int>(std::ceil(std::max(0.f, secondsLeft)))) + " s");
}

void AdScreen::Finish() {
    if (!showing) return;
    // Cleared before the payout runs, so a Show called from inside it isn't refused.
    showing = false;
    secondsLeft = 0.f;
    if (canvas) canvas->SetEnabled(false);
    // An interstitial never pays, even if Show was given a callback for it.
    const bool paid = kind_ == Kind::Rewarded;
    engine::Log::Info(std::string("ads: stand-in ") + KindName(kind_) + " for \"" + placement_ + "\" closed" +
                      (paid ? ", reward earned" : ""));
    engine::Analytics::Event("ad_closed",
                             {{"kind", KindName(kind_)}, {"placement", placement_}, {"rewarded", paid}});
    // Taken out first: the payout may show another ad.
    auto onPaid = std::move(onPaid_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    onPaid_ = nullptr;
    // Stays last: a Show inside the callback sets the fields for a new card, and later writes here
    // would disturb them.
    if (paid && onPaid) onPaid();
}

LL_REGISTER_TYPE(AdScreen, "AdScreen") {
    t.Base<engine::Component>();
    t.Field("canvas", &AdScreen::canvas, "the card's canvas, enabled while a card shows");
    t.Field("title", &AdScreen::title, "shows which kind of ad stands here");
    t.Field("countdown", &AdScreen::countdown, "shows the seconds left");
    t.State("showing", &AdScreen::showing);
    t.State("secondsLeft", &AdScreen::secondsLeft);
}

}  // namespace game
