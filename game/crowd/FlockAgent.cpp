/*
 * Carries one robber through its pooled life: Init hides it, Spawn places it, Move pushes and
 * turns it, and Death or Caught takes it out of play until the next Init and Spawn. Steering,
 * selection, group joining and loss test `alive` first, so the methods that end a life do part of
 * their clean-up before clearing it. Update decides where the head should look and LateUpdate
 * applies it. Slower effects, such as the outline pulse and the fade after capture, run as tweens
 * or coroutines beside the frame methods.
 */
#include "game/crowd/FlockAgent.h"

#include "engine/audio/Audio.h"
#include "game/databank/Sfx.h"
#include <algorithm>
#include <cmath>
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockCore.h"

namespace game {
namespace {

using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

const std::string kVelocityParameter = "Velocity";
const std::string kOutlineWidthProperty = "_OutlineWidth";
constexpr Vec3 kUp{0.f, 1.f, 0.f};

}  // namespace

// ---- Creation ----

void FlockAgent::Awake() {
    mainCam_ = engine::Camera::main();
    collider_ = GetComponent<engine::Collider>();
    rb_ = GetComponent<engine::Rigidbody>();
    if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(collider_.get())) {
        const Vec3 s = capsule->transform().lossyScale();
        // The disc is horizontal, so the height scale is left out and the wider of x and z wins:
        // radius 0.3 at scale (1, 2, 1.5) gives 0.45. With another collider shape the default
        // radius stays.
        contactRadius = capsule->radius * std::max(std::fabs(s.x), std::fabs(s.z));
    }
    alive = true;
    if (rb_) rb_->isKinematic = false;
    if (outlineContouringGO) outlineContouringGO->SetActive(false);
    if (cagePrefab.prototype && scene()) {
        // Made once per robber and kept hidden, so that a capture has just to show it; cageRest_
        // remembers where ResetCage must put it back.
        engine::GameObject* copy = scene()->Instantiate(*cagePrefab.prototype, &gameObject());
        cage_ = copy;
        cageRest_ = copy->transform().localPosition();
        cagePlayer_ = copy->GetComponentInChildren<engine::ClipPlayer>(true);
        copy->SetActive(false);
        if (cagePlayer_) cagePlayer_->SetEnabled(false);
    }
    groupIndex = -1;
}

// ---- Pool life ----

void FlockAgent::Init(FlockCore& core) {
    // Undoes what the last level left behind, including the invincibility and the trigger collider
    // set by GoToSafeDoor. The cage, the collider's enabled state and the selection flag wait for
    // Spawn, which has to run before the robber can play again.
    flockCore = &core;
    invicible = false;
    if (collider_) collider_->isTrigger = false;
    alive = false;
    groupIndex = -1;
    onOutLevelPoint = false;
    SetBodyColor(unselectedColor);
    SetAliveRenderers(true);
    gameObject().SetActive(false);
}

void FlockAgent::Spawn(const Vec3& position, const Quat& rotation) {
    alive = true;
    gameObject().SetActive(true);
    if (animator) animator->Rebind();
    if (rb_) {
        // A teleport: a body left kinematic by a death must not sweep across the level.
        rb_->isKinematic = false;
        rb_->SetPosition(position);
        rb_->SetRotation(rotation);
        // A pooled body must not carry the speed it had when it left the last level.
        rb_->SetVelocity(Vec3{0.f});
        rb_->SetAngularVelocity(Vec3{0.f});
    } else {
        transform().SetPositionAndRotation(position, rotation);
    }
    if (collider_) collider_->SetEnabled(true);
    // A robber caught in an earlier attempt comes back uncaged, and nobody comes back selected.
    ResetCage();
    // Init resets the colour but leaves `selected` and its endless outline tween alone, so a
    // robber that was selected when the crowd was reset loses both here.
    if (selected) ClearSelectionLook();
}

// ---- Steering ----

void FlockAgent::Move(const Vec3& velocity) {
    // The speed read here comes from earlier physics steps; the push below acts in the next one,
    // so the cap holds back old speed and not this push. At 12 units per second the animator is
    // given 12 / 5 = 2.4, and the body is then cut to 10.
    if (!alive || onOutLevelPoint || !rb_) return;
    Vec3 v = rb_->velocity();
    if (animator) animator->SetFloat(kVelocityParameter, math::Magnitude(v) / kAnimatorSpeedScale);
    rb_->AddForce(velocity, engine::ForceMode::Acceleration);
    if (math::SqrMagnitude(v) > kMaxBodySpeed * kMaxBodySpeed) {
        v = math::ClampMagnitude(v, kMaxBodySpeed);
        rb_->SetVelocity(v);
    }

    // Turning: a selected robber standing still faces the player; a moving one faces its way.
    const float s = math::Magnitude(v);
    Quat target;
    engine::Camera* cam = selected && s < kFaceCameraBelowSpeed ? MainCamera() : nullptr;
    if (cam) {
        // Both points are flattened to y = 0 so that the robber turns upright instead of leaning
        // towards a high camera. With the camera straight overhead no direction is left and the
        // heading stays.
        const Vec3 pos = transform().position();
        const Vec3 toCam =
            Vec3{cam->transform().position().x, 0.f, cam->transform().position().z} - Vec3{pos.x, 0.f, pos.z};
        if (math::SqrMagnitude(toCam) < 1e-12f) return;
        target = math::LookRotation(toCam, kUp);
    } else if (s > kTurnAboveSpeed) {
        target = math::LookRotation(v, kUp);
    } else {
        return;
    }
    const Quat current = rb_->rotation();
    const Quat turned = math::Slerp(current, target, kTurnRate * engine::Time::deltaTime);
    if (turned != current) rb_->SetRotation(turned);  // writing the same rotation changes nothing
}

// ---- Per frame ----

void FlockAgent::Update() {
    if (!alive) return;
    AimHead();
    PlaceReferencePoint();
}

void FlockAgent::LateUpdate() {
    // After posing: the head looks where this frame's Update decided.
    if (alive && !invicible && head) head->transform().SetRotation(targetRot);
}

// Computes targetRot without touching the head; LateUpdate writes it. The blend starts from the
// head's present rotation and covers 20 / 60, a third of the way, per frame at 60 frames per
// second.
void FlockAgent::AimHead() {
    if (!head) return;
    engine::Transform& h = head->transform();
    const float factor = kHeadRate * engine::Time::deltaTime;
    engine::Camera* cam = MainCamera();
    if (cam && selected && rb_ && math::Magnitude(rb_->velocity()) < kHeadLookBelowSpeed) {
        // Look at the player: a point a little below and behind the camera.
        const Vec3 lookAt = cam->transform().position() + Vec3{0.f, -1.f, -6.f};
        const Vec3 dir = lookAt - h.position();
        targetRot = math::SqrMagnitude(dir) > 1e-12f
                        ? math::Slerp(h.rotation(), math::LookRotation(dir, kUp), factor)
                        : h.rotation();
    } else {
        Vec3 e = h.eulerAngles();
        e.x = kHeadRestPitch;
        targetRot = math::Slerp(h.rotation(), math::Euler(e), factor);
    }
}

void FlockAgent::PlaceReferencePoint() {
    const Vec3 p = ReferencePoint();
    hit = engine::RaycastHit{};
    hit.point = p;
    hit.normal = kUp;
    if (engine::Camera* cam = MainCamera()) hit.distance = math::Magnitude(p - cam->transform().position());
    if (refPoint) refPoint->transform().SetPosition(p);
}

Vec3 FlockAgent::ReferencePoint() const {
    const Vec3 pos = transform().position();
    engine::Camera* cam = MainCamera();
    if (!cam) return refPoint ? refPoint->transform().position() : pos;
    // The sight line from the camera through a point one unit above the robber, met with the
    // floor the robber walks on: every room's background is that plane, so no physics ray is
    // needed (one per robber per frame was most of a crowded frame).
    const Vec3 origin = cam->transform().position();
    const Vec3 dir = pos + kUp - origin;
    // Stretches the sight line until its height equals the robber's own. With the camera at (0,
    // 10, -10) and the robber at the origin, dir is (0, -9, 10), the factor is -10 / -9 = 1.11,
    // and the point lands at (0, 0, 1.11), a little behind the robber. The threshold keeps out a
    // level line, which would divide by zero, and a rising one.
    if (dir.y < -1e-6f) return origin + dir * ((pos.y - origin.y) / dir.y);
    return pos;  // a camera below the robber's head sees no floor behind it
}

// ---- Selection ----

void FlockAgent::Selected() {
    // A repeat call on a selected robber restarts the pulse: the old tween is killed first, or two
    // endless tweens would write the same width. The robber also leaves its group here and has
    // none until AssignToGroup gives it an index.
    if (!alive || invicible) return;
    selected = true;
    SetRenderQueues(kSelectedBodyQueue, kSelectedOutlineQueue);
    groupIndex = -1;
    outlineTween_.Kill();
    outlinewidth = 0.f;
    engine::Scene* s = scene();
    if (!s) return;
    engine::Ref<FlockAgent> self(this);
    // Half a second out to 0.23 and half a second back, repeated until killed, so a full pulse
    // takes one second. The setter stores the width and the update hook copies it to the outline
    // material.
    outlineTween_ = s->tweens()
                        .FloatFromTo(this, 0.f, kOutlineWidth, kOutlinePulse,
                                     [self](float w) {
                                         if (self) self->outlinewidth = w;
                                     })
                        .SetEase(engine::Ease::InOutSine)
                        .SetLoops(-1, engine::LoopType::Yoyo)
                        .OnUpdate([self] {
                            if (!self || !self->meshRenderer) return;
                            if (engine::Material* m = self->meshRenderer->materialAt(1))
                                m->SetFloat(kOutlineWidthProperty, self->outlinewidth);
                        });
}

void FlockAgent::Unselected() {
    // A dead robber is skipped, which lets UnselectingAll run over the whole pool without painting
    // a caught robber back from caughtColor. It is also why Death and Caught call this before
    // clearing `alive`.
    if (!alive) return;
    ClearSelectionLook();
}

void FlockAgent::ClearSelectionLook() {
    selected = false;
    SetBodyColor(unselectedColor);
    outlineTween_.Kill();
    // The outline keeps its last width; drawing it in queue 0, under the floor, is what hides it.
    SetRenderQueues(kBodyQueue, kHiddenOutlineQueue);
}

// ---- Groups ----

void FlockAgent::AssignToGroup(float delay, int index) {
    if (!alive) return;
    StartCoroutine(JoinGroupLater(delay, index));
}

engine::Routine FlockAgent::JoinGroupLater(float delay, int index) {
    co_await engine::WaitSeconds{delay};
    groupIndex = index;
}

// ---- Death and capture ----

void FlockAgent::Death() {
    // The order matters. Death callbacks run while the robber still counts as alive, and
    // Unselected needs that flag too. The robber leaves the living list before RobberLost, so
    // listeners to that event already see the smaller crowd. A second call stops at the first
    // test, so one robber is not lost twice.
    if (!alive || invicible) return;
    engine::Audio::Play(sfx::kRobberKilled);
    InvokeOnDeath();
    Unselected();
    PlayDeathFX();
    alive = false;
    if (rb_) rb_->isKinematic = true;
    if (collider_) collider_->SetEnabled(false);
    SetAliveRenderers(false);
    if (crowdRuntimeReference) crowdRuntimeReference->RemoveAlive(this);
    if (flockCore) flockCore->RobberLost();
}

void FlockAgent::Caught(engine::Component& guard) {
    // Follows Death's order, with the same guard against a second loss, but the robber stays
    // visible: the particles and the hiding wait for FadeOutCaught.
    if (!alive || invicible) return;
    InvokeOnDeath();
    Unselected();
    alive = false;
    if (rb_) rb_->isKinematic = true;
    if (collider_) collider_->SetEnabled(false);
    if (animator) animator->SetTrigger(caughtHash);
    SetBodyColor(caughtColor);

    // Turn to face the guard.
    const Vec3 toGuard = guard.transform().position() - transform().position();
    if (engine::Scene* s = scene(); s && math::SqrMagnitude(toGuard) > 1e-12f) {
        engine::Transform* t = &transform();
        s->tweens().RotationTo(
            this, [t] { return t->rotation(); }, [t](Quat q) { t->SetRotation(q); },
            math::LookRotation(toGuard, kUp), kCaughtTurnTime);
    }
    if (crowdRuntimeReference) crowdRuntimeReference->RemoveAlive(this);
    if (flockCore) flockCore->RobberLost();

    if (cage_) {
        engine::Transform& c = cage_->transform();
        // Lifts the cage two units from its rest place. ResetCage must restore that place before
        // another capture, or the cage would then stand at four.
        c.SetPosition(c.position() + Vec3{0.f, kCageRise, 0.f});
        cage_->SetActive(true);
        if (cagePlayer_) cagePlayer_->SetEnabled(true);
    }
    StartCoroutine(FadeOutCaught());
}

engine::Routine FlockAgent::FadeOutCaught() {
    co_await engine::WaitSeconds{kCaughtFadeDelay};
    PlayDeathFX();
    SetAliveRenderers(false);
}

void FlockAgent::PlayDeathFX() {
    if (deathFX) deathFX->Play();
}

engine::Rigidbody* FlockAgent::body() const {
    return rb_.get();
}
engine::Collider* FlockAgent::agentCollider() const {
    return collider_.get();
}

bool FlockAgent::caged() const {
    return cage_ && cage_->activeSelf();
}

void FlockAgent::ResetCage() {
    // Rewinds the clip as well, so that the next capture plays it from its first frame.
    if (!cage_) return;
    cage_->SetActive(false);
    cage_->transform().SetLocalPosition(cageRest_);
    if (cagePlayer_) {
        cagePlayer_->Stop();
        cagePlayer_->Rewind();
        cagePlayer_->SetEnabled(false);
    }
}

// ---- End of the level ----

void FlockAgent::GoToSafeDoor() {
    // Death, Caught and Selected refuse an invincible robber, while Move still steers it. Init
    // reverses both settings.
    invicible = true;
    if (collider_) collider_->isTrigger = true;
}

void FlockAgent::GoOutLevel() {
    StartCoroutine(Celebrate());
}

engine::Routine FlockAgent::Celebrate() {
    // A robber that has not yet picked up speed would pass the standstill test below at once; this
    // second gives it time to set off.
    co_await engine::WaitSeconds{1.f};
    co_await engine::WaitUntil{[this] { return !rb_ || math::Magnitude(rb_->velocity()) <= 0.25f; }};
    if (animator) animator->SetTrigger(winHash);
    // From here Move returns early, so steering does not work against the turn below.
    onOutLevelPoint = true;
    // Turn round to face the player (negative z) over one second.
    const Quat facing = math::Euler(0.f, 180.f, 0.f);
    float t = 0.f;
    // Blends from the present rotation with a growing t, so the turn closes faster than a straight
    // blend. With frames of 0.25 s the angle left goes 75 %, 37.5 %, 9.4 %, 0 %. The exit test
    // comes after the write, so the last step is applied.
    for (;;) {
        t += engine::Time::deltaTime;
        if (rb_)
            rb_->SetRotation(math::Slerp(rb_->rotation(), facing, t));
        else
            transform().SetRotation(math::Slerp(transform().rotation(), facing, t));
        if (t >= 1.f) break;
        co_await engine::NextFrame{};
    }
}

// ---- Helpers ----

void FlockAgent::AddOnDeath(const Callback<>& callback) {
    for (const auto& c : onDeath)
        if (c.SameAs(callback)) return;
    onDeath.push_back(callback);
}

void FlockAgent::RemoveOnDeath(const Callback<>& callback) {
    onDeath.erase(std::remove_if(onDeath.begin(), onDeath.end(),
                                 [&](const Callback<>& c) { return c.SameAs(callback); }),
                  onDeath.end());
}

void FlockAgent::InvokeOnDeath() {
    // A copy: loot unregisters itself when it drops.
    const std::vector<Callback<>> callbacks = onDeath;
    for (const auto& c : callbacks) c();
}

engine::Camera* FlockAgent::MainCamera() const {
    // Looks the camera up again when the kept one is gone or switched off. The result can still be
    // null, which the callers handle.
    if (!mainCam_ || !mainCam_->isActiveAndEnabled()) mainCam_ = engine::Camera::main();
    return mainCam_.get();
}

void FlockAgent::SetLowDetail(bool low) {
    // The cast gives null for an empty handle as well as for a renderer of another kind, so both
    // are skipped.
    for (auto& r : aliveRenderers)
        if (auto* m = dynamic_cast<engine::MeshRenderer*>(r.get())) m->lowDetail = low;
}

void FlockAgent::SetAliveRenderers(bool enabled) {
    for (auto& r : aliveRenderers)
        if (r) r->SetEnabled(enabled);
}

void FlockAgent::SetBodyColor(const engine::Color& c) {
    if (!meshRenderer) return;
    if (engine::Material* m = meshRenderer->materialAt(0)) m->color = c;
}

void FlockAgent::SetRenderQueues(int body, int outline) {
    if (!meshRenderer) return;
    if (engine::Material* m = meshRenderer->materialAt(0)) m->renderQueue = body;
    if (engine::Material* m = meshRenderer->materialAt(1)) m->renderQueue = outline;
}

LL_REGISTER_TYPE(FlockAgent, "FlockAgent") {
    t.Base<engine::Component>();
    t.Field("crowdRuntimeReference", &FlockAgent::crowdRuntimeReference, "the shared robber lists");
    t.Field("meshRenderer", &FlockAgent::meshRenderer, "body renderer: material 0 body, material 1 outline");
    t.Field("aliveRenderers", &FlockAgent::aliveRenderers, "renderers visible while the robber lives");
    t.Field("deathFX", &FlockAgent::deathFX, "particles played when the robber dies");
    t.Field("outlineContouringGO", &FlockAgent::outlineContouringGO, "outline object, hidden on creation");
    t.Field("animator", &FlockAgent::animator, "animation controller (Velocity, Caught, Win)");
    t.Field("cagePrefab", &FlockAgent::cagePrefab, "template of the cage shown at capture");
    t.Field("head", &FlockAgent::head, "the head, turned every frame");
    t.Field("collectablePoint", &FlockAgent::collectablePoint, "where carried loot is attached");
    t.Field("refPoint", &FlockAgent::refPoint, "reference point on the background, for the lasso");
    t.Field("unselectedColor", &FlockAgent::unselectedColor, "body colour while not selected");
    t.Field("caughtColor", &FlockAgent::caughtColor, "body colour once caught");
    t.Field("caughtHash", &FlockAgent::caughtHash, "animator trigger fired on capture");
    t.Field("winHash", &FlockAgent::winHash, "animator trigger fired when celebrating");
    t.Field("backgroundLayer", &FlockAgent::backgroundLayer, "layers the reference-point ray hits");
    // State entries are values that change at run time, unlike the fields above, which are set in
    // the template.
    t.State("selected", &FlockAgent::selected);
    t.State("groupIndex", &FlockAgent::groupIndex, "crowd group followed; -1 = none");
    t.State("alive", &FlockAgent::alive);
    t.State("invicible", &FlockAgent::invicible);
    t.State("onOutLevelPoint", &FlockAgent::onOutLevelPoint);
    t.State("poolIndex", &FlockAgent::poolIndex);
    t.State("contactRadius", &FlockAgent::contactRadius);
    t.State("outlinewidth", &FlockAgent::outlinewidth);
    t.Op("Selected", &FlockAgent::Selected);
    t.Op("Unselected", &FlockAgent::Unselected);
    t.Op("Death", &FlockAgent::Death);
    t.Op("GoToSafeDoor", &FlockAgent::GoToSafeDoor);
    t.Op("GoOutLevel", &FlockAgent::GoOutLevel);
}

}  // namespace game
