/*
 * Rebuilds the list of robbers in play from the shared alive list and passes it to the follow rig
 * only when it differs from the targets the rig holds. FrameCrowd runs the same sync, then moves
 * the rig at once to the centre that the rig's own Bounds reports.
 */
#include "game/crowd/CrowdCameraTargets.h"

#include "engine/core/Registry.h"
#include "game/camera/CameraFollower.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"

namespace game {

bool CrowdCameraTargets::InPlay(const FlockAgent& agent) {
    return agent.alive && !agent.invicible && agent.gameObject().activeInHierarchy();
}

void CrowdCameraTargets::SyncTargets() {
    CameraFollower* f = follower.get();
    if (!f || !crowdReference) return;
    inPlay_.clear();
    for (const auto& ref : crowdReference->aliveAgents)
        if (const FlockAgent* a = ref.get(); a && InPlay(*a)) inPlay_.push_back(&a->gameObject());
    // Compared by object and by order, so the same robbers in another order are set again.
    bool same = inPlay_.size() == f->targets.size();
    for (size_t i = 0; same && i < inPlay_.size(); ++i) same = f->targets[i].get() == inPlay_[i];
    if (!same) f->SetTargets(inPlay_);
}

void CrowdCameraTargets::FrameCrowd() {
    SyncTargets();
    CameraFollower* f = follower.get();
    engine::Vec3 center{0.f};
    float spread = 0.f;
    if (f && f->Bounds(center, spread)) {
        // Only the axes the rig follows on: the others keep their place (its height, say).
        const engine::Vec3 at = f->transform().position() - f->offset;
        // With the rig at (2, 10, -5) and an offset of (0, 10, -5), at is (2, 0, 0); following X
        // alone, a centre of (7, 1, 3) becomes (7, 0, 0).
        if (!(f->movingAxes & CameraFollower::X)) center.x = at.x;
        if (!(f->movingAxes & CameraFollower::Y)) center.y = at.y;
        if (!(f->movingAxes & CameraFollower::Z)) center.z = at.z;
        f->SetInstantPoint(center);
    }
}

LL_REGISTER_TYPE(CrowdCameraTargets, "CrowdCameraTargets") {
    t.Field("crowdReference", &CrowdCameraTargets::crowdReference, "the shared robber lists");
    t.Field("follower", &CrowdCameraTargets::follower, "the follow rig kept on the robbers in play");
    t.Op("SyncTargets", &CrowdCameraTargets::SyncTargets);
    t.Op("FrameCrowd", &CrowdCameraTargets::FrameCrowd);
}

}  // namespace game
