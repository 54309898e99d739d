#pragma once
// A door leaf sliding between a closed and an open point at a set speed. Not inversed, it is
// closed while unpowered and open while powered; inversed, the reverse. A new order during a
// move turns the leaf back from where it stands. The doorway's ground piece, which lets path
// rays cross the doorway, is active exactly while the door is open or opening.
//
// The leaf is a kinematic body: moving, it pushes robbers out of its way.
#include "engine/tween/TweenManager.h"
#include "game/devices/TwoStatesModuleBase.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class SlidingDoor : public TwoStatesModuleBase {
public:
    engine::Ref<engine::GameObject> slidingPart;    // the moving leaf
    engine::Ref<engine::GameObject> openPoint;      // where the leaf stands when open (world position)
    engine::Ref<engine::GameObject> closePoint;     // where it stands when closed
    engine::Ref<engine::GameObject> groundRaycast;  // the doorway's ground piece for path rays
    engine::Ref<engine::ParticleSystem> dustFX;     // shown while the leaf moves
    float speed = 1.f;                              // leaf speed, world units per second, > 0
    bool inversed = false;                          // false: closed while unpowered
    engine::Tween currentTween;

    void Awake() override;

protected:
    void ON_State() override;
    void OFF_State() override;

private:
    void Slide(bool opening);
};

}  // namespace game
