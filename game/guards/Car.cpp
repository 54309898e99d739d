/*
 * Moves a car by physics velocity and sorts what it touches. The body and collider cached at
 * creation serve both the launch and the crash, and each falls back or is skipped when absent.
 * Once the crashed flag is set, later launches and contacts return at once.
 */
#include "game/guards/Car.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/crowd/FlockAgent.h"

namespace game {

void Car::Awake() {
    rb = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    myCollider = engine::Ref<engine::Collider>(GetComponent<engine::Collider>());
    gameObject().SetActive(false);  // every car waits hidden for its first launch
}

void Car::Spawn(engine::Vec3 spawnPos, engine::Vec3 endPoint, float speed) {
    if (crashed) return;
    gameObject().SetActive(true);
    if (myCollider) myCollider->isTrigger = true;
    if (rb)
        rb->SetPosition(spawnPos);
    else
        transform().SetPosition(spawnPos);
    // Only the direction to endPoint counts, not the distance: from (0,0,0) towards (0,0,20) at
    // speed 5 gives (0,0,5). Nothing here stops the car at endPoint.
    currentVelocity = engine::math::Normalized(endPoint - spawnPos) * speed;
    if (rb) rb->SetVelocity(currentVelocity);
}

void Car::OnTriggerEnter(engine::Collider& other) {
    if (crashed) return;
    const engine::GameObject& hit = other.gameObject();
    // Tested before the crash tags and always returning, so a body with the robber tag cannot
    // crash the car.
    if (!agentTag.empty() && hit.CompareTag(agentTag)) {
        // Dead and invincible robbers ignore Death themselves.
        if (FlockAgent* robber = RobberOf(other)) robber->DeathBy(LossCause::Car);
        return;
    }
    if (hit.CompareTag(trafficObstacleTag) || hit.CompareTag(gameObject().tag())) Crash();
}

// Looks on the collider's own object first, then on its rigidbody's object, then up the parents;
// null when none holds a FlockAgent.
FlockAgent* Car::RobberOf(const engine::Collider& other) {
    if (FlockAgent* a = other.gameObject().GetComponent<FlockAgent>()) return a;
    if (const engine::Rigidbody* body = other.attachedRigidbody())
        if (FlockAgent* a = body->gameObject().GetComponent<FlockAgent>()) return a;
    return other.gameObject().GetComponentInParent<FlockAgent>();
}

void Car::Crash() {
    if (myCollider) myCollider->isTrigger = false;
    if (rb) rb->constraints = engine::RigidbodyConstraints::None;
    crashed = true;
}

LL_REGISTER_TYPE(Car, "Car") {
    t.Base<engine::Component>();
    t.Field("trafficObstacleTag", &Car::trafficObstacleTag, "tag of the bodies that make the car crash");
    t.Field("agentTag", &Car::agentTag, "tag of a robber's body: a driving car kills it (empty: none)");
    t.State("currentVelocity", &Car::currentVelocity);
    t.State("crashed", &Car::crashed);
}

}  // namespace game
