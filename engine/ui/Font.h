#pragma once
// A TrueType font read with stb_truetype, and its glyph atlases (one per pixel size, baked on
// first use, Latin-1). Fonts are looked up by name among the system's font folders at run
// time, or by path; DejaVu Sans is the default.
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace engine {

class Texture;

struct TextLayoutSettings {
    float fontSize = 48.f;  // units
    float lineSpacing = 1.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool truncate = false;
    float pixelsPerUnit = 1.f;  // picks the atlas size
};

class Font {
public:
    ~Font();
    // The font of that name or path ("" = the default); null, with one error per name, when
    // it cannot be found or read.
    static Font* Get(const std::string& nameOrPath);
    // The font used when a label names none.
    static void SetDefault(const std::string& nameOrPath);
    static std::string DefaultName();
    // The file a font name resolves to; empty when none is found.
    static std::string Resolve(const std::string& nameOrPath);

    const std::string& path() const { return path_; }

    // Glyph quads of `text` (UTF-8) in a box at `origin` of `size` units. False only when
    // the atlas cannot be made.
    bool Layout(const std::string& text, Vec2 origin, Vec2 size, const TextLayoutSettings& s,
                std::vector<GlyphQuad>& out, uint64_t& atlasKey);
    // Width of one line of text in units.
    float MeasureLine(const std::string& line, float fontSize);
    // The atlas texture of a key given by Layout (white, coverage in alpha); null if unknown.
    static Texture* AtlasTexture(uint64_t atlasKey);

private:
    struct Atlas;
    Font() = default;
    Atlas* AtlasFor(int pixelSize);

    std::string path_;
    std::vector<unsigned char> data_;
    struct Info;
    std::unique_ptr<Info> info_;
    std::map<int, std::unique_ptr<Atlas>> atlases_;
};

}  // namespace engine
