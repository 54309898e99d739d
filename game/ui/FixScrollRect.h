#pragma once
// Hands every drag and wheel notification that reaches its element to an outer scroll view, so
// an element inside an inner view (which would otherwise swallow them) still scrolls the view
// around it.
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/ScrollRect.h"

namespace game {

class FixScrollRect : public engine::Component,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler,
                      public engine::IScrollHandler {
public:
    engine::Ref<engine::ScrollRect> MainScroll;  // the outer view

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnScroll(engine::PointerEventData& e) override;
};

}  // namespace game
