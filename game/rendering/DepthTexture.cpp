/*
 * Switches on depthTexture for the camera found on the same object, once in Start; without a
 * camera it logs an error and changes nothing.
 */
#include "game/rendering/DepthTexture.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"

namespace game {

void DepthTexture::Start() {
    cam = engine::Ref<engine::Camera>(GetComponent<engine::Camera>());
    if (!cam) {
        engine::Log::Error("DepthTexture on \"" + gameObject().name() + "\": no camera on this object");
        return;
    }
    cam->depthTexture = true;
}

LL_REGISTER_TYPE(DepthTexture, "DepthTexture") {
    t.Base<engine::Component>();
    t.State("cam", &DepthTexture::cam);
}

}  // namespace game
