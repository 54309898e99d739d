/*
 * Turns a list of points into a textured, coloured strip of quads. It drops repeated points,
 * measures the distance along the line, then places two vertices per point on either side of it
 * and joins neighbouring pairs with triangles.
 */
#include "engine/render/Ribbon.h"

#include "engine/core/Registry.h"
#include "engine/render/Mesh.h"

namespace engine {

void BuildRibbon(const std::vector<Vec3>& input, const RibbonStyle& style, const CameraView& view,
                 Mesh& mesh) {
    // Repeated points would give no direction: keep the first of each run.
    std::vector<Vec3> pts;
    pts.reserve(input.size() + 1);
    // The limit applies to the squared distance, so points closer than about 0.00001 units merge.
    // Each is compared with the last point kept, so tiny steps still add up.
    for (const Vec3& p : input)
        if (pts.empty() || math::SqrMagnitude(p - pts.back()) > 1e-10f) pts.push_back(p);
    if (style.loop && pts.size() > 2) pts.push_back(pts.front());
    // Cleared before the early return, so a line that shrinks below two points leaves no old strip
    // behind.
    mesh.Clear();
    if (pts.size() < 2) return;

    const size_t n = pts.size();
    std::vector<float> along(n, 0.f);
    // Points at 0, 3 and 5 along a straight line give distances 0, 3, 5, hence t values of 0, 0.6
    // and 1.
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::length(pts[i] - pts[i - 1]);
    const float total = along.back() > 0.f ? along.back() : 1.f;

    std::vector<Vec3> verts, normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> tris;
    verts.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // A closed loop has at least three points plus the repeated first one. Both ends of the
        // seam then use pts[n - 2] and pts[1] as neighbours, so their tangents agree.
        const bool closed = style.loop && n > 3;
        Vec3 prev = i > 0 ? pts[i - 1] : (closed ? pts[n - 2] : pts[i]);
        Vec3 next = i + 1 < n ? pts[i + 1] : (closed ? pts[1] : pts[i]);
        const Vec3 tangent = math::Normalized(next - prev);
        Vec3 facing;
        switch (style.alignment) {
            case LineAlignment::View:
                facing = view.orthographic ? -view.forward : math::Normalized(view.position - pts[i]);
                break;
            case LineAlignment::Flat:
                facing = Vec3{0, 1, 0};
                break;
            case LineAlignment::TransformZ:
                facing = style.transformZ;
                break;
        }
        Vec3 side = math::Normalized(glm::cross(tangent, facing));
        // A line running straight along the facing direction has a zero cross product; the z axis
        // then supplies a sideways direction.
        if (side == Vec3{0.f}) side = math::Normalized(glm::cross(tangent, Vec3{0, 0, 1}));
        const float t = along[i] / total;
        const float w = style.startWidth + (style.endWidth - style.startWidth) * t;
        const Color c = Color::Lerp(style.startColor, style.endColor, t);
        const float u = style.textureMode == LineTextureMode::Tile ? along[i] : t;
        verts.push_back(pts[i] - side * (w * 0.5f));
        verts.push_back(pts[i] + side * (w * 0.5f));
        normals.push_back(facing);
        normals.push_back(facing);
        uvs.push_back({u, 0.f});
        uvs.push_back({u, 1.f});
        colors.push_back(c);
        colors.push_back(c);
        if (i + 1 < n) {
            // Point i owns vertices 2i and 2i + 1, so i = 1 gives triangles 2, 4, 3 and 3, 4, 5.
            const uint32_t a = static_cast<uint32_t>(i * 2);
            tris.insert(tris.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
    }
    mesh.SetVertices(verts);
    mesh.SetNormals(normals);
    mesh.SetUVs(uvs);
    mesh.SetColors(colors);
    mesh.SetTriangles(tris);
}

LL_REGISTER_ENUM(LineAlignment, "View", "Flat", "TransformZ");
LL_REGISTER_ENUM(LineTextureMode, "Stretch", "Tile");

}  // namespace engine
