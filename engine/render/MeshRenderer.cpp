/*
 * Culls the object by a bounding sphere, picks the full or the low-detail mesh, and adds one draw
 * per material that isn't null.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include "engine/core/Registry.h"
#include "engine/render/MeshFilter.h"

namespace engine {

void MeshRenderer::Collect(const CameraView& view, DrawList& out) {
    if (!filter_) filter_ = GetComponent<MeshFilter>();
    MeshFilter* f = filter_.get();
    Mesh* mesh = f ? f->mesh() : nullptr;
    if (!mesh || mesh->vertexCount() == 0 || materials.empty()) return;
    const Mat4& model = transform().localToWorldMatrix();
    // Culling by the bounds' sphere; the outline hull is a little larger than the mesh.
    const Bounds& b = mesh->bounds();
    const Vec3 centre = Vec3(model * Vec4(b.center, 1.f));
    // The longest matrix column is the largest axis scale, so the sphere still covers a mesh
    // stretched one way. A Capsule at scale (1, 2, 1) has half-diagonal 1.22, giving a radius of
    // 1.22 * 2 * 1.1 + 0.1, about 2.8.
    const float scale =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    if (!view.SphereVisible(centre, glm::length(b.extents) * scale * 1.1f + 0.1f)) return;
    if (Mesh* low = f->lowDetailMesh(); low && low->vertexCount() > 0) {
        // Compares squared distances, which spares a square root.
        const bool far = lowDetailDistance > 0.f && glm::dot(centre - view.position, centre - view.position) >
                                                        lowDetailDistance * lowDetailDistance;
        if (lowDetail || far) mesh = low;
    }
    const int subs = mesh->subMeshCount();
    for (int i = 0; i < materialCount(); ++i) {
        const Material* m = drawnMaterial(i);
        if (!m) continue;
        // With two materials and one sub-mesh, i = 0 and i = 1 both draw sub-mesh 0.
        out.AddMesh(view, *mesh, std::min(i, subs - 1), *m, model);
    }
}

LL_REGISTER_TYPE(MeshRenderer, "MeshRenderer") {
    t.Base<BaseRenderer>();
    t.Field("lowDetailDistance", &MeshRenderer::lowDetailDistance,
            "beyond this distance from the camera the low-detail mesh is drawn; 0 = never")
        .Min(0);
    t.State("lowDetail", &MeshRenderer::lowDetail, "draws the low-detail mesh");
}

}  // namespace engine
