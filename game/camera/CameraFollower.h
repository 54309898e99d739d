#pragma once
// A rig that keeps a camera on a set of targets. Every frame, after every Update, the rig moves
// toward the targets' centre plus `offset` on the axes of `movingAxes`, turns toward fixed
// angles (or turns the camera to look at the centre), and, with `zoomFollow`, dollies the camera
// along its view axis: from `maxZoom` toward `minZoom` as the targets spread along X. Every move
// is a linear approach by delta time x its rate, clamped to 1.
//
// The centre is that of the axis-aligned box around the targets (not their average); the
// spread is that box's X width only. The zoom weighs the spread by the summed lengths of the
// targets' world scales, so more (or bigger) targets back the camera off sooner.
//
// The game adds one gate of its own: while held (the player's finger is drawing on the floor)
// the rig stands still, so the floor does not slide under the finger.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class CameraFollower : public engine::Component {
public:
    // World axes the rig may follow on (flags).
    enum Axes : int { None = 0, X = 1, Y = 2, Z = 4 };

    // The follower created last.
    static inline engine::Ref<CameraFollower> I;

    // ---- Authored ----
    bool onAwake = false;                                  // start following as soon as the rig is made
    std::vector<engine::Ref<engine::GameObject>> targets;  // the objects followed
    engine::Ref<engine::GameObject> cam;  // the camera (or the view standing for it), under the rig
    int movingAxes = X | Y | Z;           // Axes flags, 0..7
    engine::Vec3 offset{0.f};             // rig position relative to the targets' centre
    float smoothSpeed = 1.f;              // approach rate of position and rotation, per second
    bool camLookingTarget = false;        // turn the camera to the centre, not the rig to the angles
    float lookingSmoothSpeed = 1.f;       // approach rate of the camera's look, per second
    bool canRotateX = false, canRotateY = false, canRotateZ = false;
    float angleX = 0.f, angleY = 0.f, angleZ = 0.f;  // the rig's goal rotation, Euler degrees
    bool zoomFollow = false;                         // dolly the camera with the spread
    float minZoom = 1.f;                             // camera distance at full spread
    float maxZoom = 1.f;                             // camera distance with no spread
    float zoomLimiter = 50.f;                        // weighted spread at which minZoom is reached, > 0
    float zoomSmoothSpeed = 1.f;                     // approach rate of the distance, per second

    // ---- Run time ----
    bool follow = false;
    engine::Vec3 centerPoint{0.f};
    bool fixedZoomActive = false;  // once set, never cleared
    float fixedZoom = 0.f;
    bool held = false;  // standing still while the player draws

    // Appends target; with overrideSame a target already listed is not added again.
    void AddTargets(engine::GameObject* target, bool overrideSame);
    // Appends every target in order (overrideSame has no effect in this form).
    void AddTargets(const std::vector<engine::GameObject*>& target, bool overrideSame);
    void RemoveTargets(engine::GameObject* target);  // first occurrence
    void RemoveTargets(const std::vector<engine::GameObject*>& targets);
    void SetTargets(engine::GameObject* target);
    void SetTargets(const std::vector<engine::GameObject*>& targets);
    void SetFixedZoom(float value);
    // After `delay` seconds of game time (on a later frame, also for 0), follow / stop.
    void StartFollow(float delay);
    void StopFollow(float delay);
    // Places the rig at once at targetPos + offset.
    void SetInstantPoint(engine::Vec3 targetPos);
    void HoldStill();
    void ReleaseHold();

    // Centre and X width of the box around the live targets; false when there is none.
    bool Bounds(engine::Vec3& center, float& spread) const;
    // The camera distance the zoom approaches now.
    float ZoomGoal() const;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    engine::Routine FollowStateDelay(float delay, bool state);
    void Move(float dt);
    void Rotate(float dt);
    void Zoom(float dt);
};

}  // namespace game
