/*
 * Registers the lens settings under their field names, with a declared range for the field of view
 * and a minimum that keeps the orthographic size above zero.
 */
#include "engine/render/VirtualCamera.h"

#include "engine/core/Registry.h"

namespace engine {

LL_REGISTER_TYPE(VirtualCamera, "VirtualCamera") {
    t.Field("orthographic", &VirtualCamera::orthographic, "orthographic lens instead of a perspective one");
    t.Field("fieldOfView", &VirtualCamera::fieldOfView, "vertical field of view, degrees").Range(1, 179);
    t.Field("orthographicSize", &VirtualCamera::orthographicSize, "half the view's height, world units")
        .Min(0.001);
}

}  // namespace engine
