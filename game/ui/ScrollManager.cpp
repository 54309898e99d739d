/*
 * Pans and zooms a camera rig from pointer, touch and wheel input, and glides it to given points.
 * LateUpdate turns a press into a pan once it has moved far enough, drives the rigid body's
 * velocity while the pan lasts, and eases the camera's size toward zoomTarget, which pinches, the
 * wheel and GoToZoom change. Snap moves the transform itself over several frames and clears the
 * body's velocity so the two do not compete.
 */
#include "game/ui/ScrollManager.h"

#include <algorithm>
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/core/Scene.h"
#include "engine/ui/UI.h"

namespace game {

using engine::Input;
using engine::Vec2;
using engine::Vec3;

void ScrollManager::Awake() {
    // The input step reads the latched input.
    if (scene()) scene()->GetSystem<engine::InputSystem>();
    m_instance = engine::Ref<ScrollManager>(this);
    t = &transform();
    rb = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    animation = engine::Ref<engine::ClipPlayer>(GetComponent<engine::ClipPlayer>());
    // Both start at the camera's own size, so the easing begins from the view as it was set up.
    if (camComponent) zoomTarget = actualZoom = camComponent->orthographicSize;
}

Vec3 ScrollManager::WorldPoint(Vec2 screen) const {
    if (!camComponent) return Vec3{screen.x, screen.y, 0.f};
    return camComponent->ScreenToWorldPoint(Vec3{screen.x, screen.y, 0.f});
}

void ScrollManager::LateUpdate() {
    // A finger that lands on the UI keeps the map still until the pointer is released.
    for (const engine::Touch& touch : Input::touches())
        if (touch.phase == engine::TouchPhase::Began && engine::UI::IsPointerOverUI(touch.fingerId))
            playerControl = false;
    if (Input::GetMouseButtonUp(0)) playerControl = true;

    const Vec2 pointer = Input::mousePosition();
    if (playerControl) {
        if (Input::GetMouseButtonDown(0)) beforeTouchStart = WorldPoint(pointer);
        if (Input::GetMouseButton(0) && !canScroll && checkBeforeStart) {
            if (glm::length(WorldPoint(pointer) - beforeTouchStart) >= minimumDistanceToPan) {
                // Both ends of the drag use y times 3, so the offset starts at zero and vertical
                // movement counts threefold: a move from y 100 to 110 is taken as 300 to 330.
                touchStart = WorldPoint(Vec2{pointer.x, pointer.y * 3.f});
                isScrolling = true;
                canScroll = true;
            }
        }
    }

    const int touches = Input::touchCount();
    if (touches <= 1 && Input::GetMouseButton(0) && canScroll && rb) {
        // touchStart stays fixed, so with a camera that rides on the body the offset, and with it
        // the speed, shrinks as the view catches up with the pointer.
        const Vec3 offset = touchStart - WorldPoint(Vec2{pointer.x, pointer.y * 3.f});
        rb->SetVelocity(offset * smoothSpeed);
    }
    // The body keeps its last velocity: the map glides on.
    if (Input::GetMouseButtonUp(0)) {
        isScrolling = false;
        canScroll = false;
    }
    // A pinch clears this flag; waiting for zero touches keeps the finger left over from a pinch
    // from starting a pan.
    if (touches == 0) checkBeforeStart = true;

    if (touches == 2) {
        isZooming = true;
        canScroll = false;
        checkBeforeStart = false;
        const engine::Touch& a = Input::GetTouch(0);
        const engine::Touch& b = Input::GetTouch(1);
        const float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
        const float now = glm::length(a.position - b.position);
        // Spreading the fingers lowers the size and brings the view closer. zoomMax is the smaller
        // number here, and std::clamp needs it not to exceed zoomMin.
        zoomTarget = std::clamp(zoomTarget - (now - before) * zoomStrenght, zoomMax, zoomMin);
    } else {
        // Outside a pinch the target is held a margin inside the limits: with limits 4 and 10 and
        // a margin of 1, a pinch may reach 10, then the target returns to 9.
        if (zoomTarget >= zoomMin - zoomLimitsSmoothSize)
            zoomTarget = zoomMin - zoomLimitsSmoothSize;
        else if (zoomTarget <= zoomMax + zoomLimitsSmoothSize)
            zoomTarget = zoomMax + zoomLimitsSmoothSize;
        isZooming = false;
    }
    zoomTarget -= Input::GetAxis("Mouse ScrollWheel");

    // The clamp stops a long frame from overshooting the target. A frame of 0.02 s at a rate of 5
    // gives u = 0.1 and s = 0.028, so 2.8 percent of the gap closes.
    const float u = std::clamp(engine::Time::deltaTime * zoomSmoothSpeed, 0.f, 1.f);
    const float s = 3.f * u * u - 2.f * u * u * u;
    actualZoom = actualZoom + (zoomTarget - actualZoom) * s;
    if (camComponent) camComponent->orthographicSize = actualZoom;
}

void ScrollManager::StartLevel() {
    if (camComponent) camComponent->orthographicSize = zoomMin;
}

void ScrollManager::EndLevel() {
    if (animation) animation->Play();
}

// Sets only the target; LateUpdate does the easing and pulls the target inside its limits.
void ScrollManager::GoToZoom(float target, float) {
    zoomTarget = target;
}

void ScrollManager::GoToSnap(Vec3 targetPos, float timeToSnap) {
    if (!gameObject().activeInHierarchy()) return;
    // Two running snaps would both set the position each frame, so the earlier one is stopped
    // first.
    StopCoroutine(snap_);
    snap_ = StartCoroutine(Snap(targetPos, timeToSnap));
}

engine::Routine ScrollManager::Snap(Vec3 targetPos, float timeToSnap) {
    // A glide left from a pan would carry the rig past the target.
    if (rb) rb->SetVelocity(Vec3{0.f});
    const Vec3 start = transform().position();
    float elapsed = 0.f;
    for (;;) {
        elapsed += engine::Time::deltaTime;
        // A time of zero or less jumps straight to the end and avoids the division.
        const float p = timeToSnap > 0.f ? std::min(elapsed / timeToSnap, 1.f) : 1.f;
        const float k = 3.f * p * p - 2.f * p * p * p;
        const Vec3 now = transform().position();
        // Height is read anew at each step and kept, so only x and z follow the target.
        const Vec3 end{targetPos.x, now.y, targetPos.z};
        Vec3 at = start + (end - start) * k;
        at.y = now.y;
        if (p >= 1.f) at = end;
        transform().SetPosition(at);
        if (rb) rb->SetVelocity(Vec3{0.f});
        co_await engine::NextFrame{};
        if (elapsed >= timeToSnap) co_return;
    }
}

LL_REGISTER_TYPE(ScrollManager, "ScrollManager") {
    t.Base<engine::Component>();
    t.Field("camComponent", &ScrollManager::camComponent, "the orthographic camera whose size is the zoom");
    t.Field("zoomSmoothSpeed", &ScrollManager::zoomSmoothSpeed, "zoom smoothing rate").Min(0);
    t.Field("zoomStrenght", &ScrollManager::zoomStrenght, "orthographic size per pixel of pinch spread");
    t.Field("zoomMax", &ScrollManager::zoomMax, "smallest orthographic size (closest view)");
    t.Field("zoomMin", &ScrollManager::zoomMin, "largest orthographic size (widest view)");
    t.Field("zoomLimitsSmoothSize", &ScrollManager::zoomLimitsSmoothSize,
            "spring-back margin inside each limit");
    t.Field("minimumDistanceToPan", &ScrollManager::minimumDistanceToPan, "world units before a pan starts");
    t.Field("smoothSpeed", &ScrollManager::smoothSpeed, "body velocity per world unit of pan offset");
    t.Field("playerControl", &ScrollManager::playerControl, "a pan may start");
    t.State("zoomTarget", &ScrollManager::zoomTarget);
    t.State("actualZoom", &ScrollManager::actualZoom);
    t.State("isScrolling", &ScrollManager::isScrolling);
    t.State("isZooming", &ScrollManager::isZooming);
    t.State("canScroll", &ScrollManager::canScroll);
    t.State("checkBeforeStart", &ScrollManager::checkBeforeStart);
    t.Op("StartLevel", &ScrollManager::StartLevel);
    t.Op("EndLevel", &ScrollManager::EndLevel);
}

}  // namespace game
