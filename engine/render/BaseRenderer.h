#pragma once
// Base of every component that draws (MeshRenderer, SpriteRenderer, LineRenderer,
// TrailRenderer, ParticleSystem). Holds the materials: `materials` are the shared ones as
// authored; material() hands out this renderer's private copy, made on first ask and used
// from then on, so that changing it affects this renderer alone.
#include <memory>
#include <vector>
#include "engine/core/Component.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

namespace engine {

class BaseRenderer : public Component {
public:
    std::vector<Material*> materials;  // shared materials, one per sub-mesh

    // The shared material of slot 0 (null when there is none).
    Material* sharedMaterial() const { return sharedMaterialAt(0); }
    Material* sharedMaterialAt(int index) const;
    // Puts a shared material in slot 0 (or `index`), dropping this renderer's copy of it.
    void SetSharedMaterial(Material* m, int index = 0);

    // This renderer's own copy of slot 0 (or `index`), made from the shared one on first ask.
    // Null when the slot has no material.
    Material* material() { return materialAt(0); }
    Material* materialAt(int index);
    // What slot `index` draws with: the private copy if one was made, else the shared one.
    const Material* drawnMaterial(int index) const;
    int materialCount() const { return static_cast<int>(materials.size()); }
    bool hasPrivateMaterial(int index) const;

    // Adds what this renderer draws for `view`. Called only for active, enabled renderers
    // whose layer the camera draws.
    virtual void Collect(const CameraView& view, DrawList& out) = 0;

    void OnEnable() override;
    void OnDisable() override;

    size_t rendererIndex = SIZE_MAX;  // slot in the Renderer's list (kept by the Renderer)

private:
    std::vector<std::unique_ptr<Material>> own_;  // private copies, by slot
};

}  // namespace engine
