#pragma once
// The coach's hand: a flat, friendly pointing hand (white glove, dark outline, blue cuff)
// rasterised from a few rounded shapes, so it reads on the bright floor and on the dimmed
// screen alike. Its fingertip is at the top of the texture, a little left of the middle.
#include <memory>

namespace engine {
class Texture;
}

namespace game {

inline constexpr const char* kHandSpriteName = "TutoHand";
// Where the fingertip lies in the texture (fractions, v up): the point that "touches".
inline constexpr float kHandTipU = 0.40f, kHandTipV = 0.95f;

std::shared_ptr<engine::Texture> DrawHandSprite(int size = 128);

}  // namespace game
