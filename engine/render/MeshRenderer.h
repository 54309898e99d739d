#pragma once
// Draws the MeshFilter's mesh of its object, one material per sub-mesh. Materials past the
// last sub-mesh draw that sub-mesh again: a second "Outline" material gives a character its
// outline pass.
#include "engine/core/Object.h"
#include "engine/render/BaseRenderer.h"

namespace engine {

class MeshFilter;

class MeshRenderer : public BaseRenderer {
public:
    // The filter's low-detail mesh is drawn instead beyond this distance from the camera
    // (world units; 0 = never by distance) and whenever `lowDetail` is set (run time: a large
    // crowd asks its robbers for it).
    float lowDetailDistance = 0.f;
    bool lowDetail = false;

    void Collect(const CameraView& view, DrawList& out) override;

private:
    Ref<MeshFilter> filter_;
};

}  // namespace engine
