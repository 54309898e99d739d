#pragma once
// A textured quad (facing the object's -z, like a Quad mesh) tinted by a colour. Sprites with
// the same texture and material are drawn in one instanced batch.
#include <memory>
#include <string>
#include "engine/render/BaseRenderer.h"

namespace engine {

class Texture;

class SpriteRenderer : public BaseRenderer {
public:
    std::string sprite;            // texture name; empty draws a plain quad
    Color color = Color::White();  // multiplies the material's colour
    Vec2 size{1.f, 1.f};           // world units, before the object's scale
    bool flipX = false, flipY = false;

    void Collect(const CameraView& view, DrawList& out) override;
    static Material& DefaultMaterial();

private:
    std::shared_ptr<Texture> texture_;
    std::string loaded_;
};

}  // namespace engine
