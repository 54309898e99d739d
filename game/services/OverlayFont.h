#pragma once
// The debug overlay's big font: the game's UI font baked into Dear ImGui's atlas at the
// overlay's size, so the frame-time label is sharp rather than a scaled-up bitmap font.
struct ImFont;

namespace game {

// Adds the font to the atlas if a Dear ImGui context exists and its atlas is not built yet
// (before the first overlay frame); otherwise keeps what is there.
void PrepareOverlayFont(int pixelSize);
// The overlay font; null (Dear ImGui's current font) when it could not be added.
ImFont* OverlayFont();

}  // namespace game
