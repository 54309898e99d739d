/*
 * Relays the drag and wheel callbacks of its element to MainScroll with the same event data.
 * Begin, drag and end are all passed on, so the outer view sees whole gestures; while MainScroll
 * is unset they are dropped.
 */
#include "game/ui/FixScrollRect.h"

#include "engine/core/Registry.h"

namespace game {

void FixScrollRect::OnBeginDrag(engine::PointerEventData& e) {
    if (MainScroll) MainScroll->OnBeginDrag(e);
}
void FixScrollRect::OnDrag(engine::PointerEventData& e) {
    if (MainScroll) MainScroll->OnDrag(e);
}
void FixScrollRect::OnEndDrag(engine::PointerEventData& e) {
    if (MainScroll) MainScroll->OnEndDrag(e);
}
void FixScrollRect::OnScroll(engine::PointerEventData& e) {
    if (MainScroll) MainScroll->OnScroll(e);
}

LL_REGISTER_TYPE(FixScrollRect, "FixScrollRect") {
    t.Base<engine::Component>();
    t.Field("MainScroll", &FixScrollRect::MainScroll,
            "the outer scroll view that gets the drags and the wheel");
}

}  // namespace game
