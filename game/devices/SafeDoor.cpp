/*
 * Runs the door's opening as one timed coroutine. Init shows the door that Awake hid, and
 * UnlockDoor then starts the sequence once. The coroutine waits out the delay, raises
 * onUnlockStarted, plays the clip and raises onOpened after the clip's length. The OnKey handlers
 * only add effects, so the sequence does not depend on them.
 */
#include "game/devices/SafeDoor.h"

#include "engine/audio/Audio.h"
#include "game/databank/Sfx.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "engine/render/ParticleSystem.h"

namespace game {

void SafeDoor::Awake() {
    gameObject().SetActive(false);
}

void SafeDoor::Init(LevelRoot&) {
    gameObject().SetActive(true);
}

// A call on an inactive door is dropped without setting unlocking, so a later call can still start
// the sequence.
void SafeDoor::UnlockDoor(float delay) {
    // One key, one opening: a second unlock would end the level twice.
    if (unlocking || !gameObject().activeInHierarchy()) return;
    // Set before the coroutine starts, so a second call during the delay is already refused.
    unlocking = true;
    StartCoroutine(UnlockDoorDelay(delay));
}

engine::Routine SafeDoor::UnlockDoorDelay(float delay) {
    // Waits whole frames: with a delay of 0.2 and frames of 0.0625 s it resumes after four frames,
    // at 0.25 s. A delay of zero skips the wait.
    for (float t = 0.f; t < delay; t += engine::Time::deltaTime) co_await engine::NextFrame{};
    onUnlockStarted.Invoke();

    float length = 0.f;
    if (engine::ClipPlayer* player = unlockAnim.get()) {
        player->Play(unlockingClipName);
        length = player->GetClipLength(unlockingClipName);
    } else {
        // The length stays 0 here, so the next loop is skipped and onOpened still follows.
        engine::Log::Error("SafeDoor on \"" + gameObject().path() + "\" has no unlockAnim; it opens at once");
    }
    for (float t = 0.f; t < length; t += engine::Time::deltaTime) co_await engine::NextFrame{};
    onOpened.Invoke();
}

void SafeDoor::OnKeyInside() {
    engine::Haptics::Medium();
}

void SafeDoor::OnKeyRotated() {
    engine::Haptics::Medium();
}

void SafeDoor::OnKeyUnlocked() {
    if (pouffFX) pouffFX->Play();
    // SafeDoorKey parents the key's model to keyPoint, so this hides both at once.
    if (keyPoint) keyPoint->SetActive(false);
    engine::Haptics::Medium();
    engine::Audio::Play(sfx::kSafeOpen);
}

LL_REGISTER_TYPE(SafeDoor, "SafeDoor") {
    t.Base<LD_Module>();
    t.Field("unlockAnim", &SafeDoor::unlockAnim, "clip player with the opening clip");
    t.Field("keyPoint", &SafeDoor::keyPoint, "the keyhole; hidden, with the key, when the key has turned");
    t.Field("pouffFX", &SafeDoor::pouffFX, "played when the key has turned");
    t.Field("way", &SafeDoor::way, "its children, in order, lead the crowd to the front of the door");
    t.Field("unlockingClipName", &SafeDoor::unlockingClipName, "name of the opening clip");
    t.Field("onUnlockStarted", &SafeDoor::onUnlockStarted,
            "raised when the opening clip starts (wire to LevelSystem StartSafeDoorUnlocking)");
    t.Field("onOpened", &SafeDoor::onOpened,
            "raised when the opening clip has run its length (wire to LevelSystem SafeDoorOpened)");
    t.State("unlocking", &SafeDoor::unlocking, "the unlock sequence has started");
    t.Op("UnlockDoor", &SafeDoor::UnlockDoor);
    t.Op("OnKeyInside", &SafeDoor::OnKeyInside);
    t.Op("OnKeyRotated", &SafeDoor::OnKeyRotated);
    t.Op("OnKeyUnlocked", &SafeDoor::OnKeyUnlocked);
}

}  // namespace game
