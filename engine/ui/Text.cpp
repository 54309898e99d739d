/*
 * Registers the label's fields and enum names, and turns a label's settings into a glyph layout
 * request. Layout finds the font, copies the settings into a TextLayoutSettings and leaves the
 * placing of glyphs to Font.
 */
#include "engine/ui/Text.h"

#include "engine/core/Registry.h"
#include "engine/ui/Font.h"

namespace engine {

// The names in these three lists follow the order of the enumerators in the header, so a new value
// must go in the same place in both.
LL_REGISTER_ENUM(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                 "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
LL_REGISTER_ENUM(HorizontalWrapMode, "Wrap", "Overflow");
LL_REGISTER_ENUM(VerticalWrapMode, "Truncate", "Overflow");

LL_REGISTER_TYPE(Text, "Text") {
    t.Base<Graphic>();
    t.Field("text", &Text::text, "the label, UTF-8; \\n breaks lines");
    t.Field("font", &Text::font, "font name or .ttf path; empty = DejaVuSans");
    t.Field("fontSize", &Text::fontSize, "canvas units").Range(1, 1000);
    t.Field("lineSpacing", &Text::lineSpacing, "multiple of the font's line height").Min(0);
    t.Field("alignment", &Text::alignment, "where the text sits in its rectangle");
    t.Field("horizontalOverflow", &Text::horizontalOverflow,
            "Wrap long lines at the rectangle's width, or Overflow");
    t.Field("verticalOverflow", &Text::verticalOverflow, "Truncate lines below the rectangle, or Overflow");
}

bool Text::Layout(Vec2 origin, Vec2 size, float pixelsPerUnit, std::vector<GlyphQuad>& out,
                  uint64_t& atlasKey) const {
    // Looked up by name on each call, so a changed font name applies at the next layout. On
    // failure out and atlasKey are left untouched.
    Font* f = Font::Get(font);
    if (!f) return false;
    TextLayoutSettings s;
    s.fontSize = static_cast<float>(fontSize);
    s.lineSpacing = lineSpacing;
    s.alignment = alignment;
    s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
    s.pixelsPerUnit = pixelsPerUnit;
    return f->Layout(text, origin, size, s, out, atlasKey);
}

}  // namespace engine
