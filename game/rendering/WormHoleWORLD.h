#pragma once
// Publishes one worm-hole point for the shaders that swirl around it: every frame its world
// position ("GLOBAL_WormHolePos", w 0), range ("GLOBAL_WormHoleRange") and power
// ("GLOBAL_WormHolePower").
#include <string>
#include "engine/core/Component.h"

namespace game {

class WormHoleWORLD : public engine::Component {
public:
    static inline const std::string kPosGlobal = "GLOBAL_WormHolePos";
    static inline const std::string kRangeGlobal = "GLOBAL_WormHoleRange";
    static inline const std::string kPowerGlobal = "GLOBAL_WormHolePower";

    float wormHoleRange = 1.f;  // world units, 0 to 200
    float wormHolePower = 1.f;

    void Publish();
    void Update() override;
};

}  // namespace game
