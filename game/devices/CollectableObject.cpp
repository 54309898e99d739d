/*
 * Drives loot through a loop of lying, flying, riding and dropping. OnTriggerEnter binds Dropped
 * to the carrier's death and has MoveTo start the GoingTo coroutine, which ends by parenting the
 * loot to its target. Dropped reverses this: it unbinds, stops the flight, restores the parent and
 * queues the tweens back to the placement Awake saved. The flag collected gates the trigger from
 * the pick-up until the last tween completes.
 */
#include "game/devices/CollectableObject.h"

#include "engine/audio/Audio.h"
#include "game/databank/Sfx.h"
#include <cmath>
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/crowd/FlockAgent.h"
#include "game/databank/Callback.h"
#include "game/devices/Contact.h"

namespace game {
namespace {

using engine::Vec3;
namespace math = engine::math;

constexpr Vec3 kUp{0.f, 1.f, 0.f};

// Spherical interpolation of offsets: the direction turns, the length changes linearly.
Vec3 SlerpOffset(const Vec3& a, const Vec3& b, float t) {
    t = math::Clamp01(t);
    const float la = math::Magnitude(a), lb = math::Magnitude(b);
    // An offset of zero length has no direction to divide out, so a straight lerp stands in.
    if (la < 1e-6f || lb < 1e-6f) return math::Lerp(a, b, t);
    const Vec3 ua = a / la, ub = b / lb;
    const float cosAngle = math::Clamp(glm::dot(ua, ub), -1.f, 1.f);
    const float angle = std::acos(cosAngle);
    Vec3 dir;
    if (angle < 1e-4f) {
        // Nearly parallel: sin(angle) would be a divisor close to zero, so the directions are
        // blended and renormalised.
        dir = math::Normalized(ua + (ub - ua) * t);
    } else if (angle > math::kPi - 1e-4f) {
        // Opposite directions: turn through the vertical plane (any plane would do).
        Vec3 axis = math::Normalized(glm::cross(ua, kUp));
        // If ua is itself vertical, its cross product with kUp vanishes and the x axis serves
        // instead.
        if (math::SqrMagnitude(axis) < 0.5f) axis = math::Normalized(glm::cross(ua, Vec3{1.f, 0.f, 0.f}));
        dir = glm::angleAxis(angle * t, axis) * ua;
    } else {
        const float s = std::sin(angle);
        dir = ua * (std::sin((1.f - t) * angle) / s) + ub * (std::sin(t * angle) / s);
    }
    return dir * (la + (lb - la) * t);
}

// A triangle wave between 0 and length: with length 1, v = 0.5 gives 0.5, v = 1 gives 1 and v = 2
// is back at 0. It needs v >= 0, as fmod keeps the sign of v.
float PingPong(float v, float length) {
    const float r = std::fmod(v, 2.f * length);
    return length - std::fabs(r - length);
}

float SmoothStep01(float x) {
    return x * x * (3.f - 2.f * x);
}

}  // namespace

// ---- Creation and Init ----

void CollectableObject::Awake() {
    initialParent = engine::Ref<engine::GameObject>(gameObject().parent());
    initialPos = transform().position();
    gameObject().SetActive(false);
}

void CollectableObject::Init(LevelRoot&) {
    gameObject().SetActive(true);
}

// ---- Pick-up and flight ----

void CollectableObject::OnTriggerEnter(engine::Collider& other) {
    if (collected || !other.gameObject().CompareTag(agentTag)) return;
    FlockAgent* carrier = ComponentOfBody<FlockAgent>(other);
    if (!carrier) return;  // a mis-tagged body
    robber = engine::Ref<FlockAgent>(carrier);
    carrier->AddOnDeath(Callback<>::Bind<&CollectableObject::Dropped>(*this));
    collected = true;
    engine::Audio::Play(pickupSound());
    MoveTo(carrier->collectablePoint ? *carrier->collectablePoint : carrier->gameObject());
}

void CollectableObject::MoveTo(engine::GameObject& target) {
    // One flight at a time: two coroutines would both write the position.
    StopCoroutine(flight_);
    flight_ = StartCoroutine(GoingTo(engine::Ref<engine::GameObject>(&target)));
}

engine::Routine CollectableObject::GoingTo(engine::Ref<engine::GameObject> target) {
    if (!target) co_return;
    engine::Transform& self = transform();
    const Vec3 start = self.position();
    const auto centre = [&] { return (start + target->transform().position()) * 0.5f - kUp * kFlightSag; };
    // Fixed at take-off, while endOffset is measured anew each frame. At p = 1 the sum endOffset +
    // c is the target's present position, so the landing is exact however far it has walked.
    const Vec3 startOffset = start - centre();
    float t = 0.f;
    while (t < 1.f) {
        t += kFlightRate * engine::Time::deltaTime;
        // The carrier walks on: the arc follows him.
        const Vec3 c = centre();
        const Vec3 endOffset = target->transform().position() - c;
        const float p = math::Clamp01(t);
        // The hop runs 0, 1, 0 over the flight: p = 0.25 gives a ping-pong of 0.5, smoothed to
        // 0.5, so 3 of the 6 units.
        const float hop = kFlightHop * SmoothStep01(PingPong(2.f * p, 1.f));
        self.SetPosition(SlerpOffset(startOffset, endOffset, p) + c + kUp * hop);
        co_await engine::NextFrame{};
        if (!target) co_return;  // the carrier is gone with his scene
    }
    gameObject().SetParent(target.get(), true);
}

// ---- Loss of the carrier ----

void CollectableObject::ForgetCarrier() {
    // robber stays set after a drop, and is null before the first pick-up. The binding must name
    // the same method and object as the one OnTriggerEnter added.
    if (FlockAgent* carrier = robber.get())
        carrier->RemoveOnDeath(Callback<>::Bind<&CollectableObject::Dropped>(*this));
}

void CollectableObject::Dropped() {
    ForgetCarrier();
    // A carrier lost during the flight: the loot does not land on him.
    StopCoroutine(flight_);
    gameObject().SetParent(initialParent.get(), true);
    engine::TweenManager& tweens = scene()->tweens();
    engine::Transform& self = transform();
    // The delays chain the three tweens: shrink until 0.5 s, jump home at zero scale, regrow until
    // 1 s. Only then is collected cleared, so the loot cannot be picked up half-way.
    tweens.DOScale(self, 0.f, kDropShrinkTime).SetEase(engine::Ease::InBounce);
    tweens.DOMove(self, initialPos, 0.f).SetDelay(kDropShrinkTime);
    tweens.DOScale(self, 1.f, kDropRegrowTime)
        .SetEase(engine::Ease::OutBounce)
        .SetDelay(kDropShrinkTime)
        .SetLink(this)
        .OnComplete([this] { collected = false; });
}

void CollectableObject::OnDestroy() {
    // The death binding and the tween's completion both refer to this object, so both must go
    // before it does.
    ForgetCarrier();
    if (engine::Scene* s = scene()) s->tweens().Kill(&gameObject());
}

LL_REGISTER_TYPE(CollectableObject, "CollectableObject") {
    t.Base<LD_Module>();
    t.Field("agentTag", &CollectableObject::agentTag, "tag of a robber's body");
    t.State("collected", &CollectableObject::collected, "flying, carried, dropping or used");
    t.State("robber", &CollectableObject::robber, "the last robber who picked it up");
    t.State("initialPos", &CollectableObject::initialPos, "world position as authored");
    t.State("initialParent", &CollectableObject::initialParent, "parent as authored");
}

}  // namespace game
