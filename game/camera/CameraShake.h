#pragma once
// Jolts a transform's local position: a timed shake (random steps of radius `shakeAmount`
// that add up from frame to frame, while the remaining time runs down at `decreaseFactor` per
// second, then back to the rest position) or an endless tremble of radius 1 until
// DisableShaking. Shakes started together add their steps.
//
// The rest position is read each time the component is enabled, so the shaken transform must
// be one nothing else moves (in the game: a transform of its own between the follow rig and
// the views).
//
// The steps come from the cosmetic random stream, so a shake never changes the game's random
// draws (replays and solution scripts stay exact).
#include <cstdint>
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class CameraShake : public engine::Component {
public:
    // The shake component created last.
    static inline engine::Ref<CameraShake> Instance;

    // ---- Authored ----
    engine::Ref<engine::GameObject> camTransform;  // what is shaken; missing = this object
    float shakeAmount = 0.7f;                      // radius of one timed-shake step, world units
    float decreaseFactor = 1.f;                    // how fast a timed shake's time runs down, per second

    // ---- Run time ----
    engine::Vec3 originalPos{0.f};  // rest local position, read when enabled
    int64_t lastShakeFrame = -1;    // frame of the last ShakeOnce that started a shake

    void Shake(float duration);
    // Shake, unless ShakeOnce already started one this frame: many robbers lost at once shake
    // the camera once.
    void ShakeOnce(float duration);
    void EnableShaking();
    void DisableShaking();
    void ResetToOriginalPos();

    void Awake() override;
    void OnEnable() override;

private:
    engine::Routine Shakeit(float duration);
    engine::Routine Shaking();
    engine::Transform* Target() const;
};

}  // namespace game
