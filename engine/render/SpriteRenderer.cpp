/*
 * Turns a sprite component into one quad draw. Collect picks the material, looks the texture up
 * when the sprite name has changed, sizes and mirrors the quad through the model matrix, and
 * queues it if its bounding sphere is in view. A missing texture is passed on as a null pointer,
 * so the quad is still drawn.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Registry.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

Material& SpriteRenderer::DefaultMaterial() {
    return engine::DefaultMaterial("Sprite (default)", "Sprite", 3000);
}

void SpriteRenderer::Collect(const CameraView& view, DrawList& out) {
    static const std::shared_ptr<Mesh> quad = Mesh::Primitive("Quad");
    const Material* m = materials.empty() ? &DefaultMaterial() : drawnMaterial(0);
    if (!m) return;
    // A failed lookup is remembered too, so it is not retried every frame. A texture added later
    // under the same name is not picked up until `sprite` changes.
    if (loaded_ != sprite) {
        texture_ = sprite.empty() ? nullptr : Textures::Find(sprite);
        loaded_ = sprite;
    }
    const Mat4 model = glm::scale(transform().localToWorldMatrix(),
                                  Vec3{size.x * (flipX ? -1.f : 1.f), size.y * (flipY ? -1.f : 1.f), 1.f});
    const Vec3 centre = Vec3(model[3]);
    // 0.71 is just over half the diagonal of a unit square (0.7071). Scaled by the longer side it
    // covers the quad at any rotation: a 2 by 1 sprite gets 1.42, while its half diagonal is 1.12.
    // Taking lengths also drops the sign a flip adds.
    const float radius = 0.71f * std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])));
    if (!view.SphereVisible(centre, radius)) return;
    out.AddMesh(view, *quad, 0, *m, model, color, texture_.get());
}

LL_REGISTER_TYPE(SpriteRenderer, "SpriteRenderer") {
    t.Base<BaseRenderer>();
    t.Field("sprite", &SpriteRenderer::sprite, "texture name (built-in or textures/<name>.png)");
    t.Field("color", &SpriteRenderer::color, "tint, multiplies the material's colour");
    t.Field("size", &SpriteRenderer::size, "width and height in world units");
    t.Field("flipX", &SpriteRenderer::flipX, "mirror left to right");
    t.Field("flipY", &SpriteRenderer::flipY, "mirror top to bottom");
}

}  // namespace engine
