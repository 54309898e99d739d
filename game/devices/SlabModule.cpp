/*
 * Adds a moving plate and a fading glow to an electric source. Awake stores the glow's authored
 * colour and hides it; each activation or deactivation runs the base first, then Animate sends
 * both visuals to their new targets.
 */
#include "game/devices/SlabModule.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void SlabModule::Awake() {
    ElectricSource::Awake();
    if (!outLight) return;
    // Saved before the alpha is cleared, because Animate fades back to this alpha.
    outLightInitialColor = outLight->color;
    outLight->color =
        engine::Color{outLightInitialColor.r, outLightInitialColor.g, outLightInitialColor.b, 0.f};
}

void SlabModule::OnActivated() {
    ElectricSource::OnActivated();
    Animate(slabMeshPos_ON, outLightInitialColor.a);
}

void SlabModule::OnDeactivated() {
    ElectricSource::OnDeactivated();
    Animate(slabMeshPos_OFF, 0.f);
}

void SlabModule::Animate(const engine::Vec3& plateOffset, float glowAlpha) {
    engine::TweenManager& tweens = scene()->tweens();
    // Killing the running move lets a quick change start from where the plate is now, without two
    // tweens pulling at it.
    slabMoveTween.Kill();
    // The target is a world position and the offset is not rotated with the slab: for a slab at y
    // = 1, an offset of -0.08 sends the plate to y = 0.92.
    if (slabMesh)
        slabMoveTween =
            tweens.DOMove(slabMesh->transform(), transform().position() + plateOffset, kPlateMoveTime);
    outLightColorTween.Kill();
    if (engine::SpriteRenderer* glow = outLight.get()) {
        engine::Ref<engine::SpriteRenderer> ref(glow);
        const engine::Color to{outLightInitialColor.r, outLightInitialColor.g, outLightInitialColor.b,
                               glowAlpha};
        outLightColorTween = tweens.ColorTo(
            glow, [ref] { return ref->color; }, [ref](engine::Color c) { ref->color = c; }, to,
            kGlowFadeTime);
    }
}

LL_REGISTER_TYPE(SlabModule, "SlabModule") {
    t.Base<ElectricSource>();
    t.Field("slabMesh", &SlabModule::slabMesh, "the movable plate");
    t.Field("outLight", &SlabModule::outLight, "glow around the slab, shown while live");
    t.Field("slabMeshPos_ON", &SlabModule::slabMeshPos_ON, "plate position while live, offset from the slab");
    t.Field("slabMeshPos_OFF", &SlabModule::slabMeshPos_OFF,
            "plate position while not live, offset from the slab");
    t.State("outLightInitialColor", &SlabModule::outLightInitialColor, "the glow colour as authored");
}

}  // namespace game
