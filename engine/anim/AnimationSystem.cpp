#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Time.h"

namespace engine {

void AnimationSystem::Add(ClipPlayer& player) {
    players_.emplace_back(&player);
}
void AnimationSystem::Add(Animator& animator) {
    animators_.emplace_back(&animator);
}

void AnimationSystem::OnAnimate(Scene&) {
    // Clip players first: their events may set animator parameters this same frame.
    const size_t players = players_.size();
    for (size_t i = 0; i < players; ++i) {
        ClipPlayer* p = players_[i].get();
        if (p && p->isActiveAndEnabled())
            p->Advance(p->useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
    }
    const size_t animators = animators_.size();
    for (size_t i = 0; i < animators; ++i) {
        Animator* a = animators_[i].get();
        if (a && a->isActiveAndEnabled()) a->Evaluate(Time::deltaTime);
    }
    std::erase_if(players_, [](const Ref<ClipPlayer>& r) { return !r; });
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

}  // namespace engine
