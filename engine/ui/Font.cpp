/*
 * Finds font files, bakes their glyphs into textures and lays text out as textured quads. Get maps
 * a name to a loaded Font, using Resolve to find the file; AtlasFor bakes one atlas per pixel size
 * when it is first needed, and MeasureLine and Layout scale its metrics to the requested size. A
 * function-local cache shared by all fonts owns them and maps atlas keys to textures. Layout hands
 * out such a key with its quads, and AtlasTexture turns it back into a texture for as long as the
 * font exists.
 */
#include "engine/ui/Font.h"

#include <stb/stb_truetype.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// Baked characters: printable ASCII and Latin-1.
constexpr int kFirstAscii = 32, kAsciiCount = 95;
constexpr int kFirstLatin1 = 160, kLatin1Count = 96;
// 95 + 96 = 191 slots, ASCII first. GlyphIndex and the two pack ranges in AtlasFor must agree on
// this order.
constexpr int kGlyphCount = kAsciiCount + kLatin1Count;
// AtlasFor clamps to these limits. Text outside them is scaled from the nearest atlas: size 300
// uses the 256 one, enlarged by about 1.17.
constexpr int kMinPixels = 6, kMaxPixels = 256;

// Gives the slot of a character in Atlas::chars: 'A' (65) is 33 and 'é' (233) is 95 + 233 - 160 =
// 168. Anything not baked gets the slot of '?', so the result is always a valid index.
int GlyphIndex(uint32_t cp) {
    if (cp >= kFirstAscii && cp < kFirstAscii + kAsciiCount) return static_cast<int>(cp) - kFirstAscii;
    if (cp >= kFirstLatin1 && cp < kFirstLatin1 + kLatin1Count)
        return kAsciiCount + static_cast<int>(cp) - kFirstLatin1;
    return '?' - kFirstAscii;
}

// Code points of UTF-8 text; malformed bytes read as '?'.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte tell how many bytes follow; -1 marks a byte that cannot
        // start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The second test catches a character cut off by the end of the text, before the loop
        // below would read past it.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // Keeps the payload bits of the first byte. For 'é', the bytes C3 A9, the mask is 1F and
        // leaves 3; adding the low six bits of A9 gives 3 * 64 + 41 = 233.
        uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        out.push_back(ok ? cp : '?');
        // A bad sequence advances by one byte only, so what follows is read afresh: C3 41 becomes
        // '?' and then 'A'.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

// byPath owns the fonts; the other maps only borrow pointers. Members are destroyed in reverse
// order, so atlases, declared first, outlives the fonts that erase their entries from it.
struct FontCache {
    std::map<uint64_t, Texture*> atlases;  // first: fonts take theirs out when they go
    std::map<std::string, std::unique_ptr<Font>> byPath;
    std::map<std::string, Font*> byName;  // null: already reported as missing
    std::string defaultName;
    // Starts at 1, so the 0 in a new Atlas is not the key of a registered one.
    uint64_t nextKey = 1;
};

FontCache& Fonts() {
    static FontCache r;
    return r;
}

// The order matters: Resolve takes the first folder with a match, so system fonts win over the
// user's own of the same name.
std::vector<fs::path> FontFolders() {
    std::vector<fs::path> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        dirs.emplace_back(fs::path(xdg) / "fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.emplace_back(fs::path(home) / ".local/share/fonts");
        dirs.emplace_back(fs::path(home) / ".fonts");
    }
    return dirs;
}
}  // namespace

struct Font::Info {
    stbtt_fontinfo font{};
    int ascent = 0, descent = 0, lineGap = 0;  // font units
};

struct Font::Atlas {
    int pixelSize = 0;  // em size in pixels
    int width = 0, height = 0;
    std::vector<stbtt_packedchar> chars;
    std::shared_ptr<Texture> texture;
    uint64_t key = 0;
};

Font::~Font() {
    // AtlasTexture then returns null for these keys instead of a pointer to a texture that went
    // with the font.
    for (auto& [size, atlas] : atlases_) Fonts().atlases.erase(atlas->key);
}

void Font::SetDefault(const std::string& nameOrPath) {
    Fonts().defaultName = nameOrPath;
}

// The game's setting comes first, then the environment variable, then the built-in name.
std::string Font::DefaultName() {
    if (!Fonts().defaultName.empty()) return Fonts().defaultName;
    if (const char* env = std::getenv("LL_UI_FONT"); env && *env) return env;
    return "DejaVuSans";
}

// Turns a name or path into a file path, or an empty string if nothing matches. An existing file
// is taken as it is.
std::string Font::Resolve(const std::string& nameOrPath) {
    const std::string name = nameOrPath.empty() ? DefaultName() : nameOrPath;
    // With an error code these calls do not throw on a filesystem error, so an unreadable place
    // counts as no match.
    std::error_code ec;
    if (fs::is_regular_file(name, ec)) return name;
    // Where Debian puts DejaVu first, then a search of every font folder.
    for (const fs::path& dir : FontFolders())
        for (const char* sub : {"truetype/dejavu", "TTF", "dejavu"})
            if (fs::path p = dir / sub / (name + ".ttf"); fs::is_regular_file(p, ec)) return p.string();
    for (const fs::path& dir : FontFolders()) {
        if (!fs::is_directory(dir, ec)) continue;
        std::vector<fs::path> hits;
        for (auto it =
                 fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::path& p = it->path();
            const std::string ext = p.extension().string();
            // The name must equal the file name without its extension, and case matters: "Label"
            // finds Label.otf but not label.ttf or Label.TTF.
            if ((ext == ".ttf" || ext == ".otf") && p.stem() == name) hits.push_back(p);
        }
        if (!hits.empty()) {
            std::sort(hits.begin(), hits.end());  // same choice on every run
            return hits.front().string();
        }
    }
    return {};
}

Font* Font::Get(const std::string& nameOrPath) {
    FontCache& r = Fonts();
    // The default is replaced by its real name before the lookup, so results are cached under that
    // name and a later SetDefault takes effect.
    const std::string name = nameOrPath.empty() ? DefaultName() : nameOrPath;
    // A null entry is returned as well, so a failed name is neither searched for nor logged again,
    // even if the font is installed while the program runs.
    if (auto it = r.byName.find(name); it != r.byName.end()) return it->second;
    const std::string path = Resolve(name);
    Font* font = nullptr;
    if (path.empty()) {
        Log::Error("UI font \"" + name +
                   "\" not found (looked in the system's font folders; install fonts-dejavu-core "
                   "or name a .ttf file)");
    } else if (auto it = r.byPath.find(path); it != r.byPath.end()) {
        font = it->second.get();
    } else {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        std::unique_ptr<Font> f(new Font());
        f->path_ = path;
        // stb_truetype keeps a pointer to these bytes and does not copy them, so data_ must stay
        // unchanged while info_ is in use.
        f->data_ = std::move(data);
        f->info_ = std::make_unique<Info>();
        // An empty file is turned away before stb_truetype reads any bytes. Index 0 picks the
        // first face if the file is a collection.
        const int offset = f->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->data_.data(), offset)) {
            Log::Error("UI font \"" + path + "\" cannot be read as a TrueType font");
        } else {
            stbtt_GetFontVMetrics(&f->info_->font, &f->info_->ascent, &f->info_->descent, &f->info_->lineGap);
            // The raw pointer is taken before the next line moves ownership into the cache.
            font = f.get();
            r.byPath[path] = std::move(f);
        }
    }
    r.byName[name] = font;
    return font;
}

// Returns the atlas for a pixel size, baking it on first use, or null if that fails. The size may
// be clamped, so callers must scale by the atlas's own pixelSize and not by the size they asked
// for.
Font::Atlas* Font::AtlasFor(int pixelSize) {
    pixelSize = std::clamp(pixelSize, kMinPixels, kMaxPixels);
    if (auto it = atlases_.find(pixelSize); it != atlases_.end()) return it->second.get();
    auto atlas = std::make_unique<Atlas>();
    atlas->pixelSize = pixelSize;
    atlas->chars.resize(kGlyphCount);
    std::vector<unsigned char> alpha;
    // Tries squares of 128, 256 and so on up to 4096 and keeps the first that holds all the
    // glyphs.
    for (int side = 128; side <= 4096; side *= 2) {
        // Cleared on each try, since a failed one may have left glyphs behind.
        alpha.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        stbtt_pack_context pc;
        // Rows are packed without a gap (stride 0), and one pixel of padding keeps neighbouring
        // glyphs from bleeding into each other when the texture is filtered.
        if (!stbtt_PackBegin(&pc, alpha.data(), side, side, 0, 1, nullptr)) return nullptr;
        stbtt_pack_range ranges[2] = {};
        // STBTT_POINT_SIZE makes the size mean the em square and not ascent to descent, which
        // matches the em scale that Layout applies to the font's metrics.
        ranges[0].font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
        ranges[0].first_unicode_codepoint_in_range = kFirstAscii;
        ranges[0].num_chars = kAsciiCount;
        ranges[0].chardata_for_range = atlas->chars.data();
        ranges[1].font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
        ranges[1].first_unicode_codepoint_in_range = kFirstLatin1;
        ranges[1].num_chars = kLatin1Count;
        ranges[1].chardata_for_range = atlas->chars.data() + kAsciiCount;
        stbtt_PackSetSkipMissingCodepoints(&pc, 1);
        const int ok = stbtt_PackFontRanges(&pc, data_.data(), 0, ranges, 2);
        stbtt_PackEnd(&pc);
        if (ok) {
            atlas->width = atlas->height = side;
            break;
        }
    }
    // The width is set only on success, so 0 here means that even the largest square was too
    // small.
    if (atlas->width == 0) {
        Log::Error("UI font \"" + path_ + "\": glyphs of size " + std::to_string(pixelSize) +
                   " do not fit an atlas");
        return nullptr;
    }
    // White texels with the coverage in alpha, bottom row first as textures are stored.
    const int w = atlas->width, h = atlas->height;
    // All bytes start at 255 and the loop overwrites just each fourth one. Rows are flipped: with
    // h = 128, row 0 of the bitmap lands in row 127, which is why Layout uses 1 - t for its
    // texture coordinates.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba[(static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] =
                alpha[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    atlas->texture = std::make_shared<Texture>("font:" + path_ + ":" + std::to_string(pixelSize), w, h,
                                               std::move(rgba), Texture::Wrap::Clamp);
    atlas->key = Fonts().nextKey++;
    Fonts().atlases[atlas->key] = atlas->texture.get();
    Atlas* raw = atlas.get();
    atlases_[pixelSize] = std::move(atlas);
    return raw;
}

Texture* Font::AtlasTexture(uint64_t atlasKey) {
    auto it = Fonts().atlases.find(atlasKey);
    return it == Fonts().atlases.end() ? nullptr : it->second;
}

// Expects a single line: a '\n' is no break here but is measured as '?'. Only the glyph advances
// are summed.
float Font::MeasureLine(const std::string& line, float fontSize) {
    Atlas* atlas = AtlasFor(static_cast<int>(std::lround(fontSize)));
    if (!atlas) return 0.f;
    // Makes up for rounding to whole pixels: size 13.4 uses the 13 pixel atlas and scales it by
    // about 1.03.
    const float k = fontSize / static_cast<float>(atlas->pixelSize);
    float width = 0.f;
    for (uint32_t cp : DecodeUtf8(line))
        width += atlas->chars[static_cast<size_t>(GlyphIndex(cp))].xadvance * k;
    return width;
}

// Fills out with one quad per visible glyph, in the units of origin and size, with y pointing up
// and origin at the lower left. It returns false only when no atlas could be made.
bool Font::Layout(const std::string& text, Vec2 origin, Vec2 size, const TextLayoutSettings& s,
                  std::vector<GlyphQuad>& out, uint64_t& atlasKey) {
    out.clear();
    // No text to show is still a success, but atlasKey is left as it was.
    if (s.fontSize <= 0.f) return true;
    // The atlas is baked at screen resolution while the quads stay in canvas units. Size 20 at 1.5
    // pixels per unit uses a 30 pixel atlas, and k is then 20 / 30.
    Atlas* atlas = AtlasFor(static_cast<int>(std::lround(s.fontSize * std::max(s.pixelsPerUnit, 0.01f))));
    if (!atlas) return false;
    atlasKey = atlas->key;
    const float k = s.fontSize / static_cast<float>(atlas->pixelSize);  // units per atlas pixel
    // Two steps lead from font units to canvas units: emScale gives atlas pixels, and k gives
    // units.
    const float emScale = stbtt_ScaleForMappingEmToPixels(&info_->font, static_cast<float>(atlas->pixelSize));
    const float ascent = static_cast<float>(info_->ascent) * emScale * k;
    const float descent = static_cast<float>(info_->descent) * emScale * k;  // negative
    // lineSpacing stretches only the distance between baselines, so it does not move the first
    // line of top-aligned text.
    const float lineHeight =
        static_cast<float>(info_->ascent - info_->descent + info_->lineGap) * emScale * k * s.lineSpacing;

    auto advance = [&](uint32_t cp) {
        return atlas->chars[static_cast<size_t>(GlyphIndex(cp))].xadvance * k;
    };
    auto kern = [&](uint32_t a, uint32_t b) {
        return static_cast<float>(
                   stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(a), static_cast<int>(b))) *
               emScale * k;
    };
    auto width = [&](const std::vector<uint32_t>& line) {
        float w = 0.f;
        for (size_t i = 0; i < line.size(); ++i)
            w += advance(line[i]) + (i ? kern(line[i - 1], line[i]) : 0.f);
        return w;
    };

    // Lines: paragraphs at '\n', wrapped at spaces when asked (a word wider than the box
    // stays whole on its own line).
    std::vector<std::vector<uint32_t>> lines;
    std::vector<uint32_t> paragraph;
    const std::vector<uint32_t> all = DecodeUtf8(text);
    // Adds at least one line even for an empty paragraph, so blank lines keep their height and
    // lines is never empty. When wrapping, runs of spaces shrink to one and those at either end
    // vanish; without wrapping they are kept.
    auto flushParagraph = [&] {
        if (!s.wrap) {
            lines.push_back(paragraph);
            return;
        }
        std::vector<uint32_t> line, word;
        auto placeWord = [&] {
            if (word.empty()) return;
            std::vector<uint32_t> candidate = line;
            if (!candidate.empty()) candidate.push_back(' ');
            candidate.insert(candidate.end(), word.begin(), word.end());
            // The small tolerance stops rounding errors from wrapping text in a box that fits it
            // exactly.
            if (!line.empty() && width(candidate) > size.x + 1e-3f) {
                lines.push_back(line);
                line = word;
            } else {
                line = std::move(candidate);
            }
            word.clear();
        };
        for (uint32_t cp : paragraph) {
            if (cp == ' ')
                placeWord();
            else
                word.push_back(cp);
        }
        placeWord();
        lines.push_back(line);
    };
    for (uint32_t cp : all) {
        if (cp == '\n') {
            flushParagraph();
            paragraph.clear();
        } else if (cp != '\r') {
            paragraph.push_back(cp);
        }
    }
    // The last paragraph has no '\n' to flush it. Text that ends in '\n' therefore gets an extra
    // empty line.
    flushParagraph();

    const int n = static_cast<int>(lines.size());
    // Measured from the top of the first line to the bottom of the last: three lines with height
    // 24, ascent 19 and descent -5 give 2 * 24 + 24 = 72.
    const float block = static_cast<float>(n - 1) * lineHeight + (ascent - descent);
    // The alignment values run row by row in threes: 5 gives row 1 and column 2, which is middle
    // right.
    const int row = static_cast<int>(s.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    const int col = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right
    const float top = origin.y + size.y;
    // In a box from 0 to 100, a middle block of height 40 starts at (100 + 40) / 2 = 70 and ends
    // at 30.
    float blockTop = row == 0 ? top : row == 1 ? origin.y + (size.y + block) * 0.5f : origin.y + block;
    for (int li = 0; li < n; ++li) {
        const auto& line = lines[static_cast<size_t>(li)];
        const float baseline = blockTop - ascent - static_cast<float>(li) * lineHeight;
        // Later lines lie lower still, so the first one that sticks out below the box ends the
        // loop.
        if (s.truncate && baseline + descent < origin.y - 1e-3f) break;
        const float lw = width(line);
        float x = col == 0 ? origin.x : col == 1 ? origin.x + (size.x - lw) * 0.5f : origin.x + size.x - lw;
        for (size_t i = 0; i < line.size(); ++i) {
            if (i) x += kern(line[i - 1], line[i]);
            // The pen passed to stb_truetype starts at 0 for each glyph, so the quad is relative
            // to the baseline position; x alone tracks the real pen, in canvas units.
            float px = 0.f, py = 0.f;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(atlas->chars.data(), atlas->width, atlas->height, GlyphIndex(line[i]), &px,
                                &py, &q, 0);
            // A glyph without ink, such as the space, adds no quad but still moves the pen.
            if (q.x1 > q.x0 && q.y1 > q.y0) {
                GlyphQuad g;
                // stb_truetype's y points down, so y1 is the lower edge. With y0 = -10, y1 = 2, k
                // = 0.5 and the baseline at 50, the quad runs from 49 to 55.
                g.min = {x + q.x0 * k, baseline - q.y1 * k};
                g.max = {x + q.x1 * k, baseline - q.y0 * k};
                g.uvMin = {q.s0, 1.f - q.t1};
                g.uvMax = {q.s1, 1.f - q.t0};
                out.push_back(g);
            }
            x += advance(line[i]);
        }
    }
    return true;
}

}  // namespace engine
