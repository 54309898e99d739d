/*
 * Copies the window's framebuffer into an RGBA image and writes such images out as PNG files.
 * Screenshot chains the two steps: ReadBackBuffer yields a top-first, fully opaque image, or one
 * of zero size when there is no context, and WritePng turns that zero size into an error instead
 * of a file. Reading goes through GL, so it has to run on the thread that holds the context.
 */
#include "engine/render/Screenshot.h"

#include <stb/stb_image_write.h>
#include <algorithm>
#include <filesystem>
#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"

namespace engine {

uint32_t RgbaImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Four bytes a pixel, rows packed: in an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1)
    // * 4 = 36.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    // Red lands in the top byte and alpha in the lowest, so opaque red reads as 0xFF0000FF.
    return (uint32_t{rgba[i]} << 24) | (uint32_t{rgba[i + 1]} << 16) | (uint32_t{rgba[i + 2]} << 8) |
           rgba[i + 3];
}

RgbaImage ReadBackBuffer() {
    RgbaImage img;
    if (!GraphicsContext::available()) return img;
    img.width = GraphicsContext::width();
    img.height = GraphicsContext::height();
    std::vector<uint8_t> bottomUp(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The buffer has no row padding; an alignment of 8 would pad rows of odd width and write past
    // its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL reads rows bottom first; images are stored top first.
    img.rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(img.height - 1 - y) * row], row,
                    &img.rgba[static_cast<size_t>(y) * row]);
    // The window is opaque whatever the alpha written.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

bool WritePng(const RgbaImage& image, const std::string& path, std::string* error) {
    if (image.width <= 0 || image.height <= 0) {
        if (error) *error = "there is no picture to write (no GL context)";
        return false;
    }
    std::error_code ec;
    const auto dir = std::filesystem::path(path).parent_path();
    // The error code is not looked at: if the folder cannot be made, the write below fails and
    // reports it.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool Screenshot(const std::string& path, std::string* error) {
    return WritePng(ReadBackBuffer(), path, error);
}

}  // namespace engine
