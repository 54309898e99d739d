#pragma once
// The level's safe door. The key, carried into its trigger volume, starts the unlock sequence:
// 0.2 s later the door raises onUnlockStarted (the level gathers the crowd in front of it) and
// plays its opening clip; when the clip has run its length it raises onOpened (the end room
// takes over). The clip's events mark the key going in, turning and unlocking.
//
// Hidden from its creation until the level's Init.
#include <string>
#include "engine/core/SceneEvent.h"
#include "engine/routine/Routine.h"
#include "game/levels/LD_Module.h"

namespace engine {
class ClipPlayer;
class ParticleSystem;
}  // namespace engine

namespace game {

class SafeDoor : public LD_Module {
public:
    engine::Ref<engine::ClipPlayer> unlockAnim;   // plays the opening clip
    engine::Ref<engine::GameObject> keyPoint;     // the keyhole; the key's model ends as its child
    engine::Ref<engine::ParticleSystem> pouffFX;  // played when the key has turned
    engine::Ref<engine::GameObject> way;          // its children lead to the front of the door
    std::string unlockingClipName = "Open";
    engine::SceneEvent onUnlockStarted;  // wired to LevelSystem.StartSafeDoorUnlocking
    engine::SceneEvent onOpened;         // wired to LevelSystem.SafeDoorOpened
    bool unlocking = false;              // the sequence has started (it runs once)

    void Init(LevelRoot& level) override;
    void Awake() override;

    // Starts the unlock sequence after `delay` seconds; later calls do nothing.
    void UnlockDoor(float delay);
    // Events of the opening clip.
    void OnKeyInside();
    void OnKeyRotated();
    void OnKeyUnlocked();

private:
    engine::Routine UnlockDoorDelay(float delay);
};

}  // namespace game
