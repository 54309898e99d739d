/*
 * Registers the sprite fields on top of those taken from Graphic; nothing is drawn or loaded here.
 */
#include "engine/ui/Image.h"

#include "engine/core/Registry.h"

namespace engine {

LL_REGISTER_TYPE(Image, "Image") {
    t.Base<Graphic>();
    t.Field("sprite", &Image::sprite, "texture name; empty = a plain rectangle");
    t.Field("preserveAspect", &Image::preserveAspect,
            "fit the sprite inside the rectangle without stretching");
}

}  // namespace engine
