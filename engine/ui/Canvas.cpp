/*
 * Registers canvases with the scene's event system, works out their pixels per unit and finds the
 * topmost canvas above an object. Awake does the registering; EventSystem::RootCanvases later uses
 * RootCanvasOf to leave nested canvases out of its list.
 */
#include "engine/ui/Canvas.h"

#include <cmath>
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRenderer.h"

namespace engine {

[[maybe_unused]] static const EnumRegistrar<Canvas::RenderMode> kRenderModeNames{
    {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"}};

LL_REGISTER_TYPE(Canvas, "Canvas") {
    t.Base<Component>();
    t.Field("renderMode", &Canvas::renderMode,
            "ScreenSpaceOverlay, ScreenSpaceCamera (covers the screen, drawn in the camera's pass "
            "sorted with the scene by its graphics' material render queue) or WorldSpace (drawn "
            "over the scene where the main camera sees it)");
    t.Field("sortingOrder", &Canvas::sortingOrder, "higher orders draw on top");
    t.Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize, "scale canvas units with the screen");
    t.Field("referenceResolution", &Canvas::referenceResolution,
            "the screen size the layout is authored for, pixels");
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, "0 = match the width, 1 = the height")
        .Range(0, 1);
}

float Canvas::ScaleFactor(Vec2 screen) const {
    if (!scaleWithScreenSize || referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) return 1.f;
    // Blend in log space, so that matching half-way treats doubling and halving alike.
    const float logW = std::log2(screen.x / referenceResolution.x);
    // With the default 1080 x 1920 reference and a match of 0.5, a 2160 x 1920 screen gives logs 1
    // and 0, so the result is 2^0.5, about 1.41. A 540 x 3840 screen gives -1 and 1, which cancel
    // to a factor of 1.
    const float logH = std::log2(screen.y / referenceResolution.y);
    const float m = math::Clamp01(matchWidthOrHeight);
    return std::exp2(logW + (logH - logW) * m);
}

Canvas* Canvas::RootCanvasOf(const GameObject& go) {
    Canvas* root = nullptr;
    // The walk starts at the object itself and does not stop at the first canvas: each one found
    // higher up replaces the last.
    for (const GameObject* g = &go; g; g = g->parent())
        if (Canvas* c = g->GetComponent<Canvas>()) root = c;
    return root;
}

void Canvas::Awake() {
    if (!scene()) return;
    scene()->GetSystem<EventSystem>().AddCanvas(*this);
    scene()->GetSystem<UiRenderer>();
}

}  // namespace engine
