#pragma once
// The level's key: loot that, carried by a robber into the safe door's trigger volume, leaves
// him and glides into the keyhole, and starts the door's unlock sequence. A key lying on the
// floor does nothing at the door: it must be carried there.
#include <string>
#include "engine/routine/Routine.h"
#include "game/devices/CollectableObject.h"

namespace engine {
class Collider;
}

namespace game {

class SafeDoor;

class SafeDoorKey : public CollectableObject {
public:
    engine::Ref<engine::Component> anim;            // the idle animation (an Animator or a ClipPlayer)
    engine::Ref<engine::GameObject> meshTransform;  // the key's model, a child of the key
    std::string bankDoorTag = "SafeDoor";           // tag of the safe door's trigger volume
    engine::Ref<engine::Collider> myCollider;       // the key's own trigger volume

    static constexpr float kUnlockDelay = 0.2f;  // seconds from the touch to the door's unlocking
    static constexpr float kGlideRate = 2.f;     // progress per second: the glide takes 0.5 s

    void Awake() override;
    float InitDelay() const override;
    void OnTriggerEnter(engine::Collider& other) override;
    // Destroys the key's scene object (for scene wiring).
    void Destroy();
    const char* pickupSound() const override { return sfx::kKeyPickup; }

private:
    void MoveToSafeDoorKeyPoint(engine::GameObject& keyPoint);
    engine::Routine GoingToSafeDoorKeyPoint(engine::Ref<engine::GameObject> keyPoint);
};

}  // namespace game
