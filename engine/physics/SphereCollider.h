#pragma once
// A sphere; the radius scales with the largest axis of the object's scale.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // local units, > 0

    ColliderShape shape(const Vec3& lossyScale) const override;
};

}  // namespace engine
