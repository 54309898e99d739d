#pragma once
// Base of the collision shapes. A collider belongs to the nearest enabled Rigidbody on its
// object or an ancestor and moves with it; with no such body it is static. Trigger colliders
// report OnTriggerEnter/OnTriggerExit instead of blocking (see PhysicsWorld.h for the rules).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody;
namespace detail {
struct ColliderRec;
struct WorldImpl;
}  // namespace detail

// An axis-aligned box in world space.
struct Aabb {
    Vec3 min{0.f};
    Vec3 max{0.f};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    bool Contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    bool Intersects(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

// The shape of a collider in its own space, with its object's scale applied.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 halfExtents{0.5f};  // box
    float radius = 0.5f;     // sphere, capsule
    float height = 2.f;      // capsule, end to end (at least 2 x radius)
    int axis = 1;            // capsule: 0 = x, 1 = y, 2 = z
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    // Authored fields.
    bool isTrigger = false;  // reports overlaps instead of blocking
    Vec3 center{0.f};        // shape centre in the object's local space (scaled with it)

    // The body this collider moves with (nearest enabled Rigidbody on its object or above).
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape.
    Aabb bounds() const;
    // The shape in this object's space, scaled by the object's lossy scale.
    virtual ColliderShape shape(const Vec3& lossyScale) const = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct detail::WorldImpl;
    detail::ColliderRec* rec_ = nullptr;  // owned by the scene's PhysicsWorld while enabled
};

}  // namespace engine
