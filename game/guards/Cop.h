#pragma once
// A guard with a vision cone. Robbers kept in sight for longer than `refreshRate` are caught,
// all at once; the catch plays the cop's animation, pops an exclamation mark over its head
// and raises `onCaught` with the place of the catch, through which other cops are alerted.
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class Animator;
class BaseRenderer;
class CapsuleCollider;
class NavMeshAgent;
class ParticleSystem;
}  // namespace engine

namespace game {

class FieldOfViewDistBase;

class Cop : public engine::Component {
public:
    // Authored.
    engine::Ref<FieldOfViewDistBase> fov;                          // its visibleAgents drive the catch
    engine::Ref<engine::Animator> animator;                        // has the trigger named by catchHash
    engine::Ref<engine::NavMeshAgent> navMeshAgent;                // walks the cop when alerted
    engine::Ref<engine::GameObject> exclamation;                   // hidden on creation, popped at a catch
    engine::Ref<engine::ParticleSystem> deathFX;                   // played when the cop dies
    std::vector<engine::Ref<engine::BaseRenderer>> meshRenderers;  // everything visible of the cop
    float refreshRate = 0.5f;                                      // seconds robbers must stay in sight
    std::string catchHash = "Catch";                               // the catch trigger
    engine::SceneEvent onCaught;  // raised at each catch with the catch point

    // Run-time state.
    float currentTime = 0.f;                               // seconds that robbers have been in sight
    engine::Vec3 visibleAgentsCenterPos{0.f};              // the catch point of the last catch
    engine::Tween startExclamationTween;                   // pop-in
    engine::Tween endExclamationTween;                     // pop-out
    engine::Ref<engine::CapsuleCollider> capsuleCollider;  // the body collider, taken on creation
    bool dead = false;

    // Walks to targetPos until robbers come into sight (wired to other cops' onCaught).
    void Alerted(engine::Vec3 targetPos);
    // Killed by a laser: the vision stops, the cop vanishes in its death effect.
    void Death();
    // Walking to an alert: sent by another cop's catch and not yet arrived or stopped.
    bool IsAlerted() const;

    void Awake() override;
    void Update() override;

private:
    void Animate();
    void Catch();
    void PopExclamation();
    engine::Routine WatchForRobbers();
};

}  // namespace game
