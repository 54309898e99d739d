#pragma once
// The guards' vision: instead of searching the physics world for targets, it tests every
// living robber of the crowd by distance, then angle, then line of sight (cheapest first).
#include <vector>
#include "game/guards/FieldOfView.h"

namespace game {

class CrowdRuntimeReference;
class FlockAgent;

class FieldOfViewDistBase : public FieldOfView {
public:
    CrowdRuntimeReference* crowdRuntimeReference = nullptr;  // source of the living robbers

    // The robbers seen at the last search, in the crowd's order of the living.
    std::vector<engine::Ref<FlockAgent>> visibleAgents;

    // Leaves visibleTargets empty.
    void FindVisibleTargets() override;
};

}  // namespace game
