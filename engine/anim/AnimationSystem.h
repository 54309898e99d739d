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
    // Told by the components when they are enabled or disabled.
    void SetEnabled(ClipPlayer& player, bool enabled);
    void SetEnabled(Animator& animator, bool enabled);
    void OnAnimate(Scene& scene) override;
    void OnComponentDestroyed(Component& c) override;

private:
    // One per registered component, in the order they registered. `enabled` is false only
    // after an OnDisable that no OnEnable has followed, so the stage skips a pooled robber's
    // cage without touching it; `c` is cleared before the component is freed.
    struct Slot {
        Component* c = nullptr;
        bool enabled = false;
    };
    struct List {
        std::vector<Slot> slots;
        bool freed = false;  // some slot was cleared: compacted after the stage
    };
    static void Add(List& l, Component& c, size_t& slot);
    static void SetEnabled(List& l, const Component& c, size_t slot, bool enabled);
    static void Remove(List& l, const Component& c, size_t& slot);
    template <class T>
    static void Compact(List& l);

    List players_;
    List animators_;
};

}  // namespace engine
