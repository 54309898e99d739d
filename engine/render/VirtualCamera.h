#pragma once
// One view a CameraMixer can show: the pose of its own object and a lens. It draws nothing;
// the mixer turns the weighted blend of its child views into the pose and lens of a real
// Camera.
#include "engine/core/Component.h"

namespace engine {

class VirtualCamera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.f;      // vertical, degrees (perspective), 1..179
    float orthographicSize = 5.f;  // half the view's height, world units (orthographic), > 0
};

}  // namespace engine
