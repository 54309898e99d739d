/*
 * Publishes the group's fields to the type registry, with operations that set alpha and two of the
 * flags; the effect comes from code that reads the fields, such as Button::IsInteractable.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Registry.h"

namespace engine {

LL_REGISTER_TYPE(CanvasGroup, "CanvasGroup") {
    t.Base<Component>();
    t.Field("alpha", &CanvasGroup::alpha, "opacity of everything below, 0..1").Range(0, 1);
    t.Field("interactable", &CanvasGroup::interactable, "buttons below take presses");
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts, "graphics below catch the pointer");
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups,
            "start afresh instead of combining with groups above");
    // Clamps for itself, so 1.5 becomes 1, because the lambda writes alpha directly and not
    // through the field entry above.
    t.OpFn("SetAlpha", ArgKind::Float,
           [](CanvasGroup& g, const Value& v) { g.alpha = math::Clamp01(ValueAs<float>(v)); });
    t.OpFn("SetInteractable", ArgKind::Bool,
           [](CanvasGroup& g, const Value& v) { g.interactable = ValueAs<bool>(v); });
    t.OpFn("SetBlocksRaycasts", ArgKind::Bool,
           [](CanvasGroup& g, const Value& v) { g.blocksRaycasts = ValueAs<bool>(v); });
}

}  // namespace engine
