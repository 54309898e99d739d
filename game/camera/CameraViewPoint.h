#pragma once
// A pose authored in a level (the end room's framing, say) that one of the camera mixer's views
// takes on demand: Show moves that view to this object's world pose and switches the mixer to
// it. Level templates reach the main scene's mixer this way without a reference across files.
#include "engine/core/Component.h"

namespace game {

class CameraViewPoint : public engine::Component {
public:
    int viewIndex = 1;        // the mixer view that takes this pose (not 0: that is the game view)
    float switchTime = -1.f;  // seconds; negative = the controller's changeDuration
    float fieldOfView = 0.f;  // the view's field of view while shown; 0 keeps the view's own

    void Show();
};

}  // namespace game
