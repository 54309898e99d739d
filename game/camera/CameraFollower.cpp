/*
 * Eases a rig toward the box centre of a list of objects in LateUpdate, as long as following is
 * on, the list has entries and no hold is set. Move runs first because it refreshes centerPoint,
 * which Rotate may then aim at; Zoom takes its own measurements through ZoomGoal. The list holds
 * Refs, and both measuring methods skip the ones that no longer resolve, so a target may vanish
 * without being removed first. Following is switched by delayed coroutines and the hold by a plain
 * flag, so neither overwrites the other.
 */
#include "game/camera/CameraFollower.h"

#include <algorithm>
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace game {

namespace math = engine::math;
using engine::GameObject;
using engine::Vec3;

// ---- Targets ----

void CameraFollower::AddTargets(GameObject* target, bool overrideSame) {
    // A target listed twice leaves the box unchanged, but its scale counts twice in ZoomGoal, so
    // duplicates alter the zoom.
    if (overrideSame && std::find(targets.begin(), targets.end(), target) != targets.end()) return;
    targets.emplace_back(target);
}

void CameraFollower::AddTargets(const std::vector<GameObject*>& target, bool) {
    for (GameObject* t : target) targets.emplace_back(t);
}

void CameraFollower::RemoveTargets(GameObject* target) {
    auto it = std::find(targets.begin(), targets.end(), target);
    // An unlisted target is ignored. From A, B, A, removing A leaves B, A, so A is still followed.
    if (it != targets.end()) targets.erase(it);
}

void CameraFollower::RemoveTargets(const std::vector<GameObject*>& list) {
    for (GameObject* t : list) RemoveTargets(t);
}

void CameraFollower::SetTargets(GameObject* target) {
    targets.clear();
    targets.emplace_back(target);
}

void CameraFollower::SetTargets(const std::vector<GameObject*>& list) {
    targets.clear();
    for (GameObject* t : list) targets.emplace_back(t);
}

// ---- Operations for scene wiring ----

void CameraFollower::SetFixedZoom(float value) {
    // The value replaces the spread-based goal in ZoomGoal, but the camera moves to it only while
    // zoomFollow is on, since LateUpdate skips Zoom otherwise.
    fixedZoom = value;
    fixedZoomActive = true;
}

void CameraFollower::StartFollow(float delay) {
    // Each call runs its own coroutine and cancels no earlier one, so the last to wake decides.
    // StartFollow(2) followed at once by StopFollow(1) ends with the rig following.
    StartCoroutine(FollowStateDelay(delay, true));
}

void CameraFollower::StopFollow(float delay) {
    StartCoroutine(FollowStateDelay(delay, false));
}

engine::Routine CameraFollower::FollowStateDelay(float delay, bool state) {
    co_await engine::WaitSeconds{delay};
    follow = state;
}

void CameraFollower::SetInstantPoint(Vec3 targetPos) {
    // This jump ignores movingAxes and smoothing, and leaves centerPoint as the last Move computed
    // it.
    transform().SetPosition(targetPos + offset);
}

void CameraFollower::HoldStill() {
    // Kept apart from follow, so a delayed start or stop that falls due during the hold still
    // counts once the hold is released.
    held = true;
}

void CameraFollower::ReleaseHold() {
    held = false;
}

// ---- Life cycle ----

void CameraFollower::Awake() {
    I = engine::Ref<CameraFollower>(this);
    if (onAwake) StartFollow(0.f);
}

void CameraFollower::OnDestroy() {
    // A newer follower may have taken over the handle in its Awake; destroying the older one must
    // not clear it.
    if (I.get() == this) I.reset();
}

void CameraFollower::LateUpdate() {
    if (targets.empty() || !follow || held) return;
    const float dt = engine::Time::deltaTime;
    Move(dt);
    Rotate(dt);
    if (zoomFollow) Zoom(dt);
}

// ---- The three moves ----

bool CameraFollower::Bounds(Vec3& center, float& spread) const {
    // The first live target seeds both corners. Growing the box from the zero vectors instead
    // would pull the world origin into it. Targets at x = 10 and x = 14 give a centre x of 12 and
    // a spread of 4.
    bool any = false;
    Vec3 lo{0.f}, hi{0.f};
    for (const auto& ref : targets) {
        const GameObject* t = ref.get();
        if (!t) continue;
        const Vec3 p = t->transform().position();
        if (!any) {
            lo = hi = p;
            any = true;
        } else {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    center = (lo + hi) * 0.5f;
    spread = hi.x - lo.x;
    return any;
}

void CameraFollower::Move(float dt) {
    float spread = 0.f;
    if (!Bounds(centerPoint, spread)) return;
    const Vec3 present = transform().position();
    const Vec3 wanted = centerPoint + offset;
    // An axis without its flag gets the rig's present coordinate as goal, so the approach leaves
    // it alone. With movingAxes 5 (X + Z) the height stays as it is.
    const Vec3 goal{(movingAxes & X) ? wanted.x : present.x, (movingAxes & Y) ? wanted.y : present.y,
                    (movingAxes & Z) ? wanted.z : present.z};
    // The step is a share of the distance left, so the rig slows as it nears the goal. At dt 0.02
    // and smoothSpeed 5 it covers a tenth of the remainder this frame.
    transform().SetPosition(math::Lerp(present, goal, dt * smoothSpeed));
}

void CameraFollower::Rotate(float dt) {
    // This branch turns only the camera object and returns, so the angle fields have no effect
    // while it is chosen.
    if (camLookingTarget) {
        GameObject* c = cam.get();
        if (!c) return;
        engine::Transform& ct = c->transform();
        const Vec3 look = math::Normalized(centerPoint - ct.position());
        if (math::SqrMagnitude(look) == 0.f) return;  // the camera stands on the centre
        ct.SetRotation(math::Slerp(ct.rotation(), math::LookRotation(look), dt * lookingSmoothSpeed));
        return;
    }
    // A switched-off axis has goal 0, not its current angle, so the rig is turned back to zero on
    // that axis.
    const engine::Quat goal =
        math::Euler(canRotateX ? angleX : 0.f, canRotateY ? angleY : 0.f, canRotateZ ? angleZ : 0.f);
    transform().SetRotation(math::Slerp(transform().rotation(), goal, dt * smoothSpeed));
}

float CameraFollower::ZoomGoal() const {
    if (fixedZoomActive) return fixedZoom;
    float scaleSum = 0.f;
    // A target of scale (1, 1, 1) adds about 1.73, the length of that vector. Two of them 5 units
    // apart along X give 3.46 x 5 / 50 = 0.35, so with maxZoom 10 and minZoom 20 the distance is
    // about 13.5.
    for (const auto& ref : targets)
        if (const GameObject* t = ref.get()) scaleSum += math::Magnitude(t->transform().lossyScale());
    Vec3 center{0.f};
    float spread = 0.f;
    // The result can be ignored: with no live target both the sum and the spread are 0, which
    // yields maxZoom.
    Bounds(center, spread);
    return math::Lerp(maxZoom, minZoom, scaleSum * spread / zoomLimiter);
}

void CameraFollower::Zoom(float dt) {
    GameObject* c = cam.get();
    if (!c) return;
    engine::Transform& ct = c->transform();
    // The goal replaces the whole local position, so an offset the camera had to the side of this
    // line fades away as the zoom settles.
    const Vec3 goal = -ct.forward() * ZoomGoal();
    ct.SetLocalPosition(math::Lerp(ct.localPosition(), goal, dt * zoomSmoothSpeed));
}

LL_REGISTER_TYPE(CameraFollower, "CameraFollower") {
    t.Field("onAwake", &CameraFollower::onAwake, "start following as soon as the rig is made");
    t.Field("targets", &CameraFollower::targets, "the objects followed");
    t.Field("cam", &CameraFollower::cam, "the camera (or the view standing for it); a child of the rig");
    t.Field("movingAxes", &CameraFollower::movingAxes, "world axes followed: X = 1, Y = 2, Z = 4, summed")
        .Range(0, 7);
    t.Field("offset", &CameraFollower::offset, "rig position relative to the targets' centre, world units");
    t.Field("smoothSpeed", &CameraFollower::smoothSpeed, "approach rate of position and rotation, per second")
        .Min(0);
    t.Field("camLookingTarget", &CameraFollower::camLookingTarget,
            "turn the camera toward the centre instead of turning the rig to the angles");
    t.Field("lookingSmoothSpeed", &CameraFollower::lookingSmoothSpeed,
            "approach rate of the look, per second")
        .Min(0);
    t.Field("canRotateX", &CameraFollower::canRotateX, "angleX applies (else 0)");
    t.Field("canRotateY", &CameraFollower::canRotateY, "angleY applies (else 0)");
    t.Field("canRotateZ", &CameraFollower::canRotateZ, "angleZ applies (else 0)");
    t.Field("angleX", &CameraFollower::angleX, "goal rotation about x, degrees");
    t.Field("angleY", &CameraFollower::angleY, "goal rotation about y, degrees");
    t.Field("angleZ", &CameraFollower::angleZ, "goal rotation about z, degrees");
    t.Field("zoomFollow", &CameraFollower::zoomFollow, "dolly the camera with the targets' spread");
    t.Field("minZoom", &CameraFollower::minZoom, "camera distance at full spread, world units");
    t.Field("maxZoom", &CameraFollower::maxZoom, "camera distance with no spread, world units");
    // The lower limit keeps the divisor in ZoomGoal away from zero.
    t.Field("zoomLimiter", &CameraFollower::zoomLimiter, "weighted X spread at which minZoom is reached")
        .Min(0.001);
    t.Field("zoomSmoothSpeed", &CameraFollower::zoomSmoothSpeed, "approach rate of the distance, per second")
        .Min(0);
    t.State("follow", &CameraFollower::follow);
    t.State("centerPoint", &CameraFollower::centerPoint);
    t.State("fixedZoomActive", &CameraFollower::fixedZoomActive);
    t.State("fixedZoom", &CameraFollower::fixedZoom);
    t.State("held", &CameraFollower::held, "standing still while the player draws");
    t.Op("SetFixedZoom", &CameraFollower::SetFixedZoom);
    t.Op("StartFollow", &CameraFollower::StartFollow);
    t.Op("StopFollow", &CameraFollower::StopFollow);
    t.Op("SetInstantPoint", &CameraFollower::SetInstantPoint);
    t.Op("HoldStill", &CameraFollower::HoldStill);
    t.Op("ReleaseHold", &CameraFollower::ReleaseHold);
}

}  // namespace game
