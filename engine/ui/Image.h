#pragma once
// A coloured rectangle, optionally textured with a sprite (a texture by name; see
// engine/render/Texture.h). Without a sprite it is a plain rectangle of its colour.
#include <string>
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    std::string sprite;           // texture name; empty = plain colour
    bool preserveAspect = false;  // fit the sprite inside the rectangle without stretching it
};

}  // namespace engine
