/*
 * Turns a list of points into a ribbon mesh, built anew for each view that collects it because the
 * ribbon can face the camera. Collect picks the material, brings the points into world space, has
 * BuildRibbon fill the component's own mesh, culls the result and adds it to the draw list.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Registry.h"
#include "engine/render/Mesh.h"

namespace engine {

Material& LineRenderer::DefaultMaterial() {
    return engine::DefaultMaterial("Line (default)", "Line", 3000);
}

void LineRenderer::SetPositionCount(int count) {
    // A negative count would become a huge size in the cast below.
    if (count < 0) count = 0;
    const Vec3 fill = positions.empty() ? Vec3{0.f} : positions.back();
    positions.resize(static_cast<size_t>(count), fill);
}

// Never grows the list: an index outside it is ignored, so SetPositionCount has to make room
// first.
void LineRenderer::SetPosition(int index, const Vec3& p) {
    if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : Vec3{0.f};
}

void LineRenderer::Collect(const CameraView& view, DrawList& out) {
    if (positions.size() < 2) return;
    // Only an empty list falls back to the shared default; a null from the first slot means
    // nothing is drawn.
    const Material* m = materials.empty() ? &DefaultMaterial() : drawnMaterial(0);
    if (!m) return;
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>("Line");
        mesh_->MarkDynamic();
    }
    const std::vector<Vec3>* pts = &positions;
    // The ribbon is built in world space, so local points are converted into world_, a member
    // whose memory is reused from call to call. The authored positions stay untouched.
    if (!useWorldSpace) {
        world_.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i) world_[i] = transform().TransformPoint(positions[i]);
        pts = &world_;
    }
    RibbonStyle style;
    style.startWidth = startWidth;
    style.endWidth = endWidth;
    style.startColor = startColor;
    style.endColor = endColor;
    style.alignment = alignment;
    style.textureMode = textureMode;
    style.transformZ = transform().forward();
    style.loop = loop;
    BuildRibbon(*pts, style, view, *mesh_);
    if (mesh_->vertexCount() == 0) return;
    const Bounds& b = mesh_->bounds();
    // The length of the half-size is the radius of a sphere around the whole box: extents (3, 4,
    // 0) give 5.
    if (!view.SphereVisible(b.center, glm::length(b.extents))) return;
    // The vertices are already in world space, so an object matrix here would move them twice.
    out.AddMesh(view, *mesh_, 0, *m, Mat4{1.f});
}

LL_REGISTER_TYPE(LineRenderer, "LineRenderer") {
    t.Base<BaseRenderer>();
    t.Field("positions", &LineRenderer::positions, "points of the line");
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace,
            "points are in world space (else in the object's space)");
    t.Field("loop", &LineRenderer::loop, "join the last point to the first");
    t.Field("startWidth", &LineRenderer::startWidth, "width at the first point, world units").Min(0);
    t.Field("endWidth", &LineRenderer::endWidth, "width at the last point, world units").Min(0);
    t.Field("startColor", &LineRenderer::startColor, "colour at the first point");
    t.Field("endColor", &LineRenderer::endColor, "colour at the last point");
    t.Field("alignment", &LineRenderer::alignment,
            "View (faces the camera), Flat (on the ground), TransformZ");
    t.Field("textureMode", &LineRenderer::textureMode,
            "Stretch (once along the line) or Tile (once per world unit)");
}

}  // namespace engine
