#pragma once
// A soft round shadow on the ground under its object: cheaper and friendlier than real
// shadows. All blobs share one material, so a crowd's shadows are one instanced draw.
#include "engine/render/BaseRenderer.h"

namespace engine {

class ShadowBlob : public BaseRenderer {
public:
    float radius = 0.45f;      // world units, times the object's scale
    float opacity = 0.35f;     // 0..1
    float groundHeight = 0.f;  // world y of the ground the blob lies on
    Vec3 offset{0.f};          // from the object's position, world units

    void Collect(const CameraView& view, DrawList& out) override;
    // The material used when `materials` is empty (ShadowBlob shader, black, queue 2450).
    static Material& DefaultMaterial();
};

}  // namespace engine
