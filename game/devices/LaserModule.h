#pragma once
// A laser beam that kills every robber and guard walking into it. Not inversed, it is on while
// unpowered and off while powered; inversed, the reverse. The kill volume switches at once;
// the beam grows and shrinks over 0.2 s, so a beam going off is harmless at once and one
// coming on is deadly at once.
#include <string>
#include "engine/core/Math.h"
#include "engine/tween/TweenManager.h"
#include "game/devices/TwoStatesModuleBase.h"

namespace engine {
class BoxCollider;
class MeshRenderer;
}  // namespace engine

namespace game {

class LaserModule : public TwoStatesModuleBase {
public:
    engine::Ref<engine::MeshRenderer> laserRenderer;  // the visible beam
    engine::Ref<engine::BoxCollider> boxCollider;     // the kill volume (not under laserHolder)
    engine::Ref<engine::GameObject> laserHolder;      // its local scale x shows the beam's length
    std::string agentTag = "Default";                 // tag of a robber's body
    std::string copTag = "Default";                   // tag of a guard's body
    bool inversed = false;                            // false: on while unpowered
    engine::Vec3 initialLaserScale{1.f};              // laserHolder's authored local scale
    engine::Tween laserTween;

    static constexpr float kBeamTweenTime = 0.2f;  // seconds

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void ON_State() override;
    void OFF_State() override;

private:
    void ShowBeam();
    void RemoveBeam();
    void SetBeamShown(bool shown);
};

}  // namespace game
