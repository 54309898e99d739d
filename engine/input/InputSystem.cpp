/*
 * Hands each frame's input stage to Input::BeginFrame, with unscaled frame time.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

void InputSystem::OnInput(Scene&) {
    Input::BeginFrame(Time::unscaledDeltaTime);
}

}  // namespace engine
