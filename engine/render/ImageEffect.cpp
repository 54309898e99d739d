/*
 * Registers ImageEffect as a type based on Component, with no fields of its own.
 */
#include "engine/render/ImageEffect.h"

#include "engine/core/Registry.h"

namespace engine {
LL_REGISTER_TYPE(ImageEffect, "ImageEffect") {
    t.Base<Component>();
}
}  // namespace engine
