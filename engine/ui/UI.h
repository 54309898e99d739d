#pragma once
// Questions game code asks the UI of the running scene.
#include <vector>
#include "engine/core/Math.h"

namespace engine {

class GameObject;

class UI {
public:
    // True when the finger (by its touch id) is over a UI element that catches the pointer:
    // an active raycast target, not under a canvas group that lets the pointer through. A
    // finger that is not in this frame's touch list is over nothing.
    static bool IsPointerOverUI(int fingerId);
    // The same for the pointer (the first touch, or the mouse's position).
    static bool IsPointerOverUI();
    // The same for any screen position (pixels, origin bottom left).
    static bool IsOverUI(Vec2 screenPoint);
    // The topmost raycast target's object under a screen position, or null.
    static GameObject* Raycast(Vec2 screenPoint);
};

}  // namespace engine
