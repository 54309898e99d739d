/*
 * Turns the frame's touches and wheel movement into notifications on UI objects. OnInput passes
 * each touch to ProcessTouch, which raycasts it, updates the finger's entry in pointers_ and calls
 * the enter, exit, press and drag steps; Release ends a press however it finishes. An entry lives
 * from the touch's Began until its release, and touches without one are ignored. Handlers run in
 * the middle of these steps, so entries are copied and erased before Release calls them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

EventSystem::EventSystem(Scene& scene) : scene_(scene) {
    // Pointer events need the latched input.
    scene.GetSystem<InputSystem>();
}

// Call it once per canvas, as Canvas::Awake does: refs to destroyed canvases are cleared out here,
// but duplicates are not looked for.
void EventSystem::AddCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    canvases_.emplace_back(&canvas);
}

std::vector<Canvas*> EventSystem::RootCanvases() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.get();
        // A nested canvas is skipped because its topmost canvas is a different one.
        if (!c || !c->isActiveAndEnabled() || Canvas::RootCanvasOf(c->gameObject()) != c) continue;
        out.push_back(c);
    }
    // The sort is stable, so canvases with equal sortingOrder keep the order in which they were
    // added.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

std::vector<UiNode> EventSystem::RaycastAll(Vec2 p) const {
    std::vector<UiNode> nodes;
    UiLayout::Collect(scene_, nodes);
    std::vector<UiNode> hits;
    // The nodes come bottom first, so walking from the end yields the topmost hit first. Raycast
    // below makes the same tests but stops at the first match.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->graphic->raycastTarget && it->blocksRaycasts && it->frame.Contains(p)) hits.push_back(*it);
    return hits;
}

GameObject* EventSystem::Raycast(Vec2 p) const {
    std::vector<UiNode> nodes;
    UiLayout::Collect(scene_, nodes);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->graphic->raycastTarget && it->blocksRaycasts && it->frame.Contains(p))
            return &it->graphic->gameObject();
    return nullptr;
}

// The result points into the map, so it holds only until that finger's entry is erased.
const PointerEventData* EventSystem::Pointer(int fingerId) const {
    auto it = pointers_.find(fingerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::OnInput(Scene&) {
    const std::vector<Touch> touches = Input::touches();  // copy: handlers may read input freely
    for (const Touch& t : touches)
        ProcessTouch(t.fingerId, static_cast<int>(t.phase), t.position, t.deltaPosition);
    // Fingers that vanished without an Ended phase (a script that stopped, a filter change).
    std::vector<int> gone;
    // The ids are gathered first and released afterwards, because erasing entries inside this loop
    // would break its iteration.
    for (auto& [id, data] : pointers_)
        if (std::none_of(touches.begin(), touches.end(),
                         [id = id](const Touch& t) { return t.fingerId == id; }))
            gone.push_back(id);
    for (int id : gone) {
        auto it = pointers_.find(id);
        if (it == pointers_.end()) continue;
        PointerEventData data = it->second;
        // The entry goes before the handlers run, so Pointer() already returns null for this
        // finger while they are called.
        pointers_.erase(it);
        Release(data, nullptr);
    }
    ProcessScroll();
}

void EventSystem::ProcessTouch(int fingerId, int phase, Vec2 position, Vec2 delta) {
    const auto p = static_cast<TouchPhase>(phase);
    const bool began = p == TouchPhase::Began;
    const bool released = p == TouchPhase::Ended || p == TouchPhase::Canceled;
    auto known = pointers_.find(fingerId);
    if (began && known != pointers_.end()) {
        // The id came back without our seeing it lift: finish the old press first.
        PointerEventData old = known->second;
        pointers_.erase(known);
        Release(old, nullptr);
        known = pointers_.end();
    }
    // A finger that was already down before we saw it begin never presses anything.
    if (!began && known == pointers_.end()) return;
    GameObject* over = Raycast(position);

    if (began) {
        PointerEventData& data = pointers_[fingerId];
        data.pointerId = fingerId;
        data.position = data.pressPosition = position;
        data.delta = Vec2{0.f};
        data.pointerCurrentRaycast = Ref<GameObject>(over);
        data.eligibleForClick = true;
        // Enter is delivered before down, so a Button has isPointerInside set by the time it is
        // pressed.
        HandleEnterExit(data, over);
        GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            over, data, &IPointerDownHandler::OnPointerDown);
        // If no object took the press, the click handler for this spot becomes the pressed object,
        // so something that handles only clicks can still be clicked.
        if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        data.pointerPress = Ref<GameObject>(press);
        data.rawPointerPress = Ref<GameObject>(over);
        data.pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(over));
        return;
    }
    PointerEventData& data = known->second;
    data.position = position;
    data.delta = delta;
    data.pointerCurrentRaycast = Ref<GameObject>(over);
    if (released) {
        PointerEventData copy = data;
        // Only the click is withheld: the up, end-drag and exit notifications are still sent by
        // Release.
        if (p == TouchPhase::Canceled) copy.eligibleForClick = false;  // an interrupted touch is no tap
        pointers_.erase(known);
        Release(copy, over);
        return;
    }
    HandleEnterExit(data, over);
    ProcessDrag(data);
}

// Finishes a press in a fixed order: up, click, end of drag, then exit. It works on the caller's
// copy, since the map entry is already gone.
void EventSystem::Release(PointerEventData& data, GameObject* over) {
    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.get(), data, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // The click handler found where the finger lifted must be the very object that took the press,
    // so pressing one button and releasing over another clicks neither.
    if (data.pointerPress && data.pointerPress.get() == clickHandler && data.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(clickHandler, data,
                                                     &IPointerClickHandler::OnPointerClick);
    if (data.pointerDrag && data.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.get(), data, &IEndDragHandler::OnEndDrag);
    data.pointerPress.reset();
    data.rawPointerPress.reset();
    data.pointerDrag.reset();
    data.dragging = false;
    // A lifted finger hovers nothing.
    HandleEnterExit(data, nullptr);
}

// Moves the hover from the old object to newEnter, telling only the objects whose state changes.
// Going from A/B/C to A/D, C and then B get exit, D gets enter, and A hears nothing because the
// pointer never left it.
void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
    // pointerEnter is also empty when the hovered object has been destroyed. The survivors in the
    // hovered list then get their exit here, and the whole new chain is entered below.
    if (!newEnter || !data.pointerEnter) {
        // The list is moved out first, because handlers receive data and could change data.hovered
        // during the loop.
        auto hovered = std::move(data.hovered);
        data.hovered.clear();
        for (auto& h : hovered)
            ExecuteEvents::Execute<IPointerExitHandler>(h.get(), data, &IPointerExitHandler::OnPointerExit);
        if (!newEnter) {
            data.pointerEnter.reset();
            return;
        }
    }
    if (data.pointerEnter.get() == newEnter) return;
    // The nearest object both chains share.
    GameObject* common = nullptr;
    for (GameObject* a = data.pointerEnter.get(); a && !common; a = a->parent())
        for (GameObject* b = newEnter; b; b = b->parent())
            if (a == b) {
                common = a;
                break;
            }
    for (GameObject* t = data.pointerEnter.get(); t && t != common; t = t->parent()) {
        ExecuteEvents::Execute<IPointerExitHandler>(t, data, &IPointerExitHandler::OnPointerExit);
        std::erase_if(data.hovered, [t](const Ref<GameObject>& h) { return h.get() == t; });
    }
    data.pointerEnter = Ref<GameObject>(newEnter);
    for (GameObject* t = newEnter; t && t != common; t = t->parent()) {
        ExecuteEvents::Execute<IPointerEnterHandler>(t, data, &IPointerEnterHandler::OnPointerEnter);
        data.hovered.emplace_back(t);
    }
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.get();
    if (!drag) return;
    // The distance is measured from the press point and not from the last frame, so slow movement
    // adds up. With the default threshold of 10, an offset of (6, 8) has length 10 and starts the
    // drag.
    if (!data.dragging && glm::length(data.position - data.pressPosition) >= dragThreshold) {
        ExecuteEvents::Execute<IBeginDragHandler>(drag, data, &IBeginDragHandler::OnBeginDrag);
        data.dragging = true;
    }
    if (!data.dragging) return;
    // A drag that is not the pressed object's own ends the press (no click).
    if (data.pointerPress.get() != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.get(), data,
                                                  &IPointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        data.pointerPress.reset();
        data.rawPointerPress.reset();
    }
    if (data.delta != Vec2{0.f})
        ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.get(), data, &IDragHandler::OnDrag);
}

void EventSystem::ProcessScroll() {
    const Vec2 scroll = Input::mouseScrollDelta();
    if (scroll == Vec2{0.f}) return;
    // The wheel belongs to no finger, so it gets a fresh record and pointers_ is left alone.
    PointerEventData data;
    data.position = Input::mousePosition();
    data.scrollDelta = scroll;
    GameObject* over = Raycast(data.position);
    data.pointerCurrentRaycast = Ref<GameObject>(over);
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(over, data, &IScrollHandler::OnScroll);
}

}  // namespace engine
