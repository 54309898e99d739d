/*
 * Ties the level's ending together. Awake caches the safe door, the world positions of its way and
 * the end room; Init logs what the ending lacks, then initialises the level root regardless. After
 * that the door's two events drive the code: StartSafeDoorUnlocking sends the crowd to the door as
 * a new group, and SafeDoorOpened passes the LevelManager to the end room. Both log an error and
 * return when something they need is unset.
 */
#include "game/devices/LevelSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/WayToGroupBehaviour.h"
#include "game/devices/CollectableObject.h"
#include "game/devices/EndLevelRoom.h"
#include "game/devices/SafeDoor.h"
#include "game/levels/LevelManager.h"

namespace game {

void LevelSystem::Awake() {
    LevelRoot::Awake();
    // The search sees active objects only, and a SafeDoor deactivates itself in its own Awake, so
    // it must run before the door's Awake.
    FindEnding();
}

void LevelSystem::OnDestroy() {
    // Carried loot has left the level's hierarchy for its carrier's, and the carrier belongs to
    // the crowd's pool: left alone it would ride into the next level.
    if (scene() && scene()->clearing()) return;
    // Loot still below the level's root is left alone, as it goes with the hierarchy; a null or
    // non-loot module fails the cast and is skipped.
    for (const auto& m : modules)
        if (auto* loot = dynamic_cast<CollectableObject*>(m.get()))
            if (!loot->transform().IsChildOf(transform())) engine::Destroy(&loot->gameObject());
}

void LevelSystem::FindEnding() {
    safeDoor = engine::Ref<SafeDoor>(gameObject().GetComponentInChildren<SafeDoor>(false));
    endLevelRoom = engine::Ref<EndLevelRoom>(gameObject().GetComponentInChildren<EndLevelRoom>(false));
    // Cleared first, so that a repeated search cannot append the same points twice. An unset way
    // leaves the list empty.
    wayToFrontSafeDoor.clear();
    if (SafeDoor* door = safeDoor.get(); door && door->way) {
        const engine::Transform& way = door->way->transform();
        for (int i = 0; i < way.childCount(); ++i) wayToFrontSafeDoor.push_back(way.GetChild(i)->position());
    }
}

void LevelSystem::Init(LevelManager& manager) {
    ReportMissingEnding();
    LevelRoot::Init(manager);
}

void LevelSystem::ReportMissingEnding() const {
    std::string missing;
    if (!safeDoor)
        missing = "no active SafeDoor";
    else if (wayToFrontSafeDoor.empty())
        missing = "a SafeDoor whose way has no children";
    // With both parts absent the text reads "no active SafeDoor and no active EndLevelRoom"; a
    // door whose way is unset is reported as one without children.
    if (!endLevelRoom) missing += std::string(missing.empty() ? "" : " and ") + "no active EndLevelRoom";
    if (!missing.empty())
        engine::Log::Error("the level \"" + gameObject().name() + "\" has " + missing + "; it cannot be won");
}

SafeDoor* LevelSystem::GetSafeDoor() const {
    return safeDoor.get();
}

EndLevelRoom* LevelSystem::GetEndLevelRoom() const {
    return endLevelRoom.get();
}

void LevelSystem::StartSafeDoorUnlocking() {
    if (!crowdRuntimeReference) {
        engine::Log::Error("LevelSystem on \"" + gameObject().path() +
                           "\" has no crowdRuntimeReference; the crowd cannot be sent to the safe door");
        return;
    }
    // The whole pool, dead and unspawned robbers included: nobody can be lost from now on.
    const std::vector<engine::Ref<FlockAgent>> agents = crowdRuntimeReference->agents;
    // The loop walks a copy of the list, so a change to the pool's own list during GoToSafeDoor
    // cannot invalidate it.
    for (const auto& agent : agents)
        if (agent) agent->GoToSafeDoor();

    // Tested only after the loop: even when no group can be made, the robbers have had their
    // GoToSafeDoor call.
    if (!wayToGroupBehaviour || wayToFrontSafeDoor.empty()) {
        engine::Log::Error("LevelSystem on \"" + gameObject().path() +
                           "\" needs wayToGroupBehaviour and a safe door whose way has children; "
                           "the crowd stays where it is");
        return;
    }
    // The centre is read now: the way's last child may have moved since the level was made.
    engine::Vec3 center = wayToFrontSafeDoor.back();
    // Only the centre is refreshed; the path keeps the positions cached by FindEnding. With
    // children A, B, C the crowd follows the cached A, B, C and gathers around C's present
    // position.
    if (safeDoor && safeDoor->way && safeDoor->way->transform().childCount() > 0) {
        const engine::Transform& way = safeDoor->way->transform();
        center = way.GetChild(way.childCount() - 1)->position();
    }
    wayToGroupBehaviour->CreateNewGroup(center, kSafeDoorGroupRadius, crowdRuntimeReference->aliveAgents,
                                        wayToFrontSafeDoor);
}

void LevelSystem::SafeDoorOpened() {
    EndLevelRoom* room = endLevelRoom.get();
    LevelManager* manager = levelManager.get();
    // If both are null, the message names the missing end room only.
    if (!room || !manager) {
        engine::Log::Error("LevelSystem on \"" + gameObject().path() + "\" " +
                           (room ? "was never initialised by a LevelManager" : "has no active EndLevelRoom") +
                           "; the level cannot end");
        return;
    }
    room->StartEndLevelWay(*manager);
}

void LevelSystem::Reflect(engine::TypeBuilder<LevelSystem>& t) {
    t.Base<LevelRoot>();
    t.Field("crowdRuntimeReference", &LevelSystem::crowdRuntimeReference, "the shared robber lists");
    t.Field("wayToGroupBehaviour", &LevelSystem::wayToGroupBehaviour,
            "the group asset that gathers the crowd in front of the safe door");
    t.State("wayToFrontSafeDoor", &LevelSystem::wayToFrontSafeDoor, "world positions of the safe door's way");
    t.State("safeDoor", &LevelSystem::safeDoor, "the level's safe door");
    t.State("endLevelRoom", &LevelSystem::endLevelRoom, "the level's end room");
    // The SafeDoor's onUnlockStarted and onOpened are meant to be wired to these two operations,
    // so a rename has to reach that wiring too.
    t.Op("StartSafeDoorUnlocking", &LevelSystem::StartSafeDoorUnlocking);
    t.Op("SafeDoorOpened", &LevelSystem::SafeDoorOpened);
}

LL_REGISTER_TYPE(LevelSystem, "LevelSystem") {
    LevelSystem::Reflect(t);
}

}  // namespace game
