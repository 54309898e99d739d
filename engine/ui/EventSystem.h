#pragma once
// The UI's pointer events and raycasts. Once per frame, right after the input is latched, every
// finger of the touch list (the mouse's left button is finger 0) is raycast against the
// canvases and its notifications are delivered (see PointerEvents.h); the mouse wheel goes to
// the scroll handler under the pointer.
//
// A raycast hits the topmost graphic under a point that is a raycast target, is enabled on an
// active object, lies below an enabled screen-overlay canvas, and has no canvas group above it
// with blocksRaycasts off. Canvases with a higher sortingOrder are above; within a canvas,
// later elements (in hierarchy order) are above earlier ones.
#include <map>
#include <vector>
#include "engine/core/Scene.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiLayout.h"

namespace engine {

class Canvas;

class EventSystem : public SceneSystem {
public:
    explicit EventSystem(Scene& scene);

    void AddCanvas(Canvas& canvas);
    // Root canvases that are shown (active, enabled, screen overlay), bottom first.
    std::vector<Canvas*> RootCanvases() const;

    // Raycast targets under `screenPoint`, topmost first.
    std::vector<UiNode> RaycastAll(Vec2 screenPoint) const;
    // The object of the topmost raycast target under `screenPoint`, or null.
    GameObject* Raycast(Vec2 screenPoint) const;
    // The pointer state of a finger that is down (null otherwise).
    const PointerEventData* Pointer(int fingerId) const;

    void OnInput(Scene&) override;
    // After the input latch, before any Update.
    int order() const override { return 50; }

    float dragThreshold = 10.f;  // pixels a finger moves before a drag begins

private:
    void ProcessTouch(int fingerId, int phase, Vec2 position, Vec2 delta);
    void Release(PointerEventData& data, GameObject* over);
    void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
    void ProcessDrag(PointerEventData& data);
    void ProcessScroll();

    Scene& scene_;
    std::vector<Ref<Canvas>> canvases_;
    std::map<int, PointerEventData> pointers_;
};

}  // namespace engine
