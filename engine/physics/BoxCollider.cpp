/*
 * Derives a box shape from the authored size and the object's scale, and registers that size as a
 * field.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Registry.h"

namespace engine {

ColliderShape BoxCollider::shape(const Vec3& lossyScale) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    // A mirrored object keeps a positive box: size 2 at scale -3 gives a half extent of 3.
    s.halfExtents = glm::abs(size * lossyScale) * 0.5f;
    return s;
}

LL_REGISTER_TYPE(BoxCollider, "BoxCollider") {
    t.Base<Collider>();
    t.Field("size", &BoxCollider::size, "edge lengths on x, y, z in local units");
}

}  // namespace engine
