#pragma once
// A physics body. Dynamic bodies are moved by the simulation and write their pose back to the
// transform after every step; kinematic bodies follow their transform and push dynamic bodies
// out of their way. Every collider on this object or below (up to the next Rigidbody) is part
// of the body.
//
// Fields may be written directly (`rb->isKinematic = true`); the world applies them at the next
// step. Velocities, forces and poses go through the methods below.
#include <cstdint>
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Math.h"

namespace engine {

namespace detail {
struct BodyRec;
struct WorldImpl;
}  // namespace detail

// How AddForce reads its vector. All four are applied at the next step and then cleared.
enum class ForceMode {
    Force,           // newtons, over the step (mass counts)
    Acceleration,    // metres per second squared, over the step (mass ignored)
    Impulse,         // newton seconds, at once (mass counts)
    VelocityChange,  // metres per second, at once (mass ignored)
};

// World axes a body may not move along or turn about.
// Authored as a list of names: ["FreezePositionY", "FreezeRotationX", "FreezeRotationZ"];
// "FreezePosition", "FreezeRotation" and "FreezeAll" name several at once, [] or "None" none.
struct RigidbodyConstraints {
    enum Bits : uint32_t {
        None = 0,
        FreezePositionX = 1u << 0,
        FreezePositionY = 1u << 1,
        FreezePositionZ = 1u << 2,
        FreezeRotationX = 1u << 3,
        FreezeRotationY = 1u << 4,
        FreezeRotationZ = 1u << 5,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
        FreezeAll = FreezePosition | FreezeRotation,
    };
    uint32_t bits = None;

    constexpr RigidbodyConstraints() = default;
    constexpr RigidbodyConstraints(uint32_t b) : bits(b) {}
    constexpr bool Has(uint32_t b) const { return (bits & b) == b; }
    bool operator==(const RigidbodyConstraints&) const = default;

    // Names of the single flags, in bit order.
    static const std::vector<std::string>& Names();
};

template <>
struct FieldCodec<RigidbodyConstraints> {
    static const char* TypeName() { return "constraints"; }
    static void Read(RigidbodyConstraints& out, const json& j, LoadContext& ctx);
    static json Write(const RigidbodyConstraints& c);
    static void Copy(RigidbodyConstraints& d, const RigidbodyConstraints& s, const CloneMap&) { d = s; }
};

class Rigidbody : public Component {
public:
    // Authored fields.
    bool isKinematic = false;  // moved by its transform, not by forces
    bool useGravity = true;
    float mass = 1.f;           // kilograms, > 0
    float drag = 0.f;           // linear damping, 1/s: speed shrinks by drag x dt each step
    float angularDrag = 0.05f;  // the same for turning
    RigidbodyConstraints constraints;
    // Walks a flat floor: no vertical motion, turns only about the vertical axis, no gravity,
    // no contact with the floor under it. Also implied by constraints that freeze position y
    // and rotation x and z on a body without gravity. Much cheaper than a full 3D body.
    bool planar = false;
    // Two solid bodies of the same non-zero group get no contact from the physics world: the
    // game keeps them apart itself (the crowd does, for robbers). Walls, doors, other bodies
    // and every trigger still meet them as usual.
    int contactGroup = 0;
    float maxLinearVelocity = 0.f;   // metres per second after each step; 0 = no limit
    float maxAngularVelocity = 7.f;  // radians per second after each step; 0 = no limit

    // Velocity in world space, metres per second (radians per second for angular).
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    // Accumulates until the next step, where it is applied and cleared; wakes the body.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

    // The body's pose, which is its object's world pose.
    Vec3 position() const;
    Quat rotation() const;
    // Teleports: the transform changes at once, a kinematic body does not sweep (no push).
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    // Moves to the pose during the next step: a kinematic body sweeps there and pushes what it
    // meets. The transform changes at once.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // True when the body moves in the floor plane only (see `planar`).
    bool isPlanar() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct detail::WorldImpl;
    detail::BodyRec* rec_ = nullptr;  // owned by the scene's PhysicsWorld while enabled
    // Velocities asked for before the body joined a world.
    Vec3 pendingVelocity_{0.f};
    Vec3 pendingAngularVelocity_{0.f};
};

}  // namespace engine
