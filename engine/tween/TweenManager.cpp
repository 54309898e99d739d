/*
 * Keeps a list of running tweens and moves each one forward once per Tick, handing eased progress
 * to a stored function that writes the value. A Tween handle holds only the manager and an id, so
 * its setters look the data up again and do nothing once the tween is dead. The typed builders go
 * through Create, which stores a begin function to read the start value and an apply function to
 * write the current one. Ending a tween just marks it killed; the entry stays in the list until
 * Tick sweeps it, so callbacks may kill or create tweens while the list is being walked.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace engine {

// ---- Tween handle ----
detail::TweenData* Tween::data() const {
    // Searches by id at each use instead of caching a pointer, since the sweep in Tick frees the
    // data. The manager itself is held by raw pointer and must outlive its handles.
    return manager_ ? manager_->Find(id_) : nullptr;
}
Tween& Tween::SetEase(Ease e) {
    if (auto* d = data()) d->ease = e;
    return *this;
}
Tween& Tween::SetDelay(float s) {
    // Tick subtracts the delay from the elapsed time at each step, so changing it on a running
    // tween shifts its progress.
    if (auto* d = data()) d->delay = s;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* d = data()) {
        // Zero loops would end the tween before its first step, so it counts as one. A negative
        // count never reaches the end test in Tick.
        d->loops = loops == 0 ? 1 : loops;
        d->loopType = type;
    }
    return *this;
}
Tween& Tween::SetSpeedBased(bool s) {
    // Read only once, when the tween begins; setting it later has no effect.
    if (auto* d = data()) d->speedBased = s;
    return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
    if (auto* d = data()) d->unscaled = unscaled;
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> f) {
    if (auto* d = data()) d->onUpdate = std::move(f);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> f) {
    // Runs on natural completion and on Kill(true), but not on a plain Kill or when the target or
    // linked owner is gone.
    if (auto* d = data()) d->onComplete = std::move(f);
    return *this;
}
Tween& Tween::OnStart(std::function<void()> f) {
    if (auto* d = data()) d->onStart = std::move(f);
    return *this;
}
Tween& Tween::SetLink(const Object* owner) {
    // Keeps the owner's shared life record rather than its address, so Tick and Complete can tell
    // that the owner is gone. Passing null removes the link.
    if (auto* d = data()) d->link = owner ? owner->life() : nullptr;
    return *this;
}
void Tween::Kill(bool complete) {
    if (auto* d = data()) {
        if (complete)
            manager_->Complete(*d);
        else
            d->killed = true;
    }
}
bool Tween::IsActive() const {
    return data() != nullptr;
}
// For a speed-based tween this is still the speed until the tween begins, when Tick replaces it
// with the real duration. An inactive handle gives 0.
float Tween::Duration() const {
    auto* d = data();
    return d ? d->duration : 0.f;
}

// ---- Manager ----
detail::TweenData* TweenManager::Find(uint64_t id) {
    // Killed entries are skipped although still listed, so a handle turns inactive at once. Ids
    // start at 1, so the 0 of a default handle matches nothing.
    for (auto& t : tweens_)
        if (t->id == id && !t->killed) return t.get();
    return nullptr;
}

Tween TweenManager::Create(const Object* target, float duration, std::function<float()> begin,
                           std::function<void(float, int)> apply) {
    // Allocated on the heap so that references to the data held by Tick and the apply functions
    // survive growth of the vector.
    auto d = std::make_unique<detail::TweenData>();
    d->id = nextId_++;
    if (target) {
        d->target = target->life();
        d->targetRaw = target;
    }
    d->duration = duration;
    d->begin = std::move(begin);
    d->apply = std::move(apply);
    d->createdFrame = Time::frameCount;
    const uint64_t id = d->id;
    tweens_.push_back(std::move(d));
    return Tween{this, id};
}

namespace {
// Value of loop `loop` at eased progress p for a value running a -> b.
template <class T>
T LoopValue(const T& a, const T& b, float p, int loop, LoopType type) {
    // With a = 0, b = 10 and p = 0.25, loop 1 gives 2.5 for Restart, 7.5 for Yoyo and 12.5 for
    // Incremental. Yoyo swaps the ends on odd loops instead of reversing p, so the way back is
    // eased from its own start.
    switch (type) {
        case LoopType::Restart:
            return a + (b - a) * p;
        case LoopType::Yoyo:
            return (loop % 2 == 0) ? a + (b - a) * p : b + (a - b) * p;
        case LoopType::Incremental:
            return a + (b - a) * (static_cast<float>(loop) + p);
    }
    return b;
}
}  // namespace

Tween TweenManager::FloatTo(const Object* target, std::function<float()> get, std::function<void(float)> set,
                            float to, float duration) {
    // Shared because begin writes the start value and apply, a separate function object, reads it.
    auto from = std::make_shared<float>(0.f);
    Tween t = Create(
        target, duration,
        [get, from, to] {
            *from = get();
            return std::fabs(to - *from);
        },
        nullptr);
    // The data outlives every call of apply (the manager owns both); completion calls apply
    // after the tween is marked dead, so it must not be looked up by id.
    detail::TweenData* self = Find(t.id());
    self->apply = [self, set, from, to](float p, int loop) {
        set(LoopValue(*from, to, p, loop, self->loopType));
    };
    return t;
}

Tween TweenManager::FloatFromTo(const Object* target, float from, float to, float duration,
                                std::function<void(float)> set) {
    return FloatTo(
        target, [from] { return from; }, std::move(set), to, duration);
}

Tween TweenManager::VectorTo(const Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set,
                             Vec3 to, float duration) {
    auto from = std::make_shared<Vec3>(0.f);
    Tween t = Create(
        target, duration,
        [get, from, to] {
            *from = get();
            return glm::length(to - *from);
        },
        nullptr);
    // Apply is attached after Create because it needs the entry's address: it reads loopType at
    // each call, so a SetLoops chained on the returned handle still counts.
    detail::TweenData* self = Find(t.id());
    self->apply = [self, set, from, to](float p, int loop) {
        set(LoopValue(*from, to, p, loop, self->loopType));
    };
    return t;
}

Tween TweenManager::ColorTo(const Object* target, std::function<Color()> get, std::function<void(Color)> set,
                            Color to, float duration) {
    // Blended and measured as a four-component vector, so a speed is in units of that distance.
    auto from = std::make_shared<Vec4>(0.f);
    Tween t = Create(
        target, duration,
        [get, from, to] {
            *from = get().vec();
            return glm::length(to.vec() - *from);
        },
        nullptr);
    detail::TweenData* self = Find(t.id());
    self->apply = [self, set, from, to](float p, int loop) {
        set(Color::FromVec(LoopValue(*from, to.vec(), p, loop, self->loopType)));
    };
    return t;
}

Tween TweenManager::RotationTo(const Object* target, std::function<Quat()> get, std::function<void(Quat)> set,
                               Quat to, float duration) {
    auto from = std::make_shared<Quat>(1, 0, 0, 0);
    Tween t = Create(
        target, duration,
        [get, from, to] {
            *from = get();
            return math::Angle(*from, to);
        },
        nullptr);
    detail::TweenData* self = Find(t.id());
    self->apply = [self, set, from, to](float p, int loop) {
        // Odd Yoyo loops swap the two ends, as in LoopValue.
        const bool back = self->loopType == LoopType::Yoyo && loop % 2 == 1;
        // Overshooting eases extrapolate along the shorter arc.
        const Quat a = back ? to : *from, b = back ? *from : to;
        set(p <= 1.f && p >= 0.f ? math::Slerp(a, b, p) : glm::normalize(glm::slerp(a, b, p)));
    };
    return t;
}

Tween TweenManager::DOMove(Transform& t, Vec3 to, float duration) {
    // The raw pointer is used only from begin and apply, which run after the game object's life
    // record has been checked.
    Transform* tr = &t;
    return VectorTo(
        &t.gameObject(), [tr] { return tr->position(); }, [tr](Vec3 v) { tr->SetPosition(v); }, to, duration);
}
Tween TweenManager::DOLocalMove(Transform& t, Vec3 to, float duration) {
    Transform* tr = &t;
    return VectorTo(
        &t.gameObject(), [tr] { return tr->localPosition(); }, [tr](Vec3 v) { tr->SetLocalPosition(v); }, to,
        duration);
}
Tween TweenManager::DOScale(Transform& t, Vec3 to, float duration) {
    Transform* tr = &t;
    return VectorTo(
        &t.gameObject(), [tr] { return tr->localScale(); }, [tr](Vec3 v) { tr->SetLocalScale(v); }, to,
        duration);
}
Tween TweenManager::DORotate(Transform& t, Quat to, float duration) {
    Transform* tr = &t;
    return RotationTo(
        &t.gameObject(), [tr] { return tr->rotation(); }, [tr](Quat q) { tr->SetRotation(q); }, to, duration);
}
Tween TweenManager::DOLocalRotate(Transform& t, Quat to, float duration) {
    Transform* tr = &t;
    return RotationTo(
        &t.gameObject(), [tr] { return tr->localRotation(); }, [tr](Quat q) { tr->SetLocalRotation(q); }, to,
        duration);
}

Tween TweenManager::DOShakeRotation(Transform& t, float duration, Vec3 strength, int vibrato,
                                    float randomness, bool fadeOut) {
    // Key offsets (Euler degrees): 0 at both ends, a swing at every step between.
    const int steps = std::max(2, static_cast<int>(std::lround(static_cast<float>(vibrato) * duration)));
    auto keys = std::make_shared<std::vector<Vec3>>(static_cast<size_t>(steps) + 1, Vec3{0.f});
    RandomStream& rng = Random::Cosmetic();
    const float spread =
        std::clamp(randomness, 0.f, 180.f) / 90.f;  // 90 degrees: a jitter as large as the swing
    Vec3 dir = math::Normalized(rng.OnUnitSphere());
    for (int k = 1; k < steps; ++k) {
        // Turns back from the previous swing, plus jitter; with zero randomness the swings
        // alternate exactly. dir stays unit length, so the fade below does not compound. With 5
        // steps the fade runs 0.8, 0.6, 0.4, 0.2.
        dir = math::Normalized(-dir + rng.InsideUnitSphere() * spread);
        const float fade = fadeOut ? 1.f - static_cast<float>(k) / static_cast<float>(steps) : 1.f;
        (*keys)[static_cast<size_t>(k)] = dir * strength * fade;
    }
    Transform* tr = &t;
    auto base = std::make_shared<Quat>();
    Tween tween = Create(
        &t.gameObject(), duration,
        [tr, base] {
            *base = tr->localRotation();
            return 1.f;
        },
        [tr, base, keys, steps](float p, int) {
            // With 5 steps, p = 0.5 gives f = 2.5, halfway between keys 2 and 3. The clamp keeps
            // overshooting eases inside the table, and at p = 1 the index stops at 4 so that i + 1
            // is still the last key.
            const float f = std::clamp(p, 0.f, 1.f) * static_cast<float>(steps);
            const int i = std::min(static_cast<int>(f), steps - 1);
            const Vec3 offset = glm::mix((*keys)[static_cast<size_t>(i)], (*keys)[static_cast<size_t>(i) + 1],
                                         f - static_cast<float>(i));
            // Applied to the rotation captured at begin, not the current one, so offsets do not
            // add up and the zero last key restores the start.
            tr->SetLocalRotation(*base * math::Euler(offset));
        });
    // Replaces the default OutQuad so that the swings are evenly spaced in time.
    tween.SetEase(Ease::Linear);
    return tween;
}

Tween TweenManager::DOJump(Transform& t, Vec3 to, float jumpPower, float duration) {
    Transform* tr = &t;
    auto from = std::make_shared<Vec3>(0.f);
    return Create(
        &t.gameObject(), duration,
        [tr, from, to] {
            *from = tr->position();
            return glm::length(to - *from);
        },
        [tr, from, to, jumpPower](float p, int) {
            Vec3 v = *from + (to - *from) * p;
            // The factor 4p(1 - p) is 0 at both ends and 1 at p = 0.5; a jumpPower of 2 adds 1.5
            // at p = 0.25. The distance returned above ignores this arc.
            v.y += jumpPower * 4.f * p * (1.f - p);
            tr->SetPosition(v);
        });
}

Tween TweenManager::Delay(const Object* target, float seconds) {
    Tween t = Create(
        target, 0.f, [] { return 0.f; }, [](float, int) {});
    // With zero duration, Tick completes the tween as soon as the delay has passed.
    t.SetDelay(seconds).SetEase(Ease::Linear);
    return t;
}

void TweenManager::Complete(detail::TweenData& d) {
    if (d.killed) return;
    // Marked before any callback runs, so OnComplete sees the tween as inactive and killing it
    // again from there cannot complete it twice.
    d.killed = true;
    if (d.target && !d.target->object) return;
    if (d.link && !d.link->object) return;
    // A tween completed during its delay has not read its start value yet. OnStart is not called
    // on this path.
    if (!d.begun && d.begin) {
        d.begin();
        d.begun = true;
    }
    if (d.apply) {
        // The last loop decides the final value: Yoyo with 2 loops ends on loop 1, back at the
        // start. An endless tween ends as if on loop 0.
        const int lastLoop = d.loops < 0 ? 0 : d.loops - 1;
        d.apply(1.f, lastLoop);
    }
    if (d.onUpdate) d.onUpdate();
    if (d.onComplete) d.onComplete();
}

int TweenManager::Kill(const Object* target, bool complete) {
    int n = 0;
    // Uses an index and rereads the size because completion callbacks may append tweens; those are
    // visited too.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        auto& d = *tweens_[i];
        // The life check rejects entries of a freed object whose address has been reused. Tweens
        // without a target never match, even for null.
        if (!d.killed && d.targetRaw == target && d.target && d.target->object) {
            ++n;
            if (complete)
                Complete(d);
            else
                d.killed = true;
        }
    }
    return n;
}

void TweenManager::KillAll() {
    for (auto& t : tweens_) t->killed = true;
    // During a Tick the entries are only marked, since the one being advanced is still in use; the
    // sweep removes them.
    if (depth_ == 0) tweens_.clear();
}

size_t TweenManager::count() const {
    size_t n = 0;
    for (auto& t : tweens_) n += t->killed ? 0 : 1;
    return n;
}

void TweenManager::Tick(float scaledDelta, float unscaledDelta) {
    ++depth_;
    const size_t n = tweens_.size();  // tweens made during this pass start next frame
    for (size_t i = 0; i < n; ++i) {
        detail::TweenData& d = *tweens_[i];
        if (d.killed) continue;
        if ((d.target && !d.target->object) || (d.link && !d.link->object)) {
            d.killed = true;
            continue;
        }
        if (d.createdFrame == Time::frameCount) continue;
        d.elapsed += d.unscaled ? unscaledDelta : scaledDelta;
        if (d.elapsed < d.delay) continue;
        if (!d.begun) {
            d.begun = true;
            const float distance = d.begin ? d.begin() : 0.f;
            // A distance of 10 at speed 4 gives 2.5 s. Zero speed gives zero duration, which
            // completes at once below.
            if (d.speedBased) d.duration = d.duration > 0.f ? distance / d.duration : 0.f;
            if (d.onStart) d.onStart();
            // OnStart may have killed this tween.
            if (d.killed) continue;
        }
        const float t = d.elapsed - d.delay;
        if (d.duration <= 0.f) {
            Complete(d);
            continue;
        }
        // With a duration of 2 and t = 5, loop is 2 and local is 0.5; if only 2 loops were asked
        // for, the tween completes instead.
        const int loop = static_cast<int>(std::floor(t / d.duration));
        if (d.loops >= 0 && loop >= d.loops) {
            Complete(d);
            continue;
        }
        const float local = (t - static_cast<float>(loop) * d.duration) / d.duration;
        if (d.apply) d.apply(Evaluate(d.ease, local), loop);
        if (d.onUpdate && !d.killed) d.onUpdate();
    }
    --depth_;
    // Only the outermost pass erases, as an enclosing one still indexes the vector.
    if (depth_ == 0)
        std::erase_if(tweens_, [](const std::unique_ptr<detail::TweenData>& d) { return d->killed; });
}

}  // namespace engine
