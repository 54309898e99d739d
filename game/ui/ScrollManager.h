#pragma once
// The home map's camera rig: a one-finger drag pans it (once the finger's world point has
// travelled `minimumDistanceToPan`), a two-finger pinch zooms between `zoomMax` (the closest,
// i.e. the smaller orthographic size) and `zoomMin`, and the mouse wheel zooms too. The pan
// drives the rig's physics body by velocity, so the map keeps gliding after the finger lifts as
// far as the body's drag allows. At rest the zoom springs back inside a band a little narrower
// than its limits. Touches that begin on the UI do not pan until the pointer is released.
//
// The pan reads the pointer's vertical screen coordinate tripled, so the map moves three times
// as far for an upward drag as for a sideways one; the arming distance reads it as it is.
#include "engine/anim/ClipPlayer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/routine/Routine.h"
#include "game/databank/Singleton.h"

namespace game {

class ScrollManager : public Singleton<ScrollManager> {
public:
    engine::Ref<engine::Camera> camComponent;  // orthographic; its size is the zoom
    float zoomSmoothSpeed = 1.f;               // zoom smoothing rate (times the frame time)
    float zoomStrenght = 1.f;                  // orthographic size per pixel of pinch spread
    float zoomMax = 5.f;                       // smallest size: the closest view
    float zoomMin = 10.f;                      // largest size: the widest view
    float zoomLimitsSmoothSize = 1.f;          // spring-back margin inside each limit
    float minimumDistanceToPan = 1.f;          // world units the finger travels before a pan
    float smoothSpeed = 1.f;                   // body velocity per world unit of pan offset
    bool playerControl = true;                 // a pan may start

    // Run-time state.
    engine::Transform* t = nullptr;  // this object's own transform: lives as long as the component
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::ClipPlayer> animation;
    float zoomTarget = 0.f;
    float actualZoom = 0.f;
    engine::Vec3 beforeTouchStart{0.f};
    engine::Vec3 touchStart{0.f};
    bool isScrolling = false;
    bool isZooming = false;
    bool canScroll = false;
    bool checkBeforeStart = true;

    void Awake() override;
    void LateUpdate() override;

    // The camera shows the widest size at once; the zoom state is left alone, so the next
    // input step brings the smoothed size back.
    void StartLevel();
    // Plays the rig's default clip.
    void EndLevel();
    // Heads the zoom for `target`; the smoothing decides how fast (the time is not used).
    void GoToZoom(float target, float timeToZoom);
    // Glides the rig to the target's x and z over `timeToSnap` seconds, keeping its height.
    void GoToSnap(engine::Vec3 targetPos, float timeToSnap);

private:
    engine::Vec3 WorldPoint(engine::Vec2 screen) const;
    engine::Routine Snap(engine::Vec3 targetPos, float timeToSnap);
    engine::RoutineHandle snap_;
};

}  // namespace game
