#pragma once
// Tweens: values driven from a start to an end over a duration (or at a speed), with eases,
// delays, loops and callbacks. They advance after routines, on scaled time unless marked
// unscaled; a tween made in frame N first advances in frame N+1. A tween whose target object
// is freed stops silently; deactivation does not stop tweens.
#include <functional>
#include <memory>
#include <vector>
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

class Transform;
class TweenManager;

enum class LoopType { Restart, Yoyo, Incremental };

namespace detail {
struct TweenData {
    uint64_t id = 0;
    std::shared_ptr<Life> target;  // tween dies with its target (may be null: no target)
    std::shared_ptr<Life> link;    // and with the owner of its callbacks, when one is linked
    const Object* targetRaw = nullptr;
    float duration = 0.f;
    float delay = 0.f;
    float elapsed = 0.f;  // seconds since creation, delay included
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1 = endless
    LoopType loopType = LoopType::Restart;
    bool speedBased = false;
    bool unscaled = false;
    bool begun = false;
    bool killed = false;
    int64_t createdFrame = 0;
    // Captures the start value when the delay has passed; returns the distance (for speed).
    std::function<float()> begin;
    // Applies eased progress p of loop `loop` (0-based).
    std::function<void(float p, int loop)> apply;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::function<void()> onStart;
};
}  // namespace detail

// A handle to a tween; safe to keep after the tween ended (then it is inactive).
class Tween {
public:
    Tween() = default;
    Tween(TweenManager* m, uint64_t id) : manager_(m), id_(id) {}

    Tween& SetEase(Ease e);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1 = endless
    // The duration argument is read as a speed (units per second): duration = distance / speed.
    Tween& SetSpeedBased(bool speedBased = true);
    Tween& SetUpdate(bool unscaledTime);
    Tween& OnUpdate(std::function<void()> f);
    Tween& OnComplete(std::function<void()> f);
    Tween& OnStart(std::function<void()> f);
    // The tween also stops, silently, once `owner` is freed: for callbacks that reach into a
    // component other than the target (the target's own destruction always stops it).
    Tween& SetLink(const Object* owner);

    // Stops the tween. With complete=true the value jumps to its end and OnComplete runs.
    void Kill(bool complete = false);
    bool IsActive() const;
    float Duration() const;
    uint64_t id() const { return id_; }

private:
    detail::TweenData* data() const;
    TweenManager* manager_ = nullptr;
    uint64_t id_ = 0;
};

class TweenManager {
public:
    // General tween: `begin` captures the start and returns the distance, `apply` writes eased
    // progress p (0..1, beyond for overshooting eases) of loop `loop`.
    Tween Create(const Object* target, float duration, std::function<float()> begin,
                 std::function<void(float p, int loop)> apply);

    // One naming scheme: <Kind>To tweens from the value read when the tween begins,
    // <Kind>FromTo from a given value, DO<Property> a transform's property.
    Tween FloatTo(const Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                  float duration);
    Tween FloatFromTo(const Object* target, float from, float to, float duration,
                      std::function<void(float)> set);
    Tween VectorTo(const Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                   float duration);
    Tween ColorTo(const Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                  float duration);
    Tween RotationTo(const Object* target, std::function<Quat()> get, std::function<void(Quat)> set, Quat to,
                     float duration);

    Tween DOMove(Transform& t, Vec3 to, float duration);
    Tween DOLocalMove(Transform& t, Vec3 to, float duration);
    Tween DOScale(Transform& t, Vec3 to, float duration);
    Tween DOScale(Transform& t, float to, float duration) { return DOScale(t, Vec3{to}, duration); }
    Tween DORotate(Transform& t, Quat to, float duration);
    Tween DOLocalRotate(Transform& t, Quat to, float duration);
    // Shakes the local rotation and ends where it began: `vibrato` swings a second, each up to
    // `strength` degrees about each axis and turned up to `randomness` degrees from the
    // reverse of the last, fading out over the duration when `fadeOut`. The swings are drawn
    // from the cosmetic random stream when the tween is made.
    Tween DOShakeRotation(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                          float randomness = 90.f, bool fadeOut = true);
    // An arc: moves to `to` while rising to `jumpPower` above the straight line and back.
    Tween DOJump(Transform& t, Vec3 to, float jumpPower, float duration);
    // A value that only runs callbacks (a timer).
    Tween Delay(const Object* target, float seconds);

    // Kills every tween whose target is `target`; returns how many.
    int Kill(const Object* target, bool complete = false);
    void KillAll();
    void Tick(float scaledDelta, float unscaledDelta);
    size_t count() const;

    detail::TweenData* Find(uint64_t id);
    void Complete(detail::TweenData& d);

private:
    std::vector<std::unique_ptr<detail::TweenData>> tweens_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
