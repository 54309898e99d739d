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
    // Whether this frame is drawn. A run that only wants the picture of a late frame (a
    // screenshot) simulates the frames before it without drawing them; the scene's state is the
    // same either way, since nothing the game decides reads what was drawn.
    static bool drawsFrame();
    static void SetDrawsFrame(bool draws);
};

}  // namespace engine
