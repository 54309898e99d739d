/*
 * Keeps two lists by slot, the shared materials and this renderer's clones made on demand, and
 * enters or leaves the scene's Renderer as it is enabled or disabled. Once a slot has a clone,
 * drawing uses it, so later edits to the shared material do not show here until SetSharedMaterial
 * drops the clone.
 */
#include "engine/render/BaseRenderer.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace engine {

Material* BaseRenderer::sharedMaterialAt(int index) const {
    return index >= 0 && index < materialCount() ? materials[static_cast<size_t>(index)] : nullptr;
}

void BaseRenderer::SetSharedMaterial(Material* m, int index) {
    if (index < 0) return;
    const size_t i = static_cast<size_t>(index);
    // Setting slot 2 of an empty list grows it to three, leaving slots 0 and 1 null.
    if (i >= materials.size()) materials.resize(i + 1, nullptr);
    materials[i] = m;
    if (i < own_.size()) own_[i].reset();
}

Material* BaseRenderer::materialAt(int index) {
    if (index < 0 || index >= materialCount()) return nullptr;
    const size_t i = static_cast<size_t>(index);
    if (i < own_.size() && own_[i]) return own_[i].get();
    Material* shared = materials[i];
    if (!shared) return nullptr;
    // Grows only as far as the slot asked for, so own_ can be shorter than materials and its size
    // is tested before each read.
    if (own_.size() <= i) own_.resize(i + 1);
    own_[i] = shared->Clone();
    return own_[i].get();
}

const Material* BaseRenderer::drawnMaterial(int index) const {
    if (index < 0 || index >= materialCount()) return nullptr;
    const size_t i = static_cast<size_t>(index);
    if (i < own_.size() && own_[i]) return own_[i].get();
    return materials[i];
}

bool BaseRenderer::hasPrivateMaterial(int index) const {
    return index >= 0 && static_cast<size_t>(index) < own_.size() && own_[static_cast<size_t>(index)];
}

void BaseRenderer::OnEnable() {
    if (scene()) scene()->GetSystem<Renderer>().AddRenderer(*this);
}
void BaseRenderer::OnDisable() {
    if (scene())
        if (Renderer* r = scene()->FindSystem<Renderer>()) r->RemoveRenderer(*this);
}

LL_REGISTER_TYPE(BaseRenderer, "BaseRenderer") {
    t.Base<Component>();
    t.Field("materials", &BaseRenderer::materials,
            "shared materials, one per sub-mesh (extra ones draw the last again)");
}

}  // namespace engine
