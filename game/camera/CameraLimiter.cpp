/*
 * Casts a ray through each corner of the main camera's view and moves the matching marker to the
 * point it hits, on the layers of waterPlaneMask and within kRayLength.
 */
#include "game/camera/CameraLimiter.h"

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"

namespace game {

void CameraLimiter::Project() {
    if (frustumToWorld.size() < 4) return;
    // Checked before any marker moves, so a missing one leaves the whole set untouched.
    for (size_t i = 0; i < 4; ++i)
        if (!frustumToWorld[i]) return;
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    // Viewport corners in marker order: index 1 is (1, 0), the bottom-right.
    static constexpr engine::Vec3 kCorners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        const engine::Ray ray = cam->ViewportPointToRay(kCorners[i]);
        if (engine::Physics::Raycast(ray.origin, ray.direction, hit, kRayLength, waterPlaneMask))
            frustumToWorld[i]->transform().SetPosition(hit.point);
    }
}

LL_REGISTER_TYPE(CameraLimiter, "CameraLimiter") {
    t.Field("waterPlaneMask", &CameraLimiter::waterPlaneMask,
            "the layers of the ground plane the corners meet");
    t.Field("frustumToWorld", &CameraLimiter::frustumToWorld,
            "the four corner markers: bottom-left, bottom-right, top-left, top-right");
}

}  // namespace game
