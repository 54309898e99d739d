#pragma once
// The strip of quads that LineRenderer and TrailRenderer draw through their points.
#include <vector>
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

class Mesh;

// How a line's strip is turned: towards the camera, flat on the ground (x-z plane), or
// facing its object's +z.
enum class LineAlignment { View, Flat, TransformZ };
// How the texture runs along a line: once over its whole length, or once per world unit.
enum class LineTextureMode { Stretch, Tile };

struct RibbonStyle {
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor = Color::White(), endColor = Color::White();
    LineAlignment alignment = LineAlignment::View;
    LineTextureMode textureMode = LineTextureMode::Stretch;
    Vec3 transformZ{0, 0, 1};  // the normal for TransformZ
    bool loop = false;         // join the last point to the first
};

// Rewrites `mesh` as the strip through `points` (world space), seen from `view`. Width and
// colour run from start to end along the strip's length. Fewer than two points clear it.
void BuildRibbon(const std::vector<Vec3>& points, const RibbonStyle& style, const CameraView& view,
                 Mesh& mesh);

}  // namespace engine
