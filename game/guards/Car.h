#pragma once
// One car of a road's traffic. While it drives, its collider is a trigger volume and its body
// keeps the velocity it was launched with; touching an obstacle or another car crashes it for
// good: the collider turns solid and the body, freed of its constraints, tumbles. A driving car
// is also a kill volume for robbers.
#include <string>
#include "engine/core/Component.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class FlockAgent;

class Car : public engine::Component {
public:
    // Authored.
    std::string trafficObstacleTag = "TrafficObstacle";  // bodies with this tag make the car crash
    // A driving car kills the robbers it touches (the laser's death); robbers do not carry the
    // obstacle tag, so they never crash it. Empty: robbers are driven through.
    std::string agentTag;

    // Run-time state.
    engine::Ref<engine::Collider> myCollider;  // taken on creation
    engine::Ref<engine::Rigidbody> rb;         // taken on creation
    engine::Vec3 currentVelocity{0.f};         // given at the last launch
    bool crashed = false;                      // set at the crash, never cleared

    // Launches the car from spawnPos towards endPoint at `speed` units per second; a crashed
    // car stays where it lies.
    void Spawn(engine::Vec3 spawnPos, engine::Vec3 endPoint, float speed);

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Crash();
    static FlockAgent* RobberOf(const engine::Collider& other);
};

}  // namespace game
