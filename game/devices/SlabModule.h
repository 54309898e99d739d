#pragma once
// A pressure slab: live only while enough robbers stand on it. Its plate sinks while live and
// rises when it stops; its glow fades in and out with it.
#include "engine/core/Math.h"
#include "engine/tween/TweenManager.h"
#include "game/devices/ElectricSource.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class SlabModule : public ElectricSource {
public:
    engine::Ref<engine::GameObject> slabMesh;       // the movable plate
    engine::Ref<engine::SpriteRenderer> outLight;   // glow around the slab
    engine::Vec3 slabMeshPos_ON{0.f, -0.08f, 0.f};  // plate while live, offset from the slab's position
    engine::Vec3 slabMeshPos_OFF{0.f, 0.f, 0.f};    // plate while not live, same convention
    engine::Tween slabMoveTween;
    engine::Tween outLightColorTween;
    engine::Color outLightInitialColor;  // the glow as authored

    static constexpr float kPlateMoveTime = 0.2f;  // seconds
    static constexpr float kGlowFadeTime = 0.5f;   // seconds

    void Awake() override;

protected:
    void OnActivated() override;
    void OnDeactivated() override;

private:
    void Animate(const engine::Vec3& plateOffset, float glowAlpha);
};

}  // namespace game
