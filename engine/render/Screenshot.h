#pragma once
// Pictures of the frame just drawn (3D and UI), read from the back buffer before the swap.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top first, 4 bytes a pixel
    // Pixel (x, y) with y counted from the top; zeros outside the image.
    uint32_t At(int x, int y) const;
};

// The back buffer as an image (empty without a context).
RgbaImage ReadBackBuffer();
// Writes the back buffer to a PNG file; false (with `error` set) when that fails.
bool Screenshot(const std::string& path, std::string* error = nullptr);
bool WritePng(const RgbaImage& image, const std::string& path, std::string* error = nullptr);

}  // namespace engine
