/*
 * Turns a carried key's touch on the safe door into the unlock sequence. OnTriggerEnter checks for
 * the door, stops the key's animation and collider, detaches the key from its carrier and calls
 * UnlockDoor. Meanwhile a coroutine moves the model alone into the keyhole, while the key object
 * goes back under initialParent.
 */
#include "game/devices/SafeDoorKey.h"

#include <cmath>
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/devices/Contact.h"
#include "game/devices/LevelSystem.h"
#include "game/devices/SafeDoor.h"

namespace game {

namespace math = engine::math;

void SafeDoorKey::Awake() {
    CollectableObject::Awake();
    myCollider = engine::Ref<engine::Collider>(GetComponent<engine::Collider>());
}

float SafeDoorKey::InitDelay() const {
    return LevelSystem::kKeyInitDelay;
}

void SafeDoorKey::OnTriggerEnter(engine::Collider& other) {
    CollectableObject::OnTriggerEnter(other);
    // Only a carried key meets the door: a lying one is no body's part, and two bodiless
    // volumes never touch.
    if (!collected || !other.gameObject().CompareTag(bankDoorTag)) return;
    SafeDoor* door = ComponentOfBody<SafeDoor>(other);
    // The tag alone is not enough: without a SafeDoor on that body the key stays as it was, still
    // carried.
    if (!door) return;
    if (anim) anim->SetEnabled(false);
    // Switched off so the delivered key sets off no further contacts.
    if (myCollider) myCollider->SetEnabled(false);
    Collected();
    if (door->keyPoint) MoveToSafeDoorKeyPoint(*door->keyPoint);
    // Does not wait for the glide: at 0.2 s its progress is 0.4, and sin(0.4 * pi / 2) puts the
    // model about 59% of the way. A door without a keyPoint is unlocked all the same.
    door->UnlockDoor(kUnlockDelay);
}

void SafeDoorKey::MoveToSafeDoorKeyPoint(engine::GameObject& keyPoint) {
    // The key has left its carrier: his later loss must not bring it back.
    ForgetCarrier();
    gameObject().SetParent(initialParent.get(), true);
    StartCoroutine(GoingToSafeDoorKeyPoint(engine::Ref<engine::GameObject>(&keyPoint)));
}

engine::Routine SafeDoorKey::GoingToSafeDoorKeyPoint(engine::Ref<engine::GameObject> keyPoint) {
    engine::GameObject* model = meshTransform.get();
    if (!model || !keyPoint) co_return;
    engine::Transform& m = model->transform();
    // Keeps the world pose, so the model does not jump; from here on the glide runs in the
    // keyhole's space and follows it if it moves.
    model->SetParent(keyPoint.get(), true);
    const engine::Vec3 from = m.localPosition();
    float t = 0.f;
    while (t < 1.f) {
        t += kGlideRate * engine::Time::deltaTime;
        // Eases out: half the progress already gives about 0.71 of the distance.
        const float f = std::sin(t * math::kPi / 2.f);
        m.SetLocalPosition(math::Lerp(from, engine::Vec3{0.f}, f));
        m.SetLocalRotation(math::Slerp(m.rotation(), engine::Quat{1.f, 0.f, 0.f, 0.f}, f));
        co_await engine::NextFrame{};
        // Either object may be gone after the wait, and m would then refer to a destroyed
        // transform.
        if (!meshTransform || !keyPoint) co_return;
    }
}

void SafeDoorKey::Destroy() {
    // The engine:: prefix is needed, since the bare name would find this method instead.
    engine::Destroy(&gameObject());
}

LL_REGISTER_TYPE(SafeDoorKey, "SafeDoorKey") {
    t.Base<CollectableObject>();
    t.Field("anim", &SafeDoorKey::anim, "the key's idle animation, stopped when it reaches the keyhole");
    t.Field("meshTransform", &SafeDoorKey::meshTransform, "the key's model, a child of the key");
    t.Field("bankDoorTag", &SafeDoorKey::bankDoorTag, "tag of the safe door's trigger volume");
    t.State("myCollider", &SafeDoorKey::myCollider, "the key's own trigger volume");
    t.Op("Destroy", &SafeDoorKey::Destroy);
}

}  // namespace game
