#pragma once
// Base of image effects: enabled ImageEffect components on a camera's object receive the
// camera's rendered frame in OnRenderImage(source, destination), in component order, each
// writing into the next one's source; the last destination is the screen. The frame is
// drawn offscreen only while at least one such effect is enabled.
//
// Typical body: take temporaries with RenderTexture::GetTemporary, draw with Graphics::Blit
// and a material, release them before returning.
#include "engine/core/Component.h"

namespace engine {

class ImageEffect : public Component {
public:
    // Called only when a camera renders, so never in headless runs.
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override = 0;
};

}  // namespace engine
