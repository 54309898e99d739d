#include "game/drawing/DrawingMath.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;

bool PolygonContains(std::span<const Vec3> polyPoints, const Vec3& p) {
    const size_t n = polyPoints.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec3& a = polyPoints[i];
        const Vec3& b = polyPoints[j];
        const bool spans = (p.z >= a.z && p.z < b.z) || (p.z >= b.z && p.z < a.z);
        // `spans` implies a.z != b.z, so the division is safe.
        if (spans && p.x < a.x + (p.z - a.z) * (b.x - a.x) / (b.z - a.z)) inside = !inside;
    }
    return inside;
}

void ResamplePath(std::span<const Vec3> points, std::vector<Vec3>& out, float step) {
    out.clear();
    if (points.empty()) return;
    Vec3 walker = points[0];
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec3& from = points[i];
        const Vec3& target = points[i + 1];
        const float targetSq = engine::math::SqrMagnitude(target - walker);
        if (targetSq > 0.1f) {
            const Vec3 dir = engine::math::Normalized(target - walker);
            // The walker leaves the disc of radius |target - walker| around `from` after at most
            // (that radius + its distance from `from`) / step steps; the bound also stops a
            // walker whose steps vanish in float precision far from the origin (and bad data).
            const float steps = (std::sqrt(targetSq) + engine::math::Magnitude(from - walker)) / step;
            const size_t maxSteps = std::isfinite(steps) ? static_cast<size_t>(std::min(steps, 1e6f)) + 2 : 0;
            for (size_t k = 0; k < maxSteps && engine::math::SqrMagnitude(from - walker) < targetSq; ++k) {
                out.push_back(walker);
                walker += dir * step;
            }
        } else {
            out.push_back(walker);
            walker = target;
        }
    }
    if (out.empty()) out.push_back(points[0]);
}

}  // namespace game
