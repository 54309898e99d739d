/*
 * Turns the guards' state into a pair of events. Each frame Update passes the answer of DangerNow
 * to Step, which keeps the danger flag and the calm timer and raises an event only when the flag
 * flips. OnDisable closes a danger that is still open.
 */
#include "game/guards/DangerWatch.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/crowd/FlockAgent.h"
#include "game/guards/Cop.h"
#include "game/guards/FieldOfViewDistBase.h"

namespace game {

bool DangerWatch::DangerNow() const {
    engine::Scene* s = scene();
    if (!s) return false;
    // visibleAgents is renewed only at each guard's search interval, so a robber may have died
    // since it was listed; hence the second look at alive.
    for (const FieldOfViewDistBase* fov : s->FindObjectsOfType<FieldOfViewDistBase>())
        for (const auto& agent : fov->visibleAgents)
            if (agent && agent->alive) return true;
    for (const Cop* cop : s->FindObjectsOfType<Cop>())
        if (cop->IsAlerted()) return true;
    return false;
}

void DangerWatch::Step(bool dangerNow, float deltaTime) {
    if (dangerNow) {
        // Each sighting restarts the calm count: with calmSeconds 0.5, 0.3 s of calm, one sighting
        // and 0.3 s more end nothing.
        calmTime = 0.f;
        if (!danger) {
            danger = true;
            onDangerStarted.Invoke();
        }
        return;
    }
    if (!danger) return;
    calmTime += deltaTime;
    if (calmTime >= calmSeconds) {
        danger = false;
        calmTime = 0.f;
        onDangerEnded.Invoke();
    }
}

void DangerWatch::Update() {
    // Unscaled: the danger fades while the game is paused too.
    Step(DangerNow(), engine::Time::unscaledDeltaTime);
}

void DangerWatch::OnDisable() {
    if (danger) onDangerEnded.Invoke();
    danger = false;
    calmTime = 0.f;
}

LL_REGISTER_TYPE(DangerWatch, "DangerWatch") {
    t.Base<engine::Component>();
    t.Field("onDangerStarted", &DangerWatch::onDangerStarted,
            "raised when a robber comes into sight or a cop is alerted");
    t.Field("onDangerEnded", &DangerWatch::onDangerEnded,
            "raised once the danger has been over for calmSeconds");
    t.Field("calmSeconds", &DangerWatch::calmSeconds, "seconds without danger before onDangerEnded").Min(0);
    t.State("danger", &DangerWatch::danger);
}

}  // namespace game
