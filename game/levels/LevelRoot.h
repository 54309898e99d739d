#pragma once
// The component at the root of every level template (the base of LevelSystem). When the
// template is copied it collects the level's devices (before any device runs its own creation
// step); Init initialises them (each after its own delay) and raises onLevelInitialized.
//
// The level's ending, which ties the crowd and the devices together, lives above both in
// game/devices/LevelSystem; this base knows neither.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/routine/Routine.h"
#include "game/levels/LD_Module.h"
#include "game/levels/LevelSpawnPoint.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class LevelManager;

class LevelRoot : public engine::Component {
public:
    std::vector<LevelSpawnPoint> spawnPoints;  // spawn areas of the robbers

    // Creation step: runs when the template is copied.
    void Awake() override;
    // Called once by LevelManager::LoadLevel right after the copy.
    virtual void Init(LevelManager& levelManager);

    LevelManager* GetLevelManager() const;
    const std::vector<engine::Ref<LD_Module>>& Modules() const { return modules; }

    // Field registration (the protected fields are authored too).
    static void Reflect(engine::TypeBuilder<LevelRoot>& t);

protected:
    // Every LD_Module of the level's active objects, in hierarchy order.
    void CollectModules();
    // Init of every collected device, in order; a device with an InitDelay is initialised
    // that many seconds of game time later.
    void InitModules();

    engine::SceneEvent onLevelInitialized;   // raised at the end of Init
    engine::Ref<LevelManager> levelManager;  // the manager that initialised the level
    std::vector<engine::Ref<LD_Module>> modules;

private:
    engine::Routine InitLater(engine::Ref<LD_Module> device, float delay);
};

}  // namespace game
