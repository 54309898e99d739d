#pragma once
// Keeps the follow camera's targets the robbers in play: alive and not yet handed over to the
// level's ending (those walk into the end room, which has a view of its own). Robbers join at
// spawn and leave when they die, are caught or head for the safe door; with nobody left the
// rig stands still.
#include <vector>
#include "engine/core/Component.h"

namespace game {

class CameraFollower;
class CrowdRuntimeReference;
class FlockAgent;

class CrowdCameraTargets : public engine::Component {
public:
    CrowdRuntimeReference* crowdReference = nullptr;  // the shared robber lists
    engine::Ref<CameraFollower> follower;             // the rig kept on the crowd

    // Puts the targets right now (Update does this every frame).
    void SyncTargets();
    // For a level's start: the targets, and the rig placed at once over the crowd's centre on
    // the axes it follows on.
    void FrameCrowd();

    static bool InPlay(const FlockAgent& agent);

    void Update() override { SyncTargets(); }

private:
    std::vector<engine::GameObject*> inPlay_;  // scratch, reused every frame
};

}  // namespace game
