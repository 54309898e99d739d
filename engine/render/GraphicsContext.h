#pragma once
// Whether a GL context exists and what it draws into. Headless runs have none; everything
// that draws checks `available()` first.
namespace engine {

struct GraphicsContext {
    static bool available();
    static bool isGLES();  // an OpenGL ES 3.x context rather than 3.3 core
    static int width();    // drawable size in pixels
    static int height();
    static float dpiScale();  // drawable pixels per window point
    static void Set(bool available, bool gles, int width, int height, float dpiScale);
    // Samples per pixel of the window's frame (0 without multisampling); offscreen scene targets
    // take as many, so drawing through image effects keeps the window's antialiasing.
    static int msaaSamples();
    static void SetMsaaSamples(int samples);
};

}  // namespace engine
