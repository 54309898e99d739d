/*
 * Paints the hand texture in code from signed distances, which are negative inside a shape and
 * positive outside. Capsules and rounded boxes form the glove and cuff, Shade turns a point's
 * distances into a flat colour, and DrawHandSprite averages several such points per pixel.
 */
#include "game/tutorial/HandSprite.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace game {
namespace {

using engine::Vec2;

// Finds the nearest point on the segment from a to b, then takes off the radius. The ends must
// differ, or the division is by zero.
float Capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - r;
}

float RoundedBox(Vec2 p, Vec2 centre, Vec2 half, float r) {
    // The box is shrunk by r here and grown back by the final subtraction, so half is the full
    // half size including the rounded corners.
    const Vec2 q = glm::abs(p - centre) - half + Vec2{r};
    return glm::length(glm::max(q, Vec2{0.f})) + std::min(std::max(q.x, q.y), 0.f) - r;
}

// Signed distance to the glove (fingers, thumb, palm) and to the cuff, in texture fractions.
float Glove(Vec2 p) {
    // The upper end sits one radius below the tip: 0.855 + 0.095 = 0.95, which is kHandTipV.
    float d = Capsule(p, {kHandTipU, 0.50f}, {kHandTipU, kHandTipV - 0.095f}, 0.095f);  // pointing finger
    d = std::min(d, Capsule(p, {0.56f, 0.44f}, {0.56f, 0.55f}, 0.085f));                // folded fingers
    d = std::min(d, Capsule(p, {0.71f, 0.42f}, {0.71f, 0.51f}, 0.08f));
    d = std::min(d, Capsule(p, {0.84f, 0.39f}, {0.84f, 0.46f}, 0.07f));
    d = std::min(d, Capsule(p, {0.34f, 0.30f}, {0.18f, 0.44f}, 0.08f));  // thumb
    return std::min(d, RoundedBox(p, {0.57f, 0.30f}, {0.25f, 0.15f}, 0.12f));
}
float Cuff(Vec2 p) {
    return RoundedBox(p, {0.58f, 0.075f}, {0.21f, 0.07f}, 0.035f);
}

struct Rgba {
    float r, g, b, a;
};

// The outline lies inside the shape, 0.035 deep, about 4.5 pixels at size 128. Where fingers
// barely overlap it also draws the seam: at (0.485, 0.5) both are only 0.01 deep, so the point is
// ink.
Rgba Shade(Vec2 p) {
    constexpr float kOutline = 0.035f;
    constexpr Rgba kInk{0.17f, 0.18f, 0.27f, 1.f}, kGlove{1.f, 1.f, 1.f, 1.f},
        kSleeve{0.38f, 0.62f, 0.95f, 1.f};
    const float cuff = Cuff(p), glove = Glove(p);
    if (cuff < 0.f) return cuff < -kOutline ? kSleeve : kInk;
    if (glove < 0.f) return glove < -kOutline ? kGlove : kInk;
    return {0.f, 0.f, 0.f, 0.f};
}

}  // namespace

std::shared_ptr<engine::Texture> DrawHandSprite(int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    constexpr int kSamples = 4;  // per axis, for smooth edges
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Vec2 p{(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) /
                                     static_cast<float>(size),
                                 (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) /
                                     static_cast<float>(size)};
                    const Rgba c = Shade(p);
                    // Colours are weighted by alpha, so clear samples do not darken the edge.
                    sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
                }
            uint8_t* out =
                &px[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            // With 4 of 16 samples in ink, alpha is 0.25, stored as 64, while the colour divides
            // back to pure ink.
            const float a = sum.a / (kSamples * kSamples);
            // Colour un-premultiplied, so the blended edge keeps the ink's hue.
            const float k = sum.a > 0.f ? 1.f / sum.a : 0.f;
            const float rgb[3] = {sum.r * k, sum.g * k, sum.b * k};
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>(std::lround(std::clamp(rgb[c], 0.f, 1.f) * 255.f));
            out[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255.f));
        }
    return std::make_shared<engine::Texture>(kHandSpriteName, size, size, std::move(px),
                                             engine::Texture::Wrap::Clamp);
}

}  // namespace game
