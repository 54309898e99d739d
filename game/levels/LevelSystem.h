#pragma once
// The component at the root of every level template. When the template is copied it collects
// the level's devices (before any device runs its own creation step), and finds its safe door
// and end room; Init initialises the devices (the key one second later) and raises
// onLevelInitialized.
//
// The level's ending: the door's onUnlockStarted calls StartSafeDoorUnlocking, which makes the
// whole crowd invincible and walks the living robbers to the front of the door; its onOpened
// calls SafeDoorOpened, which hands the level to the end room.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneEvent.h"
#include "engine/routine/Routine.h"
#include "game/levels/LD_Module.h"
#include "game/levels/LevelSpawnPoint.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class CrowdRuntimeReference;
class EndLevelRoom;
class LevelManager;
class SafeDoor;
class SafeDoorKey;
class WayToGroupBehaviour;

class LevelSystem : public engine::Component {
public:
    std::vector<LevelSpawnPoint> spawnPoints;  // spawn areas of the robbers

    // Seconds of game time from Init to the key's Init.
    static constexpr float kKeyInitDelay = 1.f;
    // Radius of the crowd group gathered in front of the safe door.
    static constexpr float kSafeDoorGroupRadius = 1.f;

    // Creation step: runs when the template is copied.
    void Awake() override;
    // Loot still riding on a robber goes with the level.
    void OnDestroy() override;
    // Called once by LevelManager::LoadLevel right after the copy.
    virtual void Init(LevelManager& levelManager);

    // The safe door's unlocking has started: every robber of the pool becomes invincible and
    // the living ones walk to the front of the door.
    void StartSafeDoorUnlocking();
    // The safe door is open: the end room takes over.
    void SafeDoorOpened();

    LevelManager* GetLevelManager() const;
    const std::vector<engine::Ref<LD_Module>>& Modules() const { return modules; }
    SafeDoor* GetSafeDoor() const;
    EndLevelRoom* GetEndLevelRoom() const;
    const std::vector<engine::Vec3>& WayToFrontSafeDoor() const { return wayToFrontSafeDoor; }

    // Field registration (the protected and private fields are authored too).
    static void Reflect(engine::TypeBuilder<LevelSystem>& t);

protected:
    // Every LD_Module of the level's active objects, in hierarchy order.
    void CollectModules();
    // Init of every collected device, in order; a key is initialised kKeyInitDelay later.
    void InitModules();
    // Logs, once per level, what the level lacks to be won (a safe door with a way, an end room).
    void ReportMissingEnding() const;

    engine::SceneEvent onLevelInitialized;   // raised at the end of Init
    engine::Ref<LevelManager> levelManager;  // the manager that initialised the level
    std::vector<engine::Ref<LD_Module>> modules;
    CrowdRuntimeReference* crowdRuntimeReference = nullptr;  // the shared robber lists

private:
    // The first active safe door and end room, and the way to the front of the door.
    void FindEnding();
    engine::Routine InitKeyLater(engine::Ref<SafeDoorKey> key);

    WayToGroupBehaviour* wayToGroupBehaviour = nullptr;  // receives the safe-door group
    std::vector<engine::Vec3> wayToFrontSafeDoor;        // world positions of the door's way children
    engine::Ref<SafeDoor> safeDoor;
    engine::Ref<EndLevelRoom> endLevelRoom;
};

}  // namespace game
