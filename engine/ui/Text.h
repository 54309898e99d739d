#pragma once
// A text label in a font baked with stb_truetype. The default font is DejaVu Sans, found at
// run time among the system's fonts; `font` (or Font::SetDefault / LL_UI_FONT) names another.
// Labels do not catch the pointer unless raycastTarget is set.
#include <string>
#include <vector>
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct GlyphQuad {
    Vec2 min, max;      // local units, y up, inside the element's rectangle
    Vec2 uvMin, uvMax;  // in the font atlas (v up, bottom row first)
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    std::string font;         // font name ("DejaVuSans-Bold") or file path; empty = the default
    int fontSize = 48;        // canvas units
    float lineSpacing = 1.f;  // multiple of the font's line height
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;

    void SetText(std::string t) { text = std::move(t); }

    // Glyphs laid out in a rectangle of `size` units whose lower left corner is `origin`, with
    // the font baked at `pixelsPerUnit` pixels per unit. `atlasKey` receives the atlas to draw
    // with. False when the font cannot be loaded.
    bool Layout(Vec2 origin, Vec2 size, float pixelsPerUnit, std::vector<GlyphQuad>& out,
                uint64_t& atlasKey) const;
};

}  // namespace engine
