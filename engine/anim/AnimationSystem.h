#pragma once
// The animation stage of the frame (after tweens, before LateUpdate): clip players advance and
// fire their clip events, then animators pose their characters. Components register
// themselves when they wake; players and animators made during the stage start next frame.
#include <vector>
#include "engine/core/Scene.h"

namespace engine {

class ClipPlayer;
class Animator;

class AnimationSystem : public SceneSystem {
public:
    explicit AnimationSystem(Scene&) {}
    void Add(ClipPlayer& player);
    void Add(Animator& animator);
    void OnAnimate(Scene& scene) override;

private:
    std::vector<Ref<ClipPlayer>> players_;
    std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
