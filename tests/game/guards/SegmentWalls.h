#pragma once
// Walls as segments on the ground plane: an exact, physics-free answer to sight rays, with a
// count of the rays asked for.
#include <cmath>
#include <optional>
#include <vector>
#include "game/guards/ViewCone.h"

namespace guards_test {

struct Segment {
    engine::Vec2 a, b;  // x, z
};

class SegmentWalls : public game::SightRay {
public:
    std::vector<Segment> walls;
    mutable int casts = 0;

    bool Cast(const engine::Vec3& origin, const engine::Vec3& dir, float maxDistance, engine::Vec3& point,
              float& distance) const override {
        ++casts;
        std::optional<float> best;
        const engine::Vec2 o{origin.x, origin.z}, d{dir.x, dir.z};
        for (const Segment& s : walls) {
            const engine::Vec2 e = s.b - s.a;
            const float denom = d.x * e.y - d.y * e.x;
            if (std::fabs(denom) < 1e-9f) continue;
            const engine::Vec2 w = s.a - o;
            const float t = (w.x * e.y - w.y * e.x) / denom;
            const float u = (w.x * d.y - w.y * d.x) / denom;
            if (t < 0.f || t > maxDistance || u < 0.f || u > 1.f) continue;
            if (!best || t < *best) best = t;
        }
        if (!best) return false;
        distance = *best;
        point = origin + dir * *best;
        return true;
    }
};

}  // namespace guards_test
