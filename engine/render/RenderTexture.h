#pragma once
// An offscreen image a camera or an image effect draws into: colour plus an optional depth
// buffer. Image effects take temporaries from a pool (GetTemporary / ReleaseTemporary), which
// are reused from frame to frame. Sizes and the pool work without a GL context, so effect
// chains can be tested headless; the GL objects are made on first use.
#include <cstdint>
#include <memory>

namespace engine {

class RenderTexture {
public:
    // `depthTexture`: the depth is kept in a texture shaders can sample (a camera's depth
    // texture) rather than in a render buffer; it needs depthBits > 0.
    // `samples` > 1: drawn multisampled, then Resolve() makes the colour (and depth texture)
    // readable.
    RenderTexture(int width, int height, int depthBits = 24, bool depthTexture = false, int samples = 0);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }
    bool hasDepthTexture() const { return depthTexture_; }
    int samples() const { return samples_; }
    // The window's frame (what the last image effect writes into): its size is the part of
    // the screen the camera being drawn covers.
    static RenderTexture& BackBuffer();
    bool isBackBuffer() const { return backBuffer_; }

    // A pooled target of at least this size, free to draw into until released this frame.
    // Sizes below 1 are raised to 1.
    static RenderTexture* GetTemporary(int width, int height, int depthBits = 0, bool depthTexture = false,
                                       int samples = 0);
    // Returns a temporary to the pool; anything else (or a second release) is ignored with
    // one logged error.
    static void ReleaseTemporary(RenderTexture* texture);
    static int temporariesInUse();
    static int temporariesPooled();
    // End of a rendered frame: frees pooled targets nobody asked for in the last few frames.
    static void EndFrame();
    // Frees the whole pool (context loss, tests).
    static void ClearPool();

    // ---- GL side ----
    // Binds for drawing and sets the viewport to the whole target (the camera's rect for
    // the back buffer); false without a context or when the framebuffer is incomplete.
    bool BindForDrawing();
    unsigned colorTexture();
    // Multisampled targets: copies what was drawn into the readable textures (no-op otherwise).
    void Resolve();
    // The depth texture's GL name; 0 without a context or when the depth is not a texture.
    unsigned depthTextureId();

    // Back buffer only: the rectangle (pixels, origin bottom left) to draw into.
    void SetViewport(int x, int y, int w, int h);
    int viewportX() const { return vx_; }
    int viewportY() const { return vy_; }

private:
    struct BackBufferTag {};
    explicit RenderTexture(BackBufferTag);
    bool Create();
    bool CreateMultisampled();
    void DestroyGl();

    int width_, height_, depthBits_;
    bool depthTexture_ = false;
    int samples_ = 0;
    int requestedSamples_ = 0;  // what it was asked for (a refused request falls back to 0)
    bool backBuffer_ = false;
    int vx_ = 0, vy_ = 0;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;  // the multisampled side
    uint32_t generation_ = 0;
};

}  // namespace engine
