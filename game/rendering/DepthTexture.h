#pragma once
// Makes the camera on its own object render a depth texture as well as the image, for the
// shaders that sample scene depth ("_CameraDepthTexture"). Does nothing per frame.
#include "engine/core/Component.h"

namespace engine {
class Camera;
}

namespace game {

class DepthTexture : public engine::Component {
public:
    engine::Ref<engine::Camera> cam;  // taken on the first frame

    void Start() override;
};

}  // namespace game
