#pragma once
// Layout of the canvases: every element's rectangle on screen, and the list of graphics to
// draw (back to front) with the alpha and pointer flags their canvas groups give them. Works
// without a GL context, so raycasts and layout run headless.
#include <vector>
#include "engine/core/Math.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class Scene;

// An element's frame: its local rectangle (units, origin at its pivot) and the map from local
// units to screen pixels (origin bottom left).
struct UiFrame {
    Vec2 origin{0.f};
    Vec2 ax{1.f, 0.f}, ay{0.f, 1.f};
    Vec2 rectMin{0.f}, rectSize{0.f};

    Vec2 ToScreen(Vec2 local) const { return origin + ax * local.x + ay * local.y; }
    // 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left (of the local rectangle).
    Vec2 Corner(int i) const;
    bool Contains(Vec2 screen) const;
    // Screen pixels per local unit (for baking text at the size it is shown).
    float PixelsPerUnit() const;
};

struct UiNode {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the root canvas
    UiFrame frame;
    float alpha = 1.f;           // product of the canvas groups above
    bool blocksRaycasts = true;  // no group above lets the pointer through
    bool interactable = true;
};

class UiLayout {
public:
    // The drawable size in pixels (the window's, or the headless default).
    static Vec2 ScreenSize();
    // The frame of `go`, computed from its root canvas down (shown or not); false when `go` is
    // not below a screen-overlay or world-space canvas (or the world canvas is not in view).
    static bool ComputeFrame(const GameObject& go, UiFrame& out);
    // The frame of a child element given its parent's.
    static UiFrame ChildFrame(const UiFrame& parent, const GameObject& child);
    // The frame of a root canvas.
    static UiFrame CanvasFrame(const Canvas& canvas, Vec2 screen);
    // A world-space canvas seen by the main camera: one canvas unit is one unit of the canvas
    // object's local x and y axes (so its scale sizes it in the world), its rectangle is its
    // RectTransform's sizeDelta around the pivot. False without a main camera or when the
    // canvas lies behind it.
    static bool WorldCanvasFrame(const Canvas& canvas, UiFrame& out);
    // Every visible graphic of the scene's canvases, back to front.
    static void Collect(Scene& scene, std::vector<UiNode>& out);
};

}  // namespace engine
