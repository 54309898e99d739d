#pragma once
// The game's physics settings, one data asset applied when it loads:
//   {"type": "PhysicsSettings", "name": "PhysicsSettings", "gravity": [0, -9.81, 0],
//    "queriesHitTriggers": true,
//    "ignoredCollisions": [{"layers": ["Robbers"], "with": ["Cars"]}]}
#include <vector>
#include "engine/core/DataAsset.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

// Every layer of `layers` ignores every layer of `with` (and the reverse).
struct IgnoredCollision {
    LayerMask layers = LayerMask::Nothing();
    LayerMask with = LayerMask::Nothing();
};

class PhysicsSettings : public DataAsset {
public:
    Vec3 gravity{0.f, -9.81f, 0.f};  // m/s^2
    bool queriesHitTriggers = true;  // do queries count trigger colliders unless told otherwise
    std::vector<IgnoredCollision> ignoredCollisions;

    // Replaces the shared physics settings with these.
    void Apply() const;
    void OnEnable() override { Apply(); }
};

}  // namespace engine
