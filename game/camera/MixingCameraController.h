#pragma once
// Switches between the views of a camera mixer by tweening their weights: the chosen view's
// toward 1, every other's toward 0, each view driven by at most one tween (a new switch kills
// the running ones where they stand). Index 0 stands for the game's own view,
// `gameCameraIndex`. A switch of time 0 sets the weights at once, in the same frame.
#include <vector>
#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "game/databank/Singleton.h"

namespace engine {
class CameraMixer;
}

namespace game {

class MixingCameraController : public Singleton<MixingCameraController> {
public:
    // ---- Authored ----
    engine::Ref<engine::CameraMixer> cmMixCam;      // the mixer whose views are blended
    engine::Ease easeType = engine::Ease::OutQuad;  // default ease of the weight tweens
    float changeDuration = 1.f;                     // default switch time, seconds
    int gameCameraIndex = 0;                        // the view index 0 stands for
    int awakeCamIndex = 0;                          // the view shown at creation

    // ---- Run time ----
    std::vector<engine::Tween> currentTweens;  // by view index
    int currentIndex = -1;                     // the view last chosen

    void SetCamera(int index);
    void SetCamera(int index, float time);
    void SetCamera(int index, float time, engine::Ease ease);
    void SetChangeDuration(float time);

    void Awake() override;
};

}  // namespace game
