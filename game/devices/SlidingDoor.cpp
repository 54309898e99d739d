/*
 * Moves a door leaf between two points as its power state changes. Awake places the leaf at its
 * unpowered end without sound or dust. Afterwards ON_State and OFF_State record the state through
 * the base and call Slide, which replaces any running move and switches the ground piece.
 */
#include "game/devices/SlidingDoor.h"

#include "engine/audio/Audio.h"
#include "game/databank/Sfx.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"

namespace game {

void SlidingDoor::Awake() {
    // A device starts OFF, so an inversed door starts open, with its ground piece active.
    const engine::Ref<engine::GameObject>& start = inversed ? openPoint : closePoint;
    if (slidingPart && start) slidingPart->transform().SetPosition(start->transform().position());
    if (groundRaycast) groundRaycast->SetActive(inversed);
}

void SlidingDoor::ON_State() {
    TwoStatesModuleBase::ON_State();
    // Power opens a normal door and closes an inversed one; OFF_State passes the opposite.
    Slide(!inversed);
}

void SlidingDoor::OFF_State() {
    TwoStatesModuleBase::OFF_State();
    Slide(inversed);
}

void SlidingDoor::Slide(bool opening) {
    engine::Audio::Play(sfx::kDoorOpen);
    if (dustFX) dustFX->Play();
    // The old move must end first, or two tweens would drive the leaf; the new one starts from its
    // current position.
    currentTween.Kill();
    const engine::Ref<engine::GameObject>& destination = opening ? openPoint : closePoint;
    if (slidingPart && destination) {
        // A killed move leaves the dust to the move that replaced it.
        engine::Ref<engine::ParticleSystem> dust = dustFX;
        // SetSpeedBased makes the last DOMove argument a speed instead of a duration: at speed
        // 1.5, a leaf 3 units away takes 2 s, and one turned back halfway takes 1 s.
        currentTween = scene()
                           ->tweens()
                           .DOMove(slidingPart->transform(), destination->transform().position(), speed)
                           .SetSpeedBased()
                           .SetEase(engine::Ease::Linear)
                           .OnComplete([dust] {
                               if (dust) dust->Stop();
                           });
    }
    // Switched at the start of the move, not its end: a closing doorway stops carrying paths at
    // once.
    if (groundRaycast) groundRaycast->SetActive(opening);
}

LL_REGISTER_TYPE(SlidingDoor, "SlidingDoor") {
    t.Base<TwoStatesModuleBase>();
    t.Field("slidingPart", &SlidingDoor::slidingPart, "the moving leaf (a kinematic body)");
    t.Field("openPoint", &SlidingDoor::openPoint, "where the leaf stands when open");
    t.Field("closePoint", &SlidingDoor::closePoint, "where the leaf stands when closed");
    t.Field("groundRaycast", &SlidingDoor::groundRaycast,
            "the doorway's ground piece: active while open or opening, so paths cross the doorway");
    t.Field("dustFX", &SlidingDoor::dustFX, "dust shown while the leaf moves");
    t.Field("speed", &SlidingDoor::speed, "leaf speed, world units per second").Min(0.01);
    t.Field("inversed", &SlidingDoor::inversed,
            "false: closed while unpowered, open while powered; true: the reverse");
}

}  // namespace game
