/*
 * Gathers a level's devices when its template is copied and initialises them once the manager
 * passes itself in. Awake must fill the module list before Init walks it. A device added to the
 * hierarchy after Awake is not in the list and gets no Init from here.
 */
#include "game/levels/LevelSystem.h"

#include "engine/core/Registry.h"
#include "game/levels/LevelManager.h"

namespace game {

void LevelSystem::Awake() {
    CollectModules();
}

void LevelSystem::CollectModules() {
    modules.clear();
    // Inactive objects are skipped; a device that hides itself in its own Awake is still found,
    // since the root's Awake runs before its children's.
    for (LD_Module* m : gameObject().GetComponentsInChildren<LD_Module>(false))
        modules.emplace_back(m);
}

void LevelSystem::Init(LevelManager& manager) {
    // Set before the devices are initialised, so a device can already call GetLevelManager from
    // its own Init.
    levelManager = engine::Ref<LevelManager>(&manager);
    InitModules();
    onLevelInitialized.Invoke();
}

LevelManager* LevelSystem::GetLevelManager() const {
    return levelManager.get();
}

void LevelSystem::InitModules() {
    // An empty reference is passed over, and the remaining devices still get their Init in
    // hierarchy order.
    for (const auto& m : modules)
        if (LD_Module* device = m.get()) device->Init(*this);
}

void LevelSystem::Reflect(engine::TypeBuilder<LevelSystem>& t) {
    t.Base<engine::Component>();
    t.Field("spawnPoints", &LevelSystem::spawnPoints, "spawn areas of the level's robbers");
    t.Field("onLevelInitialized", &LevelSystem::onLevelInitialized,
            "raised once the level's devices are initialised");
    t.State("levelManager", &LevelSystem::levelManager, "the manager that initialised the level");
    t.State("modules", &LevelSystem::modules, "the level's devices in hierarchy order");
}

LL_REGISTER_TYPE(LevelSpawnPoint, "LevelSpawnPoint") {
    t.Field("point", &LevelSpawnPoint::point, "object whose world position is the centre of the spawn area");
}

LL_REGISTER_TYPE(LevelSystem, "LevelSystem") {
    LevelSystem::Reflect(t);
}

}  // namespace game
