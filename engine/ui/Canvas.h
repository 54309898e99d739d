#pragma once
// The root of a tree of UI elements. Its enabled flag shows or hides everything below it
// (nested canvases included). A screen-overlay canvas covers the whole drawable and is drawn
// after the scene; its units scale with the screen from a reference resolution, matching the
// width, the height or a blend of both (0 = width, 1 = height), as phones of every shape need.
// A world-space canvas is a flat label placed in the world by its transform (money popups):
// drawn in the same pass, over the scene, where the main camera sees it.
#include "engine/core/Component.h"

namespace engine {

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;             // canvases with a higher order draw on top (and are hit first)
    bool scaleWithScreenSize = true;  // false: one canvas unit is one pixel
    Vec2 referenceResolution{1080.f, 1920.f};
    float matchWidthOrHeight = 0.5f;  // 0 = match the width, 1 = the height

    // Pixels per canvas unit for a drawable of `screen` pixels.
    float ScaleFactor(Vec2 screen) const;
    // The canvas that holds `go` at its root (the topmost canvas above it), if any.
    static Canvas* RootCanvasOf(const GameObject& go);

    void Awake() override;
};

}  // namespace engine
