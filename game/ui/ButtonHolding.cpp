/*
 * Turns pointer callbacks into scene events and a scale tween on one element. A press sets
 * alreadyDown and tweens away from initialScale; release, exit or a detected scroll goes through
 * Up, which tweens back and clears the flag. That flag pairs each release event with a press, and
 * currentTween is killed before a new tween starts so that two never drive the same scale. Awake
 * must run first, since it records the resting scale.
 */
#include "game/ui/ButtonHolding.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"

namespace game {

LL_REGISTER_ENUM(ScaleWay, "Decrease", "Increase");

void ButtonHolding::Awake() {
    t = engine::Ref<engine::GameObject>(&gameObject());
    image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
    // The resting scale is sampled once. Both tweens aim at values derived from it, not from the
    // current scale, so quick repeated presses cannot make the element creep larger or smaller.
    if (engine::Transform* s = Scaled()) initialScale = s->localScale();
}

engine::Transform* ButtonHolding::Scaled() const {
    if (overrideTarget && target) return &target->transform();
    return t ? &t->transform() : nullptr;
}

void ButtonHolding::SetPointerTarget(bool on) {
    if (image) image->raycastTarget = on;
}

void ButtonHolding::OnPointerDown(engine::PointerEventData&) {
    onDownEvent.Invoke();
    if (onScrollRect) {
        SetPointerTarget(true);
        const engine::Vec2 p = engine::Input::mousePosition();
        startTouchPos = engine::Vec3{p.x, p.y, 0.f};
        StartCoroutine(DragUpdate());
    }
    // A second press before any release still raises onDownEvent, but must not restart the scale
    // tween.
    if (alreadyDown) return;
    engine::Transform* s = Scaled();
    currentTween.Kill();
    if (s && scene()) {
        // From a resting scale of 1, Increase aims at 1.1 and Decrease at about 0.909.
        const engine::Vec3 to =
            scaleWay == ScaleWay::Increase ? initialScale * kPressScale : initialScale / kPressScale;
        currentTween = scene()->tweens().DOScale(*s, to, downAnimDuration).SetEase(downEaseType);
    }
    alreadyDown = true;
}

void ButtonHolding::OnPointerUp(engine::PointerEventData&) {
    UpOrExit();
}
void ButtonHolding::OnPointerExit(engine::PointerEventData&) {
    UpOrExit();
}

// A release and an exit can both follow one press. The first to arrive clears alreadyDown through
// Up, so the other returns here and onUpEvent is raised once.
void ButtonHolding::UpOrExit() {
    if (!alreadyDown) return;
    onUpEvent.Invoke();
    Up();
}

// Lets go without raising onUpEvent, which is why DragUpdate calls it directly for a scroll; the
// pointer-up that follows then finds alreadyDown false and stays silent.
void ButtonHolding::Up() {
    if (blockRaycastingAfterClick) StartCoroutine(BlockRaycastingAfterClick());
    currentTween.Kill();
    if (engine::Transform* s = Scaled(); s && scene())
        currentTween = scene()->tweens().DOScale(*s, initialScale, upAnimDuration).SetEase(upEaseType);
    alreadyDown = false;
}

void ButtonHolding::OnPointerClick(engine::PointerEventData&) {
    onClickEvent.Invoke();
}

// The scale is restored at once rather than tweened, so the element comes back at its resting size
// and ready for a new press.
void ButtonHolding::OnDisable() {
    currentTween.Kill();
    if (engine::Transform* s = Scaled()) s->SetLocalScale(initialScale);
    alreadyDown = false;
}

engine::Routine ButtonHolding::BlockRaycastingAfterClick() {
    SetPointerTarget(false);
    co_await engine::WaitSeconds{blockingDelay};
    SetPointerTarget(true);
}

engine::Routine ButtonHolding::DragUpdate() {
    for (;;) {
        const engine::Vec2 p = engine::Input::mousePosition();
        const engine::Vec2 start{startTouchPos.x, startTouchPos.y};
        // The distance is measured in a straight line from the press and the test is strict: a
        // finger 30 pixels across and 40 up is at exactly 50 and still counts as pressing.
        if (glm::length(p - start) > kScrollPixels) {
            // A scroll, not a press: let go without the release event.
            SetPointerTarget(false);
            Up();
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

LL_REGISTER_TYPE(ButtonHolding, "ButtonHolding") {
    t.Base<engine::Component>();
    t.Field("downAnimDuration", &ButtonHolding::downAnimDuration, "seconds of the press scale tween").Min(0);
    t.Field("scaleWay", &ButtonHolding::scaleWay, "Increase (grow while held) or Decrease (shrink)");
    t.Field("downEaseType", &ButtonHolding::downEaseType, "ease of the press scale tween");
    t.Field("onDownEvent", &ButtonHolding::onDownEvent, "raised on every press");
    t.Field("upAnimDuration", &ButtonHolding::upAnimDuration, "seconds of the release scale tween").Min(0);
    t.Field("upEaseType", &ButtonHolding::upEaseType, "ease of the release scale tween");
    t.Field("onUpEvent", &ButtonHolding::onUpEvent, "raised on release or exit after a press");
    t.Field("onClickEvent", &ButtonHolding::onClickEvent, "raised on click");
    t.Field("overrideTarget", &ButtonHolding::overrideTarget, "scale target instead of this element");
    t.Field("target", &ButtonHolding::target, "element scaled when overrideTarget is set");
    t.Field("onScrollRect", &ButtonHolding::onScrollRect, "sits in a scroll view: a drag lets go");
    t.Field("blockRaycastingAfterClick", &ButtonHolding::blockRaycastingAfterClick,
            "ignore the pointer for blockingDelay after each release");
    t.Field("blockingDelay", &ButtonHolding::blockingDelay, "seconds of that block (game time)").Min(0);
    t.State("initialScale", &ButtonHolding::initialScale);
    t.State("alreadyDown", &ButtonHolding::alreadyDown);
    t.State("startTouchPos", &ButtonHolding::startTouchPos);
}

}  // namespace game
