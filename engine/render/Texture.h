#pragma once
// An RGBA8 image for materials and sprites. The pixels stay on the CPU side, so textures can
// be made and inspected without a GL context; the GL texture is made on first use.
//
// Textures are found by name: built-in ones ("White", "Arrow", "SoftCircle", "Circle",
// "Checker") and PNG files "<name>.png" in the folders added with AddSearchPath.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    enum class Wrap { Repeat, Clamp };
    // `rgba` holds width x height pixels, bottom row first.
    Texture(std::string name, int width, int height, std::vector<uint8_t> rgba, Wrap wrap = Wrap::Repeat);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Null with `error` set when the file cannot be read as an image.
    static std::shared_ptr<Texture> Load(const std::string& path, std::string& error);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    Wrap wrap() const { return wrap_; }

    // The GL texture, uploaded on first use in the current context.
    unsigned glId();

private:
    std::string name_;
    int width_, height_;
    std::vector<uint8_t> pixels_;
    Wrap wrap_;
    unsigned id_ = 0;
    uint32_t generation_ = 0;
};

class Textures {
public:
    // PNG files "<dir>/<name>.png" become textures of that name.
    static void AddSearchPath(const std::string& dir);
    // Null (with one warning per name) when there is no such texture.
    static std::shared_ptr<Texture> Find(const std::string& name);
    static bool Exists(const std::string& name);
    static Texture& White();
    static const std::vector<std::string>& BuiltinNames();
    // Tests and tools: a texture under `name`, replacing any other.
    static void Add(std::shared_ptr<Texture> texture);
};

}  // namespace engine
