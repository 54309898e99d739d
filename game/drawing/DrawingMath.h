#pragma once
// The two pieces of geometry behind the drawing control: the lasso's inside test and the
// resampling of a drawn path into even steps. Both work on the ground plane (x and z).
#include <span>
#include <vector>
#include "engine/core/Math.h"

namespace game {

// Even-odd crossing test of p against the closed polygon `polyPoints`, using x and z only.
// An edge counts when p.z lies in [zi, zj) or [zj, zi) (lower end in, upper end out), so a
// corner at exactly p.z is counted once. Fewer than three points contain nothing.
bool PolygonContains(std::span<const engine::Vec3> polyPoints, const engine::Vec3& p);

// Walks the path from its first point in steps of `step` units and writes the walker's
// positions to `out` (emptied first). A target closer than about 0.316 units (squared
// distance 0.1 or less) is jumped to instead; the walker carries its overshoot into the next
// segment and its last position is never written, so the result ends up to ~0.3 units short
// of the last point. A one-point path gives that point; an empty one gives nothing.
void ResamplePath(std::span<const engine::Vec3> points, std::vector<engine::Vec3>& out, float step = 0.1f);

}  // namespace game
