/*
 * Derives a capsule shape from the authored radius, height and axis under a possibly uneven scale,
 * and registers those fields.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include "engine/core/Registry.h"

namespace engine {

ColliderShape CapsuleCollider::shape(const Vec3& lossyScale) const {
    const Vec3 a = glm::abs(lossyScale);
    // The axis indexes a vector below, so a direction outside 0 to 2 is pulled in: 5 becomes 2.
    const int axis = std::clamp(direction, 0, 2);
    // The radius follows the larger of the two other axes' scales, the height its own axis.
    const float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.axis = axis;
    s.radius = std::abs(radius) * across;
    // Needs s.radius to be set already. A height too short for both caps is raised: radius 0.5 and
    // height 0.6 at scale 1 give 1.0, a sphere.
    s.height = std::max(std::abs(height) * a[axis], 2.f * s.radius);
    return s;
}

LL_REGISTER_TYPE(CapsuleCollider, "CapsuleCollider") {
    t.Base<Collider>();
    t.Field("radius", &CapsuleCollider::radius, "local units").Min(0);
    t.Field("height", &CapsuleCollider::height, "end to end, caps included, local units").Min(0);
    t.Field("direction", &CapsuleCollider::direction, "axis: 0 = x, 1 = y, 2 = z").Range(0, 2);
}

}  // namespace engine
