#pragma once
// The press feel of a pressable element: while held it eases a little larger (or smaller), and
// back on release or when the finger leaves it. Raises a scene event on press, release and
// click. Inside a scroll view it lets go once the finger has moved far enough to be a scroll;
// it can also refuse presses for a while after each release.
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"

namespace game {

enum class ScaleWay { Decrease = 0, Increase = 1 };

class ButtonHolding : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerExitHandler,
                      public engine::IPointerClickHandler {
public:
    static constexpr float kPressScale = 1.1f;    // the press multiplies (or divides) the scale by this
    static constexpr float kScrollPixels = 50.f;  // a finger moved farther than this is scrolling

    float downAnimDuration = 0.1f;  // seconds of the press scale tween
    ScaleWay scaleWay = ScaleWay::Increase;
    engine::Ease downEaseType = engine::Ease::OutQuad;
    engine::SceneEvent onDownEvent;
    float upAnimDuration = 0.1f;  // seconds of the release scale tween
    engine::Ease upEaseType = engine::Ease::OutQuad;
    engine::SceneEvent onUpEvent;
    engine::SceneEvent onClickEvent;
    bool overrideTarget = false;  // scale `target` instead of this element
    engine::Ref<engine::GameObject> target;
    bool onScrollRect = false;               // inside a scroll view: watch for drags
    bool blockRaycastingAfterClick = false;  // ignore the pointer for blockingDelay after a release
    float blockingDelay = 1.f;               // seconds (game time)

    // Run-time state.
    engine::Ref<engine::GameObject> t;  // this element
    engine::Vec3 initialScale{1.f};
    engine::Ref<engine::Image> image;
    bool alreadyDown = false;
    engine::Vec3 startTouchPos{0.f};  // screen pixels at the last press
    engine::Tween currentTween;

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;

private:
    engine::Transform* Scaled() const;
    void UpOrExit();
    void Up();
    void SetPointerTarget(bool on);
    engine::Routine BlockRaycastingAfterClick();
    engine::Routine DragUpdate();
};

}  // namespace game
