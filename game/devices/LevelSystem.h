#pragma once
// The component at the root of every level template: the level root (its devices and spawn
// areas) and the level's ending, which ties the crowd and the devices together and so lives
// above both. It finds the level's safe door and end room when the template is copied.
//
// The ending: the door's onUnlockStarted calls StartSafeDoorUnlocking, which makes the whole
// crowd invincible and walks the living robbers to the front of the door; its onOpened calls
// SafeDoorOpened, which hands the level to the end room.
#include <vector>
#include "engine/core/Math.h"
#include "game/levels/LevelRoot.h"

namespace game {

class CrowdRuntimeReference;
class EndLevelRoom;
class SafeDoor;
class WayToGroupBehaviour;

class LevelSystem : public LevelRoot {
public:
    // Seconds of game time from Init to the key's Init.
    static constexpr float kKeyInitDelay = 1.f;
    // Radius of the crowd group gathered in front of the safe door.
    static constexpr float kSafeDoorGroupRadius = 1.f;

    // Creation step: the devices, then the safe door and the end room.
    void Awake() override;
    // Loot still riding on a robber goes with the level.
    void OnDestroy() override;
    void Init(LevelManager& levelManager) override;

    // The safe door's unlocking has started: every robber of the pool becomes invincible and
    // the living ones walk to the front of the door.
    void StartSafeDoorUnlocking();
    // The safe door is open: the end room takes over.
    void SafeDoorOpened();

    SafeDoor* GetSafeDoor() const;
    EndLevelRoom* GetEndLevelRoom() const;
    const std::vector<engine::Vec3>& WayToFrontSafeDoor() const { return wayToFrontSafeDoor; }

    // Field registration (the protected and private fields are authored too).
    static void Reflect(engine::TypeBuilder<LevelSystem>& t);

protected:
    // Logs, once per level, what the level lacks to be won (a safe door with a way, an end room).
    void ReportMissingEnding() const;

    CrowdRuntimeReference* crowdRuntimeReference = nullptr;  // the shared robber lists

private:
    // The first active safe door and end room, and the way to the front of the door.
    void FindEnding();

    WayToGroupBehaviour* wayToGroupBehaviour = nullptr;  // receives the safe-door group
    std::vector<engine::Vec3> wayToFrontSafeDoor;        // world positions of the door's way children
    engine::Ref<SafeDoor> safeDoor;
    engine::Ref<EndLevelRoom> endLevelRoom;
};

}  // namespace game
