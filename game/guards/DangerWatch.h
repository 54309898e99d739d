#pragma once
// Tells the scene when the room turns dangerous: while any robber stands in a guard's vision
// cone or a cop walks to an alert. Raises onDangerStarted when that begins and onDangerEnded
// once it has been over for calmSeconds (so a robber flickering at a cone's edge does not
// pulse the screen). The main scene wires both to the camera's vignette.
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace game {

class DangerWatch : public engine::Component {
public:
    engine::SceneEvent onDangerStarted;
    engine::SceneEvent onDangerEnded;
    float calmSeconds = 0.5f;  // danger must be gone this long before onDangerEnded

    // Run time.
    bool danger = false;
    float calmTime = 0.f;

    // Whether a robber is in sight of a guard or a cop is alerted, now.
    bool DangerNow() const;
    // One frame of `deltaTime` seconds with the danger seen now or not.
    void Step(bool dangerNow, float deltaTime);

    void Update() override;
    void OnDisable() override;
};

}  // namespace game
