#include "game/levels/LevelRoot.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/levels/LevelManager.h"

namespace game {

void LevelRoot::Awake() {
    CollectModules();
}

void LevelRoot::CollectModules() {
    modules.clear();
    // Inactive objects are skipped; a device that hides itself in its own Awake is still found,
    // since the root's Awake runs before its children's.
    for (LD_Module* m : gameObject().GetComponentsInChildren<LD_Module>(false)) modules.emplace_back(m);
}

void LevelRoot::Init(LevelManager& manager) {
    levelManager = engine::Ref<LevelManager>(&manager);
    InitModules();
    onLevelInitialized.Invoke();
}

LevelManager* LevelRoot::GetLevelManager() const {
    return levelManager.get();
}

void LevelRoot::InitModules() {
    for (const auto& m : modules) {
        LD_Module* device = m.get();
        if (!device) continue;
        if (const float delay = device->InitDelay(); delay > 0.f)
            StartCoroutine(InitLater(engine::Ref<LD_Module>(device), delay));
        else
            device->Init(*this);
    }
}

engine::Routine LevelRoot::InitLater(engine::Ref<LD_Module> device, float delay) {
    // Counted frame by frame, so the device never wakes in the frame of the level's Init.
    float t = 0.f;
    do {
        co_await engine::NextFrame{};
        t += engine::Time::deltaTime;
    } while (t < delay);
    if (LD_Module* d = device.get()) d->Init(*this);
}

void LevelRoot::Reflect(engine::TypeBuilder<LevelRoot>& t) {
    t.Base<engine::Component>();
    t.Field("spawnPoints", &LevelRoot::spawnPoints, "spawn areas of the level's robbers");
    t.Field("onLevelInitialized", &LevelRoot::onLevelInitialized,
            "raised once the level's devices are initialised");
    t.State("levelManager", &LevelRoot::levelManager, "the manager that initialised the level");
    t.State("modules", &LevelRoot::modules, "the level's devices in hierarchy order");
}

LL_REGISTER_TYPE(LevelSpawnPoint, "LevelSpawnPoint") {
    t.Field("point", &LevelSpawnPoint::point, "object whose world position is the centre of the spawn area");
}

LL_REGISTER_TYPE(LevelRoot, "LevelRoot") {
    LevelRoot::Reflect(t);
}

}  // namespace game
