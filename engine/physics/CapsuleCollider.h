#pragma once
// A capsule along one local axis: `height` end to end (caps included), `radius` of the caps.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;  // local units, > 0
    float height = 2.f;   // local units, end to end; never less than 2 x radius in effect
    int direction = 1;    // axis: 0 = x, 1 = y, 2 = z

    ColliderShape shape(const Vec3& lossyScale) const override;
};

}  // namespace engine
