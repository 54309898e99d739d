#include "engine/render/ShadowBlob.h"

#include "engine/core/Registry.h"
#include "engine/render/Mesh.h"

namespace engine {

Material& ShadowBlob::DefaultMaterial() {
    // After the opaque scenery (so it lies on the floor) and before anything sorted.
    return engine::DefaultMaterial("ShadowBlob (default)", "ShadowBlob", 2450, [](Material& m) {
        m.color = Color{0.05f, 0.05f, 0.12f, 1.f};
    });
}

void ShadowBlob::Collect(const CameraView& view, DrawList& out) {
    static const std::shared_ptr<Mesh> quad = Mesh::Primitive("FlatQuad");
    const Material* m = materials.empty() ? &DefaultMaterial() : drawnMaterial(0);
    if (!m || opacity <= 0.f) return;
    Vec3 p = transform().position() + offset;
    // Lifted a hair over the floor so the depth test keeps it visible.
    p.y = groundHeight + 0.01f;
    const float d = 2.f * radius * transform().lossyScale().x;
    if (!view.SphereVisible(p, d)) return;
    const Mat4 model = glm::scale(glm::translate(Mat4{1.f}, p), Vec3{d, 1.f, d});
    out.AddMesh(view, *quad, 0, *m, model, Color{1, 1, 1, math::Clamp01(opacity)});
}

LL_REGISTER_TYPE(ShadowBlob, "ShadowBlob") {
    t.Base<BaseRenderer>();
    t.Field("radius", &ShadowBlob::radius, "radius in world units (times the object's scale)").Min(0);
    t.Field("opacity", &ShadowBlob::opacity, "darkness 0..1").Range(0, 1);
    t.Field("groundHeight", &ShadowBlob::groundHeight, "world y of the ground under the object");
    t.Field("offset", &ShadowBlob::offset, "from the object's position, world units");
}

}  // namespace engine
