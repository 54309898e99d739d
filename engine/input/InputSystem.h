#pragma once
// Latches the frame's input at the very start of every frame (frame order: input -> update ->
// render), so everything in the frame reads the same state.
#include "engine/core/Scene.h"

namespace engine {

class InputSystem : public SceneSystem {
public:
    explicit InputSystem(Scene&) {}
    void OnInput(Scene&) override;
    // First in the input stage: the UI's pointer events read the latched state.
    int order() const override { return -1000; }
};

}  // namespace engine
