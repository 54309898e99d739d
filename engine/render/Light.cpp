/*
 * Adds a directional light to its scene's Renderer while it is enabled and takes it out again when
 * it is disabled.
 */
#include "engine/render/Light.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace engine {

Vec3 Light::towardsLight() const {
    // Negated because the light shines along +z: an unrotated light gives (0, 0, -1).
    return math::Normalized(-(transform().rotation() * Vec3{0, 0, 1}));
}

void Light::OnEnable() {
    if (scene()) scene()->GetSystem<Renderer>().AddLight(*this);
}
void Light::OnDisable() {
    // Without a renderer there is no list to leave, so null is simply skipped.
    if (scene())
        if (Renderer* r = scene()->FindSystem<Renderer>()) r->RemoveLight(*this);
}

LL_REGISTER_TYPE(Light, "Light") {
    t.Base<Component>();
    t.Field("color", &Light::color, "colour of the light");
    t.Field("intensity", &Light::intensity, "brightness, multiplies the colour").Min(0);
}

}  // namespace engine
