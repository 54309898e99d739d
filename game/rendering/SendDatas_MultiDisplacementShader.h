#pragma once
// Publishes displacement points for the floor's shader: every frame, each slot's object
// becomes (world x, y, z, radius) in the global vector array "GLOBAL_Points", and the slot
// count goes to "GLOBAL_PointsNumber". The array keeps its length (20 by default): an empty
// slot, or one whose object is gone, keeps its last position with radius 0, which the shader
// skips. NewGarbage fills the slots as a ring, oldest first replaced.
//
// NewGarbage sets the scale of the object it is given: give it marker objects of its own,
// never something whose scale matters (a robber).
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class SendDatas_MultiDisplacementShader : public engine::Component {
public:
    static constexpr int kDefaultSlots = 20;
    static inline const std::string kPointsGlobal = "GLOBAL_Points";
    static inline const std::string kPointsNumberGlobal = "GLOBAL_PointsNumber";

    // The objects whose positions become points; empty slots allowed. Same length as points.
    std::vector<engine::Ref<engine::GameObject>> pointsTransform =
        std::vector<engine::Ref<engine::GameObject>>(kDefaultSlots);
    int currentPointTransformIndex = 0;  // next slot NewGarbage fills
    // The published values, one per slot: (x, y, z, radius).
    std::vector<engine::Vec4> points = std::vector<engine::Vec4>(kDefaultSlots, engine::Vec4{0.f});

    // Puts `garbage` in the next slot, scaled uniformly to `size` (its radius is half of that).
    void NewGarbage(engine::GameObject& garbage, float size);
    // The publishing step (every frame).
    void Publish();

    void Update() override;
};

}  // namespace game
