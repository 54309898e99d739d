/*
 * Keeps images in CPU memory, uploads them to GL on demand and shares them by name. Textures::Find
 * goes from the cache to the built-in generators and then to the search folders, and caches what
 * it finds in one process-wide Library. Texture::glId makes the GL object later, and makes it
 * again from the kept pixels when the GL context has been replaced. The GL calls need a current
 * context; finding and loading do not.
 */
#include "engine/render/Texture.h"

#include <stb/stb_image.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace engine {

Texture::Texture(std::string name, int width, int height, std::vector<uint8_t> rgba, Wrap wrap)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)), wrap_(wrap) {
    // Makes the buffer exactly width x height x 4 bytes, since the upload reads that many: missing
    // bytes become 255 (opaque white) and extra ones are cut off.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
}

Texture::~Texture() {
    // An id from a context that is gone is left alone: in a newer context the same number may name
    // another texture.
    if (id_ && gl::Alive(generation_)) glDeleteTextures(1, &id_);
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, std::string& error) {
    int w = 0, h = 0, n = 0;
    // stb_image gives the top row first, while pixels here start at the bottom row. The flag is
    // shared by later stb loads, so it is put back straight after this one.
    stbi_set_flip_vertically_on_load(1);
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    stbi_set_flip_vertically_on_load(0);
    if (!data) {
        error = path + ": cannot read the image (" +
                (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
        return nullptr;
    }
    std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return std::make_shared<Texture>(std::filesystem::path(path).stem().string(), w, h, std::move(px));
}

// The upload path leaves the texture bound on the active unit, but the early return binds nothing,
// so callers must bind the id themselves.
unsigned Texture::glId() {
    if (id_ && gl::Alive(generation_)) return id_;
    generation_ = gl::ContextGeneration();
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    const GLint wrap = wrap_ == Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return id_;
}

namespace {

using Shade = std::function<float(float u, float v)>;  // alpha 0..1 at a texel centre

// White texels whose alpha comes from `shade`, 4x4 supersampled for smooth edges.
std::shared_ptr<Texture> Procedural(const std::string& name, int size, const Shade& shade,
                                    Texture::Wrap wrap = Texture::Wrap::Repeat) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float a = 0.f;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    a += shade((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.f) /
                                   static_cast<float>(size),
                               (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.f) /
                                   static_cast<float>(size));
            // Sixteen samples are averaged into the alpha byte: a texel with 8 of 16 samples
            // inside the shape gets 0.5 * 255 = 127.5, rounded to 128.
            px[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4 + 3] =
                static_cast<uint8_t>(std::lround(std::clamp(a / 16.f, 0.f, 1.f) * 255.f));
        }
    return std::make_shared<Texture>(name, size, size, std::move(px), wrap);
}

// A new name here must also go into BuiltinNames, which Exists checks instead of building the
// texture.
std::shared_ptr<Texture> MakeBuiltin(const std::string& name) {
    if (name == "White")
        return std::make_shared<Texture>("White", 1, 1, std::vector<uint8_t>{255, 255, 255, 255});
    if (name == "Arrow")
        // A chevron pointing along +u: lines scrolling their texture show the flow of power.
        return Procedural("Arrow", 64, [](float u, float v) {
            const float off = std::fabs(v - 0.5f);
            // The front edge slants back from the middle. At v = 0.5 the filled part runs from u =
            // 0.50 to 0.72; at v = 0.8 it runs from 0.275 to 0.495.
            const float d = u - (0.72f - off * 0.75f);
            return (d > -0.22f && d < 0.f && off < 0.36f) ? 1.f : 0.f;
        });
    if (name == "SoftCircle")
        return Procedural(
            "SoftCircle", 64,
            [](float u, float v) {
                const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.f;
                // Smoothstep from the rim to the centre: alpha is 1 in the middle, 0.5 halfway out
                // and 0 from the rim on. Clamping stops filtering from blending opposite edges.
                const float t = std::clamp(1.f - r, 0.f, 1.f);
                return t * t * (3.f - 2.f * t);
            },
            Texture::Wrap::Clamp);
    if (name == "Circle")
        return Procedural(
            "Circle", 64, [](float u, float v) { return std::hypot(u - 0.5f, v - 0.5f) < 0.48f ? 1.f : 0.f; },
            Texture::Wrap::Clamp);
    if (name == "Checker") {
        std::vector<uint8_t> px(8 * 8 * 4, 255);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((x + y) % 2)
                    for (int c = 0; c < 3; ++c) px[static_cast<size_t>((y * 8 + x) * 4 + c)] = 200;
        return std::make_shared<Texture>("Checker", 8, 8, std::move(px));
    }
    return nullptr;
}

struct Library {
    std::vector<std::string> paths;
    std::map<std::string, std::shared_ptr<Texture>> byName;
    std::set<std::string> reported;
};
Library& Lib() {
    static Library lib;
    return lib;
}

}  // namespace

const std::vector<std::string>& Textures::BuiltinNames() {
    static const std::vector<std::string> names{"White", "Arrow", "SoftCircle", "Circle", "Checker"};
    return names;
}

void Textures::AddSearchPath(const std::string& dir) {
    auto& p = Lib().paths;
    if (std::find(p.begin(), p.end(), dir) == p.end()) p.push_back(dir);
}

void Textures::Add(std::shared_ptr<Texture> texture) {
    // std::move is just a cast here; the pointer is emptied inside the assignment, after its name
    // has served as the key.
    if (texture) Lib().byName[texture->name()] = std::move(texture);
}

std::shared_ptr<Texture> Textures::Find(const std::string& name) {
    Library& lib = Lib();
    if (auto it = lib.byName.find(name); it != lib.byName.end()) return it->second;
    std::shared_ptr<Texture> t = MakeBuiltin(name);
    // Built-in names win over files, and earlier folders over later ones. A file that exists but
    // cannot be decoded is logged, and the search goes on to the next folder.
    for (size_t i = 0; !t && i < lib.paths.size(); ++i) {
        const std::string path = lib.paths[i] + "/" + name + ".png";
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        std::string error;
        t = Texture::Load(path, error);
        if (!t) Log::Error(error);
    }
    if (!t) {
        // A miss is not cached: later calls search the folders again, so a file that appears
        // afterwards is found. `reported` just limits the warning.
        if (lib.reported.insert(name).second)
            Log::Warning("texture \"" + name + "\" not found; drawing it white");
        return nullptr;
    }
    lib.byName[name] = t;
    return t;
}

bool Textures::Exists(const std::string& name) {
    const auto& builtin = BuiltinNames();
    // Nothing is loaded here, so a PNG that cannot be decoded still counts as existing although
    // Find returns null for it.
    if (Lib().byName.count(name) || std::find(builtin.begin(), builtin.end(), name) != builtin.end())
        return true;
    for (auto& dir : Lib().paths) {
        std::error_code ec;
        if (std::filesystem::exists(dir + "/" + name + ".png", ec)) return true;
    }
    return false;
}

Texture& Textures::White() {
    // Separate from the library's "White", so replacing that name with Add does not change this
    // one.
    static std::shared_ptr<Texture> white = MakeBuiltin("White");
    return *white;
}

}  // namespace engine
