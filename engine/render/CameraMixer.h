#pragma once
// A virtual-camera mixer: its direct children, in order, are the views (a VirtualCamera on
// each), and every child has a blend weight. Once a frame, after every LateUpdate and before
// drawing, the driven camera takes the weighted blend of the views:
// - position, field of view and orthographic size are weighted averages;
// - rotations are weighted sums of quaternions, each turned onto the same side as the first
//   weighted one (q and -q are the same rotation), then normalised;
// - the lens is orthographic when the heaviest view's is.
// Negative weights count as 0; children without an active VirtualCamera are skipped. When no
// weight is left the camera stays where it is.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;
class VirtualCamera;

class CameraMixer : public Component {
public:
    Ref<Camera> camera;          // the camera posed; when missing, the main camera
    std::vector<float> weights;  // by child index; missing entries read as 0

    // The number of child views (children of the mixer's object, read afresh each call).
    int ChildCount() const;
    // The view of child i; null when that child has none (or i is out of range).
    VirtualCamera* ChildView(int i) const;
    float GetWeight(int i) const;
    // Grows the list as needed; out-of-range negative indices are ignored.
    void SetWeight(int i, float weight);

    // The blend of the views by the weights; false when the weights leave nothing to show.
    struct Blend {
        Vec3 position{0.f};
        Quat rotation{1.f, 0.f, 0.f, 0.f};
        float fieldOfView = 60.f;
        float orthographicSize = 5.f;
        bool orthographic = false;
    };
    bool ComputeBlend(Blend& out) const;
    // Poses the camera with the blend (the mixer system calls this every frame).
    void Apply();

    void Awake() override;
};

}  // namespace engine
