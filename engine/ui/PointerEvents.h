#pragma once
// Pointer notifications of the UI. A component receives one by implementing its handler
// interface; the event system delivers it to every enabled handler on the chosen object:
//   down   the first object, from the one under the finger up through its parents, with a
//          down handler (or else with a click handler) takes the press
//   up     to the object that took the press, when the finger lifts (or a drag takes over)
//   click  after up, when the finger lifts over the object that took the press
//   enter / exit  to each object from the one under the finger up to the first one it shares
//          with the previous hover; a lifted finger exits everything
//   begin drag / drag / end drag  to the first object with a drag handler, once the finger has
//          moved `dragThreshold` pixels from the press
//   scroll  the mouse wheel, to the first object with a scroll handler under the pointer
#include <vector>
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

struct PointerEventData {
    int pointerId = 0;   // the finger id (the mouse is finger 0 while pressed)
    Vec2 position{0.f};  // pixels, origin bottom left
    Vec2 delta{0.f};     // since the previous frame
    Vec2 pressPosition{0.f};
    Vec2 scrollDelta{0.f};                  // wheel notches
    Ref<GameObject> pointerEnter;           // the object under the finger
    Ref<GameObject> pointerPress;           // the object that took the press
    Ref<GameObject> rawPointerPress;        // the object under the finger at the press
    Ref<GameObject> pointerDrag;            // the object that receives drags
    Ref<GameObject> pointerCurrentRaycast;  // the topmost raycast target now
    bool dragging = false;
    bool eligibleForClick = false;
    std::vector<Ref<GameObject>> hovered;
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

namespace ExecuteEvents {

// Calls fn on every enabled handler H of `go`; false when it has none.
template <class H>
bool Execute(GameObject* go, PointerEventData& e, void (H::*fn)(PointerEventData&));
// The first object from `go` up through its parents with an enabled handler H.
template <class H>
GameObject* GetEventHandler(GameObject* go);
// Execute on GetEventHandler<H>(go); returns that object (or null).
template <class H>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& e, void (H::*fn)(PointerEventData&));

}  // namespace ExecuteEvents

}  // namespace engine

#include "engine/core/Component.h"

namespace engine::ExecuteEvents {

template <class H>
bool HasHandler(const GameObject& go) {
    for (auto& c : go.components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

template <class H>
bool Execute(GameObject* go, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
    if (!go) return false;
    // Handles first: a handler may add, remove or destroy components.
    std::vector<Ref<Component>> list;
    for (auto& c : go->components())
        if (dynamic_cast<H*>(c.get())) list.emplace_back(c.get());
    bool any = false;
    for (auto& r : list)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) {
            (dynamic_cast<H*>(c)->*fn)(e);
            any = true;
        }
    return any;
}

template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (GameObject* g = go; g; g = g->parent())
        if (HasHandler<H>(*g)) return g;
    return nullptr;
}

template <class H>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) Execute<H>(target, e, fn);
    return target;
}

}  // namespace engine::ExecuteEvents
