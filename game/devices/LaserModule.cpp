/*
 * Kills robbers and guards that touch a beam which power switches on or off. ON_State and
 * OFF_State pick ShowBeam or RemoveBeam according to inversed, and Awake sets the unpowered state
 * at once, without a tween. Two things are switched apart: boxCollider, which does the killing,
 * changes immediately, while the visible beam grows or shrinks by laserTween.
 */
#include "game/devices/LaserModule.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/crowd/FlockAgent.h"
#include "game/devices/Contact.h"
#include "game/guards/Cop.h"

namespace game {

void LaserModule::Awake() {
    // Saved before any tween touches the scale; both ShowBeam and RemoveBeam build their goals
    // from it.
    if (laserHolder) initialLaserScale = laserHolder->transform().localScale();
    if (boxCollider) boxCollider->SetEnabled(!inversed);
    SetBeamShown(!inversed);
}

// The beam is drawn by more than its one renderer (glows and cores under the holder): all of
// them show and hide together, or a switched-off inversed laser would still glow.
void LaserModule::SetBeamShown(bool shown) {
    if (laserRenderer) laserRenderer->SetEnabled(shown);
    if (laserHolder)
        for (engine::MeshRenderer* r : laserHolder->GetComponentsInChildren<engine::MeshRenderer>(true))
            r->SetEnabled(shown);
}

void LaserModule::ON_State() {
    TwoStatesModuleBase::ON_State();
    if (inversed)
        ShowBeam();
    else
        RemoveBeam();
}

void LaserModule::OFF_State() {
    TwoStatesModuleBase::OFF_State();
    if (inversed)
        RemoveBeam();
    else
        ShowBeam();
}

void LaserModule::ShowBeam() {
    // A RemoveBeam tween left running would finish by hiding the beam just shown.
    laserTween.Kill();
    if (boxCollider) boxCollider->SetEnabled(true);
    SetBeamShown(true);
    if (laserHolder)
        laserTween = scene()->tweens().DOScale(laserHolder->transform(), initialLaserScale, kBeamTweenTime);
}

void LaserModule::RemoveBeam() {
    laserTween.Kill();
    // The kill volume goes first: a body entering the still shrinking beam is not hit.
    if (boxCollider) boxCollider->SetEnabled(false);
    if (!laserHolder) {
        // Without a holder no tween runs, so no completion would hide the beam.
        SetBeamShown(false);
        return;
    }
    // Only the length goes to 0: a scale of (4, 1, 1) becomes (0, 1, 1).
    const engine::Vec3 flat{0.f, initialLaserScale.y, initialLaserScale.z};
    // A Ref rather than this, since the module may be gone when the tween completes.
    engine::Ref<LaserModule> self(this);
    laserTween = scene()->tweens().DOScale(laserHolder->transform(), flat, kBeamTweenTime).OnComplete([self] {
        if (self) self->SetBeamShown(false);
    });
}

void LaserModule::OnTriggerEnter(engine::Collider& other) {
    // Dead and invincible robbers ignore Death themselves.
    if (other.gameObject().CompareTag(agentTag))
        if (FlockAgent* robber = ComponentOfBody<FlockAgent>(other)) robber->DeathBy(LossCause::Laser);
    if (other.gameObject().CompareTag(copTag))
        if (Cop* cop = ComponentOfBody<Cop>(other)) cop->Death();
}

LL_REGISTER_TYPE(LaserModule, "LaserModule") {
    t.Base<TwoStatesModuleBase>();
    t.Field("laserRenderer", &LaserModule::laserRenderer, "the visible beam");
    // It lies outside laserHolder because the tween flattens that object's x scale and would
    // squash a box under it.
    t.Field("boxCollider", &LaserModule::boxCollider, "the kill volume, a trigger box outside laserHolder");
    t.Field("laserHolder", &LaserModule::laserHolder,
            "the object whose local scale x shows the beam's length");
    t.Field("agentTag", &LaserModule::agentTag, "tag of a robber's body");
    t.Field("copTag", &LaserModule::copTag, "tag of a guard's body");
    t.Field("inversed", &LaserModule::inversed,
            "false: on while unpowered, off while powered; true: the reverse");
    t.State("initialLaserScale", &LaserModule::initialLaserScale, "laserHolder's authored local scale");
}

}  // namespace game
