/*
 * Runs a screen's canvas and clips. Open acts at once, while Close starts the Closing routine,
 * which keeps the canvas enabled until the clip has had its time.
 */
#include "game/ui/UIBehaviourBase.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace game {

LL_REGISTER_TYPE(UIBehaviourBase, "UIBehaviourBase") {
    t.Base<UIBehaviour>();
    t.Field("anim", &UIBehaviourBase::anim, "clip player of the open and close clips");
    t.Field("canvas", &UIBehaviourBase::canvas, "the screen's canvas; enabled while the screen shows");
    t.Field("openClip", &UIBehaviourBase::openClip, "clip played by Open");
    t.Field("closeClip", &UIBehaviourBase::closeClip,
            "clip played by Close; the canvas hides after its length");
}

void UIBehaviourBase::Awake() {
    // A missing reference is logged here and tolerated afterwards: Open and Closing test both
    // again before use.
    if (engine::Canvas* c = canvas.get())
        c->SetEnabled(false);
    else
        engine::Log::Error(typeName() + " on " + gameObject().path() + ": no canvas set");
    if (!anim) engine::Log::Error(typeName() + " on " + gameObject().path() + ": no clip player set");
}

void UIBehaviourBase::Open() {
    open_ = true;
    if (engine::Canvas* c = canvas.get()) c->SetEnabled(true);
    if (engine::ClipPlayer* a = anim.get()) a->Play(openClip);
}

void UIBehaviourBase::Close() {
    // IsOpen turns false right away, although the canvas stays visible while the close clip plays.
    open_ = false;
    StartCoroutine(Closing());
}

engine::Routine UIBehaviourBase::Closing() {
    float remaining = 0.f;
    if (engine::ClipPlayer* a = anim.get()) {
        a->Play(closeClip);
        remaining = a->GetClipLength(closeClip);
    }
    // With a clip of 0.25 s and frames of 0.1 s, remaining goes 0.15, 0.05, -0.05, so the canvas
    // hides after three frames.
    while (remaining > 0.f) {
        remaining -= engine::Time::deltaTime;
        co_await engine::NextFrame{};
    }
    if (engine::Canvas* c = canvas.get()) c->SetEnabled(false);
}

}  // namespace game
