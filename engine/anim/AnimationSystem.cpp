/*
 * Keeps clip players and animators in two lists of slots and runs them once per animation stage.
 * Each component stores its slot index, so enabling and removal need no search. Removal during the
 * stage merely empties a slot, and the gaps are closed after both loops, so indices hold while
 * they run.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Time.h"

namespace engine {

void AnimationSystem::Add(List& l, Component& c, size_t& slot) {
    slot = l.slots.size();
    l.slots.push_back({&c, c.isActiveAndEnabled()});
}

void AnimationSystem::SetEnabled(List& l, const Component& c, size_t slot, bool enabled) {
    // The pointer comparison ignores an index that does not belong to this component, including
    // SIZE_MAX left by Remove.
    if (slot < l.slots.size() && l.slots[slot].c == &c) l.slots[slot].enabled = enabled;
}

void AnimationSystem::Remove(List& l, const Component& c, size_t& slot) {
    if (slot < l.slots.size() && l.slots[slot].c == &c) {
        l.slots[slot] = Slot{};
        l.freed = true;
    }
    slot = SIZE_MAX;
}

template <class T>
void AnimationSystem::Compact(List& l) {
    if (!l.freed) return;
    l.freed = false;
    size_t w = 0;
    for (const Slot& s : l.slots)
        if (s.c) {
            // Moved components must learn their new index: with slots P, empty, Q, Q moves from 2
            // to 1. Order is kept, and w never passes the slot being read.
            static_cast<T*>(s.c)->animSlot_ = w;
            l.slots[w++] = s;
        }
    l.slots.resize(w);
}

void AnimationSystem::Add(ClipPlayer& player) {
    Add(players_, player, player.animSlot_);
}
void AnimationSystem::Add(Animator& animator) {
    Add(animators_, animator, animator.animSlot_);
}
void AnimationSystem::SetEnabled(ClipPlayer& player, bool enabled) {
    SetEnabled(players_, player, player.animSlot_, enabled);
}
void AnimationSystem::SetEnabled(Animator& animator, bool enabled) {
    SetEnabled(animators_, animator, animator.animSlot_, enabled);
}

void AnimationSystem::OnComponentDestroyed(Component& c) {
    if (auto* p = dynamic_cast<ClipPlayer*>(&c))
        Remove(players_, *p, p->animSlot_);
    else if (auto* a = dynamic_cast<Animator*>(&c))
        Remove(animators_, *a, a->animSlot_);
}

void AnimationSystem::OnAnimate(Scene&) {
    // Clip players first: their events may set animator parameters this same frame. Indexed,
    // since an event may register more (they wait for the next frame).
    const size_t players = players_.slots.size();
    for (size_t i = 0; i < players; ++i) {
        const Slot& s = players_.slots[i];
        if (!s.enabled || !s.c) continue;
        auto* p = static_cast<ClipPlayer*>(s.c);
        // Checked again because the slot's flag is a quick filter and may still be true for an
        // inactive component.
        if (p->isActiveAndEnabled())
            p->Advance(p->useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
    }
    const size_t animators = animators_.slots.size();
    for (size_t i = 0; i < animators; ++i) {
        const Slot& s = animators_.slots[i];
        if (!s.enabled || !s.c) continue;
        auto* a = static_cast<Animator*>(s.c);
        if (a->isActiveAndEnabled()) a->Evaluate(Time::deltaTime);
    }
    Compact<ClipPlayer>(players_);
    Compact<Animator>(animators_);
}

}  // namespace engine
