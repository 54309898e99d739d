/*
 * Builds a sphere shape from the authored radius and the object's scale, and registers that radius
 * as a field.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Registry.h"

namespace engine {

ColliderShape SphereCollider::shape(const Vec3& lossyScale) const {
    const Vec3 a = glm::abs(lossyScale);
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    // Radius 0.5 at scale (1, -3, 2) gives 1.5.
    s.radius = std::abs(radius) * std::max(a.x, std::max(a.y, a.z));
    return s;
}

LL_REGISTER_TYPE(SphereCollider, "SphereCollider") {
    t.Base<Collider>();
    t.Field("radius", &SphereCollider::radius, "local units").Min(0);
}

}  // namespace engine
