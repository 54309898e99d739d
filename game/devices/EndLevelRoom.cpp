/*
 * Plays the winning sequence as a timed coroutine. Awake turns the children of way into wayPoints;
 * StartEndLevelWay, called later, stores the manager and starts EndingTheLevel, which forms the
 * group at 0 s, starts the dance and the coins at 1 s and calls LevelEnded at 3 s. The flag ending
 * lets this run once.
 */
#include "game/devices/EndLevelRoom.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/WayToGroupBehaviour.h"
#include "game/levels/LevelManager.h"

namespace game {

void EndLevelRoom::Awake() {
    wayPoints.clear();
    if (!way) return;
    engine::Transform& w = way->transform();
    for (int i = 0; i < w.childCount(); ++i) wayPoints.push_back(w.GetChild(i)->position());
}

void EndLevelRoom::StartEndLevelWay(LevelManager& manager) {
    if (ending) return;  // the level is won once
    // Set before the event goes out, so a listener that calls back into this method is turned
    // away.
    ending = true;
    // Held as a Ref because the coroutine needs the manager three seconds later and checks it
    // then.
    levelManager = engine::Ref<LevelManager>(&manager);
    onEndLevelWay.Invoke();
    StartCoroutine(EndingTheLevel());
}

engine::Routine EndLevelRoom::EndingTheLevel() {
    const int gatherings = way ? way->transform().childCount() : 0;
    if (crowdRuntimeReference && wayToGroupBehaviour && gatherings > 0) {
        // The last child is the centre: four children give index 3. The condition above rules out
        // index -1.
        const engine::Vec3 center = way->transform().GetChild(gatherings - 1)->position();
        wayToGroupBehaviour->CreateNewGroup(center, kGroupRadius, crowdRuntimeReference->aliveAgents,
                                            wayPoints);
    } else {
        // A wiring error costs only the walk: the timer goes on from here, so the level still
        // ends.
        engine::Log::Error("EndLevelRoom on \"" + gameObject().path() +
                           "\" needs crowdRuntimeReference, wayToGroupBehaviour and a way with children; "
                           "the crowd stays where it is");
    }
    co_await engine::WaitSeconds{kDanceDelay};

    // The whole pool: each robber knows whether it can dance (pooled ones are inactive and
    // refuse, dead ones stay hidden).
    if (crowdRuntimeReference) {
        // A copy, so the loop stays valid if GoOutLevel changes the shared list.
        const std::vector<engine::Ref<FlockAgent>> agents = crowdRuntimeReference->agents;
        for (const auto& agent : agents)
            if (agent) agent->GoOutLevel();
    }
    if (coinRainFX) coinRainFX->Play();
    // Still the room being won: LevelEnded moves the saved index on only afterwards.
    if (!onCoinRain.empty()) onCoinRain.Invoke();
    co_await engine::WaitSeconds{kWinDelay};

    // If the manager is gone by now, the sequence ends without a call.
    if (LevelManager* manager = levelManager.get()) manager->LevelEnded();
}

LL_REGISTER_TYPE(EndLevelRoom, "EndLevelRoom") {
    t.Base<engine::Component>();
    t.Field("crowdRuntimeReference", &EndLevelRoom::crowdRuntimeReference, "the shared robber lists");
    t.Field("wayToGroupBehaviour", &EndLevelRoom::wayToGroupBehaviour,
            "the group asset that leads the crowd");
    t.Field("way", &EndLevelRoom::way,
            "its children, in order, lead through the room; the last is the gathering point");
    t.Field("coinRainFX", &EndLevelRoom::coinRainFX, "coins raining over the room");
    t.Field("onCoinRain", &EndLevelRoom::onCoinRain,
            "raised when the coins start raining, two seconds before the win (pays the room's reward)");
    t.Field("onEndLevelWay", &EndLevelRoom::onEndLevelWay,
            "raised when the crowd is led into the room (the room's camera view is shown)");
    t.State("wayPoints", &EndLevelRoom::wayPoints, "world positions of way's children, read on creation");
    t.State("levelManager", &EndLevelRoom::levelManager);
    t.State("ending", &EndLevelRoom::ending, "the ending has started");
}

}  // namespace game
