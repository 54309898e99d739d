#pragma once
// A half-line: where picking and physics queries start and the way they go.
#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vec3 origin{0.f};
    Vec3 direction{0.f, 0.f, 1.f};  // unit length when made by the engine

    Ray() = default;
    Ray(const Vec3& o, const Vec3& d) : origin(o), direction(math::Normalized(d)) {}
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
