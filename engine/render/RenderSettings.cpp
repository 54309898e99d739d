/*
 * Signs enabled settings components on and off with their scene's renderer, works out the fog
 * colour in effect, and describes the fields to the type registry.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace engine {

Color RenderSettings::currentFogColor() const {
    // A fog material without "_Tint" still wins over fogColor, through its plain colour.
    if (fogMaterial)
        return fogMaterial->HasProperty("_Tint") ? fogMaterial->GetColor("_Tint") : fogMaterial->color;
    return fogColor;
}

void RenderSettings::OnEnable() {
    // The renderer is handed a reference to this component, which OnDisable takes back; a
    // component outside a scene registers nowhere.
    if (scene()) scene()->GetSystem<Renderer>().AddSettings(*this);
}
void RenderSettings::OnDisable() {
    // The lookup may find no renderer, and then there is nothing to sign off from.
    if (scene())
        if (Renderer* r = scene()->FindSystem<Renderer>()) r->RemoveSettings(*this);
}

LL_REGISTER_TYPE(RenderSettings, "RenderSettings") {
    t.Base<Component>();
    t.Field("ambientSkyColor", &RenderSettings::ambientSkyColor, "ambient light on surfaces facing up");
    t.Field("ambientGroundColor", &RenderSettings::ambientGroundColor,
            "ambient light on surfaces facing down");
    t.Field("fog", &RenderSettings::fog, "distance fog on or off");
    t.Field("fogColor", &RenderSettings::fogColor, "fog colour (alpha: how much the fog covers at its end)");
    t.Field("fogStartDistance", &RenderSettings::fogStartDistance,
            "where the fog starts, world units from the camera")
        .Min(0);
    t.Field("fogEndDistance", &RenderSettings::fogEndDistance, "where the fog is thickest, world units")
        .Min(0);
    t.Field("fogMaterial", &RenderSettings::fogMaterial,
            "material whose \"_Tint\" colours the fog (optional)");
}

}  // namespace engine
