/*
 * Covers the screen, runs a callback behind the cover and uncovers it. Every StartTransition
 * overload reduces its argument to a callback and passes it to Begin, which shows the overlay and
 * banner and then starts the Transition routine that does the timed part.
 */
#include "game/ui/UITransition.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace game {

LL_REGISTER_TYPE(UITransition, "UITransition") {
    t.Base<engine::Component>();
    t.Field("outOnAwake", &UITransition::outOnAwake,
            "the scene starts covered and the out clip plays on creation");
    t.Field("anim", &UITransition::anim, "clip player of the in and out clips; its object is the overlay");
    t.Field("inAnimClip", &UITransition::inAnimClip, "clip that brings the overlay in");
    t.Field("outAnimClip", &UITransition::outAnimClip, "clip that takes the overlay away");
    t.Field("banner", &UITransition::banner,
            "text on the overlay saying why a room failed; hidden otherwise");
    t.Field("bannerHold", &UITransition::bannerHold, "seconds the covered screen holds a banner").Min(0);
    t.State("triggered", &UITransition::triggered);
    t.Op("Triggered", &UITransition::Triggered);
    // The lambda selects the overload without arguments, since the bare name StartTransition is
    // ambiguous.
    t.OpFn("StartTransition", engine::ArgKind::None,
           [](UITransition& u, const engine::Value&) { u.StartTransition(); });
}

// The overlay has no field of its own: it is derived from anim, so it is null whenever anim is
// unset.
engine::GameObject* UITransition::Overlay() const {
    engine::ClipPlayer* a = anim.get();
    return a ? &a->gameObject() : nullptr;
}

void UITransition::Awake() {
    engine::GameObject* overlay = Overlay();
    if (!overlay) {
        engine::Log::Error("UITransition on " + gameObject().path() + ": no clip player (anim) set");
        return;
    }
    // If both were one object, hiding the overlay would also deactivate the object that carries
    // this component.
    if (overlay == &gameObject())
        engine::Log::Error("UITransition on " + gameObject().path() +
                           ": the overlay must be a child object, not the transition's own object");
    ShowBanner({});
    if (outOnAwake) {
        overlay->SetActive(true);
        anim->Play(outAnimClip);
    } else {
        overlay->SetActive(false);
    }
}

void UITransition::StartTransition() {
    Begin(nullptr);
}

void UITransition::StartTransition(NoParameters optionalFunction) {
    Begin(std::move(optionalFunction));
}

void UITransition::StartTransition(const engine::SceneEvent& optionalEvent) {
    // An event without calls becomes a null callback, which Transition skips while the clips still
    // play.
    if (optionalEvent.empty()) {
        Begin(nullptr);
        return;
    }
    // The event is captured by copy because the callback runs frames later, when the caller's
    // reference may no longer be valid.
    Begin([e = optionalEvent] { e.Invoke(); });
}

void UITransition::StartTransition(NoParameters optionalFunction, const std::string& bannerText) {
    Begin(std::move(optionalFunction), bannerText);
}

// Empty text both clears the banner and deactivates its object; the banner itself is optional.
void UITransition::ShowBanner(const std::string& text) {
    engine::Text* t = banner.get();
    if (!t) return;
    t->SetText(text);
    t->gameObject().SetActive(!text.empty());
}

void UITransition::Begin(NoParameters callback, const std::string& bannerText) {
    if (engine::GameObject* overlay = Overlay()) overlay->SetActive(true);
    ShowBanner(bannerText);
    // Only a flag goes to the routine, not the text: bannerText is a reference that may not
    // outlive this call, and the banner already holds what it shows.
    StartCoroutine(Transition(std::move(callback), !bannerText.empty()));
}

engine::Routine UITransition::Transition(NoParameters callback, bool withBanner) {
    float inLength = 0.f;
    if (engine::ClipPlayer* a = anim.get()) {
        a->Play(inAnimClip);
        inLength = a->GetClipLength(inAnimClip);
    }
    // The clip's length is a minimum: a go-ahead given earlier does not shorten it, and a later
    // one extends the covered time.
    co_await engine::WaitSeconds{inLength};
    while (!triggered) co_await engine::NextFrame{};
    // The hold comes before the callback. With an in clip of 0.5 s, the go-ahead already given and
    // a hold of 1 s, the callback runs after about 1.5 s.
    if (withBanner && bannerHold > 0.f) co_await engine::WaitSeconds{bannerHold};
    // Calling an empty std::function would throw, and Begin(nullptr) produces exactly that.
    if (callback) callback();
    float outLength = 0.f;
    // The clip player is fetched again because it may have gone during the waits or the callback.
    if (engine::ClipPlayer* a = anim.get()) {
        a->Play(outAnimClip);
        outLength = a->GetClipLength(outAnimClip);
    }
    co_await engine::WaitSeconds{outLength};
    if (engine::GameObject* overlay = Overlay()) overlay->SetActive(false);
    // Cleared after the overlay is hidden, so the text stays readable through the out clip.
    if (withBanner) ShowBanner({});
}

}  // namespace game
