#pragma once
// The full-screen transition. Each StartTransition shows the overlay (the clip player's
// object) and runs one routine: play the in clip and wait its length; wait, frame by frame,
// for the go-ahead (`Triggered`, set by the scene, typically by an event of the in clip); run
// the callback while the screen is covered; play the out clip, wait its length and hide the
// overlay again. Overlapping transitions are not guarded against: each runs its own routine.
//
// A transition may carry a banner (a failed room says what happened): its text shows on the
// overlay for the whole transition, and the covered screen holds `bannerHold` seconds longer
// so that it can be read.
#include <functional>
#include <string>
#include "engine/anim/ClipPlayer.h"
#include "engine/core/SceneEvent.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Text.h"
#include "game/databank/Singleton.h"

namespace game {

class UITransition : public Singleton<UITransition> {
public:
    using NoParameters = std::function<void()>;

    bool outOnAwake = false;               // start covered: the out clip plays on creation
    engine::Ref<engine::ClipPlayer> anim;  // its object is the overlay
    std::string inAnimClip;
    std::string outAnimClip;
    bool triggered = false;            // the go-ahead; once set it stays set
    engine::Ref<engine::Text> banner;  // on the overlay; hidden unless a transition carries one
    float bannerHold = 1.f;            // seconds the covered screen holds a banner, >= 0

    // The write-only go-ahead property.
    void Triggered(bool value) { triggered = value; }

    void StartTransition();
    // The callback always runs (once the screen is covered); pass a real one.
    void StartTransition(NoParameters optionalFunction);
    // The event is raised (once the screen is covered) only if it has calls.
    void StartTransition(const engine::SceneEvent& optionalEvent);
    // With a banner (empty: none).
    void StartTransition(NoParameters optionalFunction, const std::string& bannerText);

    void Awake() override;

private:
    void Begin(NoParameters callback, const std::string& bannerText = {});
    engine::Routine Transition(NoParameters callback, bool withBanner);
    void ShowBanner(const std::string& text);
    engine::GameObject* Overlay() const;
};

}  // namespace game
