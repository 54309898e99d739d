#pragma once
// A box, `size` in the object's local units (scaled with the object).
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vec3 size{1.f};  // edge lengths on x, y, z; each > 0

    ColliderShape shape(const Vec3& lossyScale) const override;
};

}  // namespace engine
