/*
 * Links a collider to the body it moves with, computes its world box, and enters it in the scene's
 * PhysicsWorld while it is enabled.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// Walks up from the collider's own object and takes the first enabled body. Nothing is cached, so
// enabling a body or changing parents shows at the next call.
Rigidbody* Collider::attachedRigidbody() const {
    for (const GameObject* g = &gameObject(); g; g = g->parent())
        for (auto& c : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->enabled()) return rb;
    return nullptr;
}

Aabb Collider::bounds() const {
    const Transform& t = transform();
    const ColliderShape s = shape(t.lossyScale());
    // The centre goes through the whole transform, whereas the shape already carries the scale and
    // needs only the rotation below.
    const Vec3 c = t.TransformPoint(center);
    const glm::mat3 r = glm::mat3_cast(t.rotation());
    Vec3 half{0.f};
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            // Extent of a rotated box on each world axis: sum of |rotated half axes|.
            for (int i = 0; i < 3; ++i) half += glm::abs(r[i] * s.halfExtents[i]);
            break;
        case ColliderShape::Kind::Sphere:
            half = Vec3{s.radius};
            break;
        case ColliderShape::Kind::Capsule: {
            // Half the length between the cap centres. Height 2 and radius 0.5 give 0.5, so an
            // upright capsule has half extents (0.5, 1, 0.5).
            const float segment = std::max(0.f, s.height * 0.5f - s.radius);
            half = glm::abs(r[s.axis] * segment) + Vec3{s.radius};
            break;
        }
    }
    return Aabb{c - half, c + half};
}

void Collider::OnEnable() {
    if (Scene* s = scene()) s->GetSystem<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    // The world may be absent by now, in which case there is nothing to leave.
    if (Scene* s = scene())
        if (auto* w = s->FindSystem<PhysicsWorld>()) w->RemoveCollider(*this);
}

LL_REGISTER_TYPE(Collider, "Collider") {
    t.Base<Component>();
    t.Field("isTrigger", &Collider::isTrigger, "reports overlaps instead of blocking");
    t.Field("center", &Collider::center, "shape centre in the object's local space");
}

}  // namespace engine
