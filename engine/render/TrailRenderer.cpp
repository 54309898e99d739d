/*
 * Records where an object has been and draws those points as a ribbon. LateUpdate expires old
 * points and adds new ones, keeping them oldest first; Collect reverses them into a scratch list,
 * has BuildRibbon fill a reused mesh for the current view, and queues it. Recording needs no
 * drawing, so the two can run at different rates.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"

namespace engine {

Material& TrailRenderer::DefaultMaterial() {
    return LineRenderer::DefaultMaterial();
}

void TrailRenderer::LateUpdate() {
    const float now = Time::time;
    // Drop what has outlived the trail's time.
    const auto alive =
        std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.birth < time; });
    // Birth order means the first live point ends the expired run. With time = 1 and now = 5,
    // points born at 3.5 and 4 go and one born at 4.5 stays; if none is alive, the list empties.
    points_.erase(points_.begin(), alive);
    // Expiry has already run, so a trail that stops emitting still shrinks away.
    if (!emitting) return;
    const Vec3 here = transform().position();
    // Distance is measured from the last recorded point, so small steps add up: with a spacing of
    // 0.1, steps of 0.04 in a straight line record on the third.
    if (points_.empty() ||
        math::SqrMagnitude(here - points_.back().position) >= minVertexDistance * minVertexDistance)
        points_.push_back(Point{here, now});
}

void TrailRenderer::Collect(const CameraView& view, DrawList& out) {
    if (points_.empty()) return;
    const Material* m = materials.empty() ? &DefaultMaterial() : drawnMaterial(0);
    if (!m) return;
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>("Trail");
        mesh_->MarkDynamic();
    }
    // Newest first, from the object itself back to the oldest point.
    scratch_.clear();
    // Joins the strip to the object, which may have moved on from the last recorded point by less
    // than the spacing.
    if (emitting) scratch_.push_back(transform().position());
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) scratch_.push_back(it->position);
    RibbonStyle style;
    style.startWidth = startWidth;
    style.endWidth = endWidth;
    style.startColor = startColor;
    style.endColor = endColor;
    style.alignment = alignment;
    style.textureMode = textureMode;
    style.transformZ = transform().forward();
    BuildRibbon(scratch_, style, view, *mesh_);
    if (mesh_->vertexCount() == 0) return;
    // The points are already in world space, so the model matrix is the identity.
    out.AddMesh(view, *mesh_, 0, *m, Mat4{1.f});
}

LL_REGISTER_TYPE(TrailRenderer, "TrailRenderer") {
    t.Base<BaseRenderer>();
    t.Field("time", &TrailRenderer::time, "seconds a point of the trail stays").Min(0);
    t.Field("minVertexDistance", &TrailRenderer::minVertexDistance, "world units between recorded points")
        .Min(0);
    t.Field("startWidth", &TrailRenderer::startWidth, "width at the object, world units").Min(0);
    t.Field("endWidth", &TrailRenderer::endWidth, "width at the oldest point, world units").Min(0);
    t.Field("startColor", &TrailRenderer::startColor, "colour at the object");
    t.Field("endColor", &TrailRenderer::endColor, "colour at the oldest point");
    t.Field("emitting", &TrailRenderer::emitting, "records new points");
    t.Field("alignment", &TrailRenderer::alignment, "View, Flat or TransformZ");
    t.Field("textureMode", &TrailRenderer::textureMode, "Stretch or Tile");
}

}  // namespace engine
