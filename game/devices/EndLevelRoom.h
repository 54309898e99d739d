#pragma once
// The room behind the safe door. When the door is open the level hands over to it: it leads
// the living robbers along its way as one group, a second later sets every robber dancing and
// rains coins, and two seconds after that tells the level manager that the level is won.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneEvent.h"
#include "engine/routine/Routine.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class CrowdRuntimeReference;
class LevelManager;
class WayToGroupBehaviour;

class EndLevelRoom : public engine::Component {
public:
    CrowdRuntimeReference* crowdRuntimeReference = nullptr;  // agents and aliveAgents
    WayToGroupBehaviour* wayToGroupBehaviour = nullptr;      // owns the crowd groups
    engine::Ref<engine::GameObject>
        way;  // its children lead through the room; the last is the gathering point
    engine::Ref<engine::ParticleSystem> coinRainFX;  // coins over the room
    engine::SceneEvent onCoinRain;           // raised as the coins start raining, before the win (the reward)
    std::vector<engine::Vec3> wayPoints;     // world positions of way's children, read on creation
    engine::Ref<LevelManager> levelManager;  // given by StartEndLevelWay
    bool ending = false;                     // the ending has started (it runs once)
    engine::SceneEvent onEndLevelWay;        // raised when the crowd is led in (the room's view)

    static constexpr float kGroupRadius = 1.f;
    static constexpr float kDanceDelay = 1.f;  // seconds from the group to the dance
    static constexpr float kWinDelay = 2.f;    // seconds from the dance to the win

    void Awake() override;
    // Walks the crowd through the room and ends with LevelEnded of `manager`.
    void StartEndLevelWay(LevelManager& manager);

private:
    engine::Routine EndingTheLevel();
};

}  // namespace game
