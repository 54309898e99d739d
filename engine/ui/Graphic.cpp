/*
 * Registers the fields that drawable UI components share and gives the pure virtual destructor its
 * body: the class stays abstract, but each derived destructor still calls this one, so it must be
 * defined.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Registry.h"
#include "engine/render/Material.h"

namespace engine {

Graphic::~Graphic() = default;

LL_REGISTER_TYPE(Graphic, "Graphic") {
    t.Base<Component>();
    t.Field("color", &Graphic::color, "colour, r g b a in 0..1");
    t.Field("raycastTarget", &Graphic::raycastTarget, "catches the pointer over its rectangle");
    t.Field("material", &Graphic::material, "optional; its render queue orders a camera-pass graphic");
    t.State("tint", &Graphic::tint);
    t.OpFn("SetRaycastTarget", ArgKind::Bool,
           [](Graphic& g, const Value& v) { g.raycastTarget = ValueAs<bool>(v); });
}

}  // namespace engine
