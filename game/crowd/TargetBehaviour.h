#pragma once
// Heads for a fixed point: the unit direction to it, made horizontal (shorter than 1 when the
// point lies above or below the robber).
#include "game/crowd/FlockBehaviour.h"

namespace game {

class TargetBehaviour : public FlockBehaviour {
public:
    engine::Vec3 targetPoint{0.f};  // world position; persists in the asset until changed

    void SetTargetPoint(engine::Vec3 target) { targetPoint = target; }
    engine::Vec3 CalculateMove(FlockAgent& agent, const FlockContext& context, FlockCore& flockCore) override;
};

}  // namespace game
