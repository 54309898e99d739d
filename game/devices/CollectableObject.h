#pragma once
// Loot lying in a level. The first robber to touch it picks it up: it hops in a half-second
// arc onto the robber's carry point and rides there. When the carrier dies or is caught, it
// shrinks where he stands, comes back at its authored place with a bounce, and can be picked
// up again one second after the loss. Hidden from its creation until the level's Init.
#include "game/databank/Sfx.h"
#include <string>
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "game/levels/LD_Module.h"

namespace game {

class FlockAgent;

class CollectableObject : public LD_Module {
public:
    std::string agentTag = "Agent";  // tag of a robber's body
    // Flying to a carrier, carried, dropping, or (for the key) used.
    bool collected = false;
    engine::Ref<FlockAgent> robber;                 // the last robber who picked it up; never cleared
    engine::Vec3 initialPos{0.f};                   // world position as authored
    engine::Ref<engine::GameObject> initialParent;  // parent as authored

    static constexpr float kFlightRate = 2.f;       // progress per second: the flight takes 0.5 s
    static constexpr float kFlightSag = 1.f;        // the arc's centre lies this far below the midpoint
    static constexpr float kFlightHop = 6.f;        // units the arc rises at its middle
    static constexpr float kDropShrinkTime = 0.5f;  // seconds
    static constexpr float kDropRegrowTime = 0.5f;

    void Init(LevelRoot& level) override;
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;

    void Collected() { collected = true; }
    // Starts the flight onto `target` (a placement that may move).
    virtual void MoveTo(engine::GameObject& target);
    // The named sound of the pick-up.
    virtual const char* pickupSound() const { return sfx::kLootPickup; }

protected:
    // The carrier was lost: back to the authored place.
    void Dropped();
    // Stops following the carrier's death (the loot has left him).
    void ForgetCarrier();
    engine::Routine GoingTo(engine::Ref<engine::GameObject> target);

private:
    engine::RoutineHandle flight_;
};

}  // namespace game
