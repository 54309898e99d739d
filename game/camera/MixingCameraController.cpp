/*
 * Turns a requested view index into a goal weight for each view of the mixer, then tweens to the
 * goals or writes them directly. The shorter SetCamera overloads fill in the stored duration and
 * ease and end in the three-argument one. currentTweens runs parallel to the mixer's views, which
 * is how a switch finds the tweens of the one before.
 */
#include "game/camera/MixingCameraController.h"

#include "engine/core/Registry.h"
#include "engine/render/CameraMixer.h"

namespace game {

void MixingCameraController::Awake() {
    m_instance = engine::Ref<MixingCameraController>(this);
    SetCamera(awakeCamIndex, 0.f);
}

void MixingCameraController::SetCamera(int index) {
    SetCamera(index, changeDuration, easeType);
}

void MixingCameraController::SetCamera(int index, float time) {
    SetCamera(index, time, easeType);
}

void MixingCameraController::SetCamera(int index, float time, engine::Ease ease) {
    // A switch requested while disabled is dropped, not kept for later, and currentIndex stays
    // unchanged.
    if (!isActiveAndEnabled()) return;
    engine::CameraMixer* mixer = cmMixCam.get();
    if (!mixer) return;
    // With gameCameraIndex 2, asking for 0 chooses view 2, and view 0 itself can no longer be
    // asked for.
    const int chosen = index == 0 ? gameCameraIndex : index;
    currentIndex = chosen;
    const int n = mixer->ChildCount();
    for (int i = 0; i < n; ++i) {
        // Without the kill, the old and new tweens would both write this view's weight.
        if (i < static_cast<int>(currentTweens.size())) currentTweens[static_cast<size_t>(i)].Kill();
        const float goal = i == chosen ? 1.f : 0.f;
        engine::Tween tween;
        if (time > 0.f) {
            // The callbacks outlive this call, so they hold a Ref: once the mixer is gone, reads
            // give 0 and writes are skipped.
            engine::Ref<engine::CameraMixer> ref(mixer);
            tween = scene()
                        ->tweens()
                        .FloatTo(
                            mixer, [ref, i] { return ref ? ref->GetWeight(i) : 0.f; },
                            [ref, i](float w) {
                                if (ref) ref->SetWeight(i, w);
                            },
                            goal, time)
                        .SetEase(ease);
        } else {
            // Tweens first move on the next frame; an instant switch shows in this one.
            mixer->SetWeight(i, goal);
        }
        // An instant switch stores an empty tween too, so that positions in the list keep matching
        // view indices.
        if (i < static_cast<int>(currentTweens.size()))
            currentTweens[static_cast<size_t>(i)] = tween;
        else
            currentTweens.push_back(tween);
    }
}

void MixingCameraController::SetChangeDuration(float time) {
    // Read when a switch begins, so tweens already running keep their time.
    changeDuration = time;
}

LL_REGISTER_TYPE(MixingCameraController, "MixingCameraController") {
    t.Field("cmMixCam", &MixingCameraController::cmMixCam, "the camera mixer whose views are blended");
    t.Field("easeType", &MixingCameraController::easeType, "default ease of the weight tweens");
    t.Field("changeDuration", &MixingCameraController::changeDuration, "default switch time, seconds").Min(0);
    t.Field("gameCameraIndex", &MixingCameraController::gameCameraIndex, "the view index 0 stands for")
        .Min(0);
    t.Field("awakeCamIndex", &MixingCameraController::awakeCamIndex, "the view shown at creation").Min(0);
    t.State("currentIndex", &MixingCameraController::currentIndex, "the view last chosen");
    // The cast picks the one-argument overload, which uses the stored duration and ease.
    t.Op("SetCamera", static_cast<void (MixingCameraController::*)(int)>(&MixingCameraController::SetCamera));
    t.OpFn("SetCameraNow", engine::ArgKind::Int, [](MixingCameraController& c, const engine::Value& v) {
        c.SetCamera(engine::ValueAs<int>(v), 0.f);
    });
    t.Op("SetChangeDuration", &MixingCameraController::SetChangeDuration);
}

}  // namespace game
