/*
 * Runs a cop's catch cycle: each frame it reads the robbers its vision holds, times how long that
 * list stays filled, and then catches the whole list at once. An alert separately sends the cop
 * walking until its vision finds someone. Death sets a flag that ends both the catch check and the
 * response to later alerts.
 */
#include "game/guards/Cop.h"

#include "engine/audio/Audio.h"
#include "game/databank/Sfx.h"
#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/BaseRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/crowd/FlockAgent.h"
#include "game/guards/FieldOfViewDistBase.h"

namespace game {

using engine::Vec3;

void Cop::Awake() {
    capsuleCollider = engine::Ref<engine::CapsuleCollider>(GetComponent<engine::CapsuleCollider>());
    if (exclamation) exclamation->SetActive(false);
}

void Cop::Update() {
    Animate();
    // A dead cop catches no one: its check ends with its death, even though its vision keeps
    // the robbers it saw last.
    if (dead || !fov) return;
    if (fov->visibleAgents.empty()) {
        currentTime = 0.f;
        return;
    }
    // Times the list, not one robber: if one leaves sight as another enters, the count goes on.
    // With refreshRate 0.5 and frames of 0.2 s it reads 0.2, 0.4, 0.6, so the third frame catches.
    currentTime += engine::Time::deltaTime;
    if (currentTime <= refreshRate) return;  // not seen long enough yet
    Catch();
}

void Cop::Animate() {
    // The walk cycle follows the navigation agent's pace (a full stride at its top speed).
    if (!animator || !navMeshAgent || navMeshAgent->speed <= 0.f) return;
    // A ratio to top speed: moving at 1.5 with a speed of 3 gives 0.5. The guard above also keeps
    // a zero speed out of the division.
    animator->SetFloat(animator->velocityParameter,
                       glm::length(navMeshAgent->velocity()) / navMeshAgent->speed);
}

void Cop::Catch() {
    // Every robber in sight at once; the dead and the invincible ignore the call but still
    // count in the catch point.
    Vec3 sum{0.f};
    int n = 0;
    // The size is read again on each pass, so the index stays in bounds even if the list shrinks
    // during the loop.
    for (size_t i = 0; i < fov->visibleAgents.size(); ++i) {
        FlockAgent* agent = fov->visibleAgents[i].get();
        if (!agent) continue;
        agent->Caught(*this);
        sum += agent->transform().position();
        ++n;
    }
    // Robbers who stay in sight must be seen for another full refreshRate before the next catch.
    currentTime = 0.f;
    // With only empty references there is no centre to compute, and the division below would be by
    // zero.
    if (n == 0) return;
    visibleAgentsCenterPos = sum / static_cast<float>(n);
    if (animator) animator->SetTrigger(catchHash);
    engine::Audio::Play(sfx::kRobberCaught);
    onCaught.Invoke(engine::Value{visibleAgentsCenterPos});
    PopExclamation();
}

void Cop::PopExclamation() {
    if (!exclamation) return;
    exclamation->SetActive(true);
    // A catch during the previous mark's two seconds must drop the old tweens first, or the old
    // shrink would hide the new mark early.
    startExclamationTween.Kill();
    endExclamationTween.Kill();
    engine::TweenManager& tweens = scene()->tweens();
    engine::Transform& mark = exclamation->transform();
    startExclamationTween = tweens.DOScale(mark, 1.f, 0.5f).SetEase(engine::Ease::OutBounce);
    // Waits 1.5 s, then shrinks for 0.5 s, so the mark is switched off about 2 s after the catch.
    endExclamationTween = tweens.DOScale(mark, 0.f, 0.5f)
                              .SetEase(engine::Ease::InBounce)
                              .SetDelay(1.5f)
                              .OnComplete([mark = exclamation] {
                                  if (mark) mark->SetActive(false);
                              });
}

void Cop::Alerted(Vec3 targetPos) {
    if (dead) return;  // stays where it fell
    engine::Audio::Play(sfx::kCopAlert);
    if (navMeshAgent) navMeshAgent->SetDestination(targetPos);
    StartCoroutine(WatchForRobbers());
}

engine::Routine Cop::WatchForRobbers() {
    // Checked at once, so an alert reaching a cop that already sees robbers stops it at once.
    co_await engine::WaitUntil{[this] { return fov && !fov->visibleAgents.empty(); }};
    if (navMeshAgent) navMeshAgent->isStopped = true;
}

// True while the cop is still on its way. The 0.1 margin counts a near arrival as done: with a
// stopping distance of 0.5, it turns false at 0.6 or less.
bool Cop::IsAlerted() const {
    if (dead || !navMeshAgent || navMeshAgent->isStopped || !navMeshAgent->hasPath()) return false;
    return navMeshAgent->remainingDistance() > navMeshAgent->stoppingDistance + 0.1f;
}

// Switches off vision, renderers, collider and walking one by one and leaves the object itself
// active, so the death effect can still play. A second call does nothing.
void Cop::Death() {
    if (dead) return;
    dead = true;
    if (fov) fov->Stop();
    for (const auto& r : meshRenderers)
        if (r) r->SetEnabled(false);
    if (deathFX) deathFX->Play();
    if (capsuleCollider) capsuleCollider->SetEnabled(false);
    if (navMeshAgent) navMeshAgent->isStopped = true;
}

LL_REGISTER_TYPE(Cop, "Cop") {
    t.Base<engine::Component>();
    t.Field("fov", &Cop::fov, "the cop's vision; its visible robbers drive the catch");
    t.Field("animator", &Cop::animator, "has the trigger named by catchHash");
    t.Field("navMeshAgent", &Cop::navMeshAgent, "walks the cop to an alert");
    t.Field("exclamation", &Cop::exclamation, "the exclamation mark, hidden until a catch");
    t.Field("deathFX", &Cop::deathFX, "played when the cop dies");
    t.Field("meshRenderers", &Cop::meshRenderers, "everything visible of the cop");
    t.Field("refreshRate", &Cop::refreshRate, "seconds robbers must stay in sight before the catch").Min(0);
    t.Field("catchHash", &Cop::catchHash, "animation trigger fired at a catch");
    t.Field("onCaught", &Cop::onCaught, "raised at each catch with the catch point (a 3-vector)");
    t.State("currentTime", &Cop::currentTime);
    t.State("visibleAgentsCenterPos", &Cop::visibleAgentsCenterPos);
    t.State("capsuleCollider", &Cop::capsuleCollider);
    t.State("dead", &Cop::dead);
    t.Op("Alerted", &Cop::Alerted);
    t.Op("Death", &Cop::Death);
}

}  // namespace game
