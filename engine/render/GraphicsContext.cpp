/*
 * Keeps what is known about the GL context and its drawable in file-level variables that change
 * only through the setters. No GL call is made here, so the values are as current as the last Set.
 * Until then available() is false and the size reads 1080 by 1920.
 */
#include "engine/render/GraphicsContext.h"

namespace engine {
namespace {
bool g_available = false, g_gles = false;
int g_w = 1080, g_h = 1920;
float g_dpi = 1.f;
int g_samples = 0;
bool g_draws = true;
}  // namespace
bool GraphicsContext::available() {
    return g_available;
}
bool GraphicsContext::isGLES() {
    return g_gles;
}
int GraphicsContext::width() {
    return g_w;
}
int GraphicsContext::height() {
    return g_h;
}
float GraphicsContext::dpiScale() {
    return g_dpi;
}
int GraphicsContext::msaaSamples() {
    return g_samples;
}
void GraphicsContext::SetMsaaSamples(int samples) {
    g_samples = samples;
}
bool GraphicsContext::drawsFrame() {
    return g_draws;
}
void GraphicsContext::SetDrawsFrame(bool draws) {
    g_draws = draws;
}
void GraphicsContext::Set(bool available, bool gles, int width, int height, float dpiScale) {
    g_available = available;
    g_gles = gles;
    g_w = width;
    g_h = height;
    g_dpi = dpiScale;
}
}  // namespace engine
