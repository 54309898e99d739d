#pragma once
// The scene's physics (Bullet), stepped at Time::fixedDeltaTime. Get it with
// scene.GetSystem<PhysicsWorld>(); Rigidbody and Collider components join it by themselves.
//
// Each fixed step: push every changed transform and field to the bodies, apply the forces
// gathered since the last step, step, write dynamic bodies' poses back to their transforms,
// then report trigger overlaps that began or ended.
//
// Triggers. A pair of colliders counts when at least one is a trigger and at least one belongs
// to a Rigidbody (dynamic or kinematic): trigger against trigger and kinematic against static
// included; two colliders of the same body never pair. OnTriggerEnter/OnTriggerExit(other) go
// to every enabled component of each collider's object, and of its body's object when that
// is another one. Events are sorted (exits first, then by the colliders' ids) so runs repeat
// exactly. A collider disabled, deactivated or moved out reports its exits at the next step;
// one enabled or moved in reports its enters at the next step. Switching isTrigger keeps an
// overlap with a trigger volume. A destroyed collider reports its exits to the other side when
// it is destroyed (the end of the frame), since nothing would be left to hand over later.
#include <memory>
#include <vector>
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class Rigidbody;
namespace detail {
struct WorldImpl;
}

// Where the steps' processor time went, in seconds since the last reset (benchmarks read it).
struct PhysicsStepTimes {
    double bullet = 0.0;   // Bullet's own step: collision detection, solver, integration
    double wrapper = 0.0;  // ours around it: syncing transforms and fields, moves, write-back, triggers
    double groups = 0.0;   // the group solvers' contacts (see GroupSolver)
    int steps = 0;
};

// The game's own solver for the bodies of one contact group (a crowd of thousands): Bullet's
// dynamics would spend more on them than everything else together. While one is set for a
// group, the group's planar dynamic bodies are moved by the world itself (velocity times the
// step, after the forces) and are kinematic objects to Bullet, which still reports their
// triggers and answers queries about them but gives them no contacts: the solver owns them
// all, walls and doors included. In every step, in this order:
//   forces applied -> SolveVelocities(dt) -> the group's bodies moved -> SolvePositions(dt)
//   -> Bullet's step for everything else.
// Velocities and poses go through Rigidbody's methods as usual (a correction after the move
// should use MovePosition: it is not a teleport).
class GroupSolver {
public:
    virtual ~GroupSolver() = default;
    virtual void SolveVelocities(float dt) = 0;
    virtual void SolvePositions(float dt) = 0;
};

class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    void OnFixedStep(Scene&) override;
    void OnComponentDestroyed(Component& c) override;

    // Pushes moved transforms and newly enabled colliders and bodies to Bullet (done before every
    // query; each step also applies fields written since the last step).
    void SyncTransforms();
    // One step of `dt` seconds (OnFixedStep uses Time::fixedDeltaTime).
    void Step(float dt);

    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                 LayerMask mask, QueryTriggerInteraction q);
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                       LayerMask mask, QueryTriggerInteraction q);
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                         QueryTriggerInteraction q, bool fixedOnly = false);
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance, LayerMask mask, QueryTriggerInteraction q);

    // Trigger pairs overlapping after the last step (for tests and debugging).
    int triggerPairCount() const;
    // Bullet objects in the world (bodies and stand-alone colliders).
    int objectCount() const;
    // Broadphase pairs after the last step (tests: planar bodies do not pair with the floor).
    int pairCount() const;

    // Sets (or with null, clears) the solver of the bodies of `contactGroup` (> 0); the bodies
    // change hands at the next step. The solver must outlive its registration.
    void SetGroupSolver(int contactGroup, GroupSolver* solver);
    GroupSolver* groupSolver(int contactGroup) const;

    const PhysicsStepTimes& stepTimes() const { return times_; }
    void ResetStepTimes() { times_ = {}; }

    // Component hooks.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);

private:
    std::unique_ptr<detail::WorldImpl> impl_;
    PhysicsStepTimes times_;
};

}  // namespace engine
