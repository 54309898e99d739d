/*
 * Displaces a transform through coroutines that each add a random step per frame. Awake settles
 * which transform that is, then OnEnable stores its rest position, which the end of a timed shake
 * and DisableShaking write back. Running shakes share that transform and rest position, so the
 * first timed one to end recentres it even while others go on stepping.
 */
#include "game/camera/CameraShake.h"

#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace game {

using engine::Vec3;

engine::Transform* CameraShake::Target() const {
    engine::GameObject* g = camTransform.get();
    return g ? &g->transform() : nullptr;
}

void CameraShake::Awake() {
    Instance = engine::Ref<CameraShake>(this);
    if (!camTransform) camTransform = engine::Ref<engine::GameObject>(&gameObject());
}

void CameraShake::OnEnable() {
    if (engine::Transform* t = Target()) originalPos = t->localPosition();
}

void CameraShake::Shake(float duration) {
    StartCoroutine(Shakeit(duration));
}

void CameraShake::ShakeOnce(float duration) {
    // The stamp is set only here, so direct calls to Shake neither block this nor are blocked by
    // it.
    if (lastShakeFrame == engine::Time::frameCount) return;
    lastShakeFrame = engine::Time::frameCount;
    Shake(duration);
}

void CameraShake::EnableShaking() {
    StartCoroutine(Shaking());
}

void CameraShake::DisableShaking() {
    // Stopped coroutines never reach their own return to rest, so the reset must follow here.
    StopAllCoroutines();
    ResetToOriginalPos();
}

void CameraShake::ResetToOriginalPos() {
    if (engine::Transform* t = Target()) t->SetLocalPosition(originalPos);
}

engine::Routine CameraShake::Shakeit(float duration) {
    float d = duration;
    for (;;) {
        // Looked up again each frame, as the object may vanish while the coroutine waits; the time
        // runs down regardless.
        engine::Transform* t = Target();
        if (d > 0.f) {
            if (t)
                t->SetLocalPosition(t->localPosition() +
                                    engine::Random::Cosmetic().InsideUnitSphere() * shakeAmount);
            // A duration of 0.5 with decreaseFactor 2 lasts 0.25 seconds. With factor 0 the shake
            // goes on until it is stopped.
            d -= engine::Time::deltaTime * decreaseFactor;
            co_await engine::NextFrame{};
        } else {
            d = 0.f;
            if (t) t->SetLocalPosition(originalPos);
            co_await engine::NextFrame{};
            co_return;
        }
    }
}

engine::Routine CameraShake::Shaking() {
    for (;;) {
        // Steps build on the current position, so the transform can wander further than 1 from
        // rest.
        if (engine::Transform* t = Target())
            t->SetLocalPosition(t->localPosition() + engine::Random::Cosmetic().InsideUnitSphere());
        co_await engine::NextFrame{};
    }
}

LL_REGISTER_TYPE(CameraShake, "CameraShake") {
    t.Field("camTransform", &CameraShake::camTransform,
            "what is shaken (its local position); empty = this object");
    t.Field("shakeAmount", &CameraShake::shakeAmount, "radius of one timed-shake step, world units").Min(0);
    t.Field("decreaseFactor", &CameraShake::decreaseFactor, "how fast a timed shake runs down, per second")
        .Min(0);
    t.State("originalPos", &CameraShake::originalPos, "rest local position, read when enabled");
    t.Op("Shake", &CameraShake::Shake);
    t.Op("ShakeOnce", &CameraShake::ShakeOnce);
    t.Op("EnableShaking", &CameraShake::EnableShaking);
    t.Op("DisableShaking", &CameraShake::DisableShaking);
    t.Op("ResetToOriginalPos", &CameraShake::ResetToOriginalPos);
}

}  // namespace game
