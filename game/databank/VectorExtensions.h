#pragma once
// Copies of a 3-vector with one coordinate replaced. OverrideY(v, 0) puts a point on the ground.
#include "engine/core/Math.h"

namespace game {

struct VectorExtensions {
    static engine::Vec3 OverrideX(engine::Vec3 v, float x) {
        v.x = x;
        return v;
    }
    static engine::Vec3 OverrideY(engine::Vec3 v, float y) {
        v.y = y;
        return v;
    }
};

}  // namespace game
