#pragma once
// Puts four markers where the main camera's view corners meet the ground plane, every frame:
// bottom-left, bottom-right, top-left, top-right. A corner whose ray misses the plane (a camera
// tilted up to the sky) leaves its marker where it was.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"

namespace game {

class CameraLimiter : public engine::Component {
public:
    static constexpr float kRayLength = 1000.f;

    engine::LayerMask waterPlaneMask = engine::LayerMask::Nothing();  // the ground plane's layers
    // The four corner markers: bottom-left, bottom-right, top-left, top-right.
    std::vector<engine::Ref<engine::GameObject>> frustumToWorld =
        std::vector<engine::Ref<engine::GameObject>>(4);
    engine::RaycastHit hit;  // scratch: the last hit

    // Projects the corners now (LateUpdate does this every frame).
    void Project();
    void LateUpdate() override { Project(); }
};

}  // namespace game
