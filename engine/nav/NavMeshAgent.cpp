/*
 * Walks a game object over a navigation mesh towards a requested point. A request is planned into
 * a corridor of polygons, and each update then pulls corners from that corridor, steers at the
 * first one, slides along the surface and writes the result to the body or transform. The
 * corridor's polygons belong to the mesh held beside it, so the two are replaced together or the
 * path is dropped. The last position the agent reached is remembered, which lets an update notice
 * an outside move and plan again.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/NavCorridor.h"
#include "engine/nav/NavMeshWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
// Limits both the search and the corridor, so a path found within it is not cut by SetCorridor.
constexpr int kMaxPath = 512;
constexpr int kMaxCorners = 32;
constexpr float kArrived = 0.01f;    // metres: closer than this is there
constexpr float kMovedAway = 1e-3f;  // metres: the transform was moved by someone else

float Horizontal(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
}  // namespace

NavMeshAgent::NavMeshAgent() : corridor_(std::make_unique<NavCorridor>(kMaxPath)) {}
NavMeshAgent::~NavMeshAgent() = default;

bool NavMeshAgent::SetDestination(const Vec3& target) {
    // Keeps the point as asked for, not the reachable end in destination_, so that a later replan
    // in Update tries for the real target again.
    requested_ = target;
    if (Plan(transform().position(), target)) return true;
    ResetPath();
    return false;
}

// On failure mesh_ may already have changed while the corridor is still the old one, so callers
// must follow a false result with ResetPath.
bool NavMeshAgent::Plan(const Vec3& from, const Vec3& target) {
    auto* world = scene() ? scene()->FindSystem<NavMeshWorld>() : nullptr;
    mesh_ = world ? world->MeshAt(from) : nullptr;
    if (!mesh_) return false;
    const NavBackend& nav = mesh_->backend();
    const Vec3 ext = mesh_->searchExtents();
    NavPolyRef startRef = 0, endRef = 0;
    Vec3 start, end;
    if (!nav.FindNearestPoly(from, ext, startRef, start) || !startRef) return false;
    if (!nav.FindNearestPoly(target, ext, endRef, end) || !endRef) return false;
    std::vector<NavPolyRef> path;
    bool searchPartial = false;
    if (!nav.FindPath(startRef, endRef, start, end, kMaxPath, path, searchPartial) || path.empty())
        return false;
    partial_ = path.back() != endRef;
    // Out of reach: head for the reachable point nearest the destination.
    if (partial_) end = nav.ClosestPointOnPoly(path.back(), end);
    // Reset must come first: it sets the position but also shrinks the path to one polygon and the
    // target to the start, which SetCorridor then replaces.
    corridor_->Reset(startRef, start);
    corridor_->SetCorridor(end, path);
    destination_ = end;
    lastPosition_ = start;
    // Must be set before the loop below, because Corners() returns nothing without a path and
    // remaining_ would stay 0.
    hasPath_ = true;
    remaining_ = 0.f;
    Vec3 prev = lastPosition_;
    for (const Vec3& c : Corners()) {
        remaining_ += glm::distance(prev, c);
        prev = c;
    }
    return true;
}

void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    partial_ = false;
    velocity_ = Vec3{0.f};
    remaining_ = 0.f;
}

// The checks come before any change, so a failed warp leaves position and path alone. The search
// radius is twice the agent height, 4 m at the default 2 m.
bool NavMeshAgent::Warp(const Vec3& position) {
    auto* world = scene() ? scene()->FindSystem<NavMeshWorld>() : nullptr;
    std::shared_ptr<NavMesh> mesh = world ? world->MeshAt(position) : nullptr;
    Vec3 onMesh;
    if (!mesh || !mesh->SamplePosition(position, mesh->searchExtents().y, onMesh)) return false;
    ResetPath();
    mesh_ = mesh;
    lastPosition_ = onMesh;
    MoveTo(onMesh, transform().rotation());
    return true;
}

std::vector<Vec3> NavMeshAgent::pathCorners() const {
    if (!hasPath_) return {};
    return Corners();
}

std::vector<Vec3> NavMeshAgent::Corners() const {
    if (!mesh_ || !hasPath_) return {};
    return corridor_->FindCorners(mesh_->backend(), kMaxCorners);
}

void NavMeshAgent::MoveTo(const Vec3& position, const Quat& rotation) {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (rb && rb->isKinematic) {
        rb->MovePosition(position);
        rb->MoveRotation(rotation);
    } else {
        transform().SetPositionAndRotation(position, rotation);
    }
}

void NavMeshAgent::Update() {
    if (!hasPath_) return;
    auto* world = scene() ? scene()->FindSystem<NavMeshWorld>() : nullptr;
    if (!world || !world->Contains(mesh_.get())) {
        ResetPath();  // the mesh went with its level
        return;
    }
    const Vec3 pos = transform().position();
    // Height is ignored in the comparison. After a successful replan the corridor starts at the
    // new place and this same update goes on walking.
    if (Horizontal(pos, lastPosition_) > kMovedAway && !Plan(pos, requested_)) {
        ResetPath();  // moved off the mesh by someone else
        return;
    }
    const float dt = Time::deltaTime;
    // The path survives a stop. Returning on a zero dt also protects the division by dt further
    // down.
    if (isStopped || dt <= 0.f) {
        velocity_ = Vec3{0.f};
        return;
    }
    const std::vector<Vec3> corners = Corners();
    const Vec3 here = lastPosition_;
    remaining_ = 0.f;
    for (size_t i = 0; i < corners.size(); ++i)
        remaining_ += glm::distance(i == 0 ? here : corners[i - 1], corners[i]);
    const float toGo = remaining_ - stoppingDistance;
    if (corners.empty() || toGo <= kArrived) {
        velocity_ = Vec3{0.f};
        return;
    }
    // Steer at the next corner; brake so as to stop where the path ends.
    const Vec3 dir = math::Normalized(corners[0] - here);
    float want = speed;
    // From v² = 2ad: with acceleration 8 and 1 m to go, the speed is capped at 4 m/s. toGo is
    // above kArrived here, so the root is of a positive number unless acceleration is negative.
    if (autoBraking) want = std::min(want, std::sqrt(2.f * acceleration * toGo));
    velocity_ = math::MoveTowards(velocity_, dir * want, acceleration * dt);
    Vec3 step = velocity_ * dt;
    if (glm::length(step) > toGo) step = math::Normalized(step) * toGo;
    const Vec3 wanted = here + step;
    // If the move fails the corridor keeps its position, so the displacement and the velocity
    // below come out as zero.
    corridor_->MovePosition(mesh_->backend(), wanted);
    const Vec3 moved = corridor_->position();
    // Taken from the distance really covered, so speed lost by sliding along an edge is not
    // carried into the next update.
    velocity_ = (moved - here) / dt;
    Quat rot = transform().rotation();
    const Vec3 flat{velocity_.x, 0.f, velocity_.z};
    // Below about 0.0001 m/s there is no usable heading, so the rotation is kept.
    if (updateRotation && glm::dot(flat, flat) > 1e-8f)
        rot = math::RotateTowards(rot, math::LookRotation(flat), angularSpeed * dt);
    lastPosition_ = moved;
    remaining_ = std::max(0.f, remaining_ - glm::distance(here, moved));
    MoveTo(moved, rot);
}

LL_REGISTER_TYPE(NavMeshAgent, "NavMeshAgent") {
    t.Base<Component>();
    t.Field("speed", &NavMeshAgent::speed, "m/s").Min(0);
    t.Field("acceleration", &NavMeshAgent::acceleration, "m/s^2").Min(0);
    t.Field("angularSpeed", &NavMeshAgent::angularSpeed, "degrees per second").Min(0);
    t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance, "metres short of the destination").Min(0);
    t.Field("autoBraking", &NavMeshAgent::autoBraking, "slow down to stop at the destination");
    t.Field("updateRotation", &NavMeshAgent::updateRotation, "turn towards the walking direction");
    t.Field("isStopped", &NavMeshAgent::isStopped, "halts the agent, keeping its path");
    // The bool result is dropped here, as it is for Warp.
    t.OpFn("SetDestination", ArgKind::Vec3,
           [](NavMeshAgent& a, const Value& v) { a.SetDestination(ValueAs<Vec3>(v)); });
    t.OpFn("Warp", ArgKind::Vec3, [](NavMeshAgent& a, const Value& v) { a.Warp(ValueAs<Vec3>(v)); });
    t.Op("ResetPath", &NavMeshAgent::ResetPath);
}

}  // namespace engine
