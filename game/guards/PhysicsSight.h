#pragma once
// Sight rays against the physics world: the walls are the colliders on the obstacle layers.
// Trigger volumes count as the physics settings say (they do by default).
#include "engine/physics/Physics.h"
#include "game/guards/ViewCone.h"

namespace game {

class PhysicsSight : public SightRay {
public:
    explicit PhysicsSight(engine::LayerMask obstacles) : obstacles_(obstacles) {}

    bool Cast(const engine::Vec3& origin, const engine::Vec3& dir, float maxDistance, engine::Vec3& point,
              float& distance) const override {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(origin, dir, hit, maxDistance, obstacles_)) return false;
        point = hit.point;
        distance = hit.distance;
        return true;
    }

private:
    engine::LayerMask obstacles_;
};

}  // namespace game
