#pragma once
// Base of everything a canvas draws (Image, Text). A graphic with raycastTarget catches the
// pointer over its rectangle, whatever its colour's alpha.
#include "engine/core/Component.h"

namespace engine {

class Material;

class Graphic : public Component {
public:
    ~Graphic() override = 0;  // only Image and Text are made

    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    // Optional. Its render queue orders the graphic among the scene's own draws where the
    // canvas renders in the camera's pass; overlay canvases draw in hierarchy order.
    Material* material = nullptr;

    // Run-time: a multiplier set by a Button's colour transition (not authored).
    Color tint{1, 1, 1, 1};

    Color DrawColor(float groupAlpha) const {
        return Color{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
    }
};

}  // namespace engine
