#pragma once
// Drawing calls for image effects and custom passes. Without a GL context they do nothing
// (and count nothing but blits), so effect code runs the same headless.
#include "engine/core/Math.h"

namespace engine {

class Material;
class Mesh;
class RenderTexture;
class Texture;
struct CameraView;

class Graphics {
public:
    // Draws `source` into `destination` through `material` (its shader reads "_MainTex";
    // a plain copy when null).
    static void Blit(RenderTexture& source, RenderTexture& destination, const Material* material = nullptr);
    // Blits since the counter was last reset (headless too; for tests of effect chains).
    static int blitCount();
    static void ResetBlitCount();

    // One mesh, now, into whatever is bound, seen by `view` (camera-pass and overlay UI).
    static void DrawMeshNow(const CameraView& view, Mesh& mesh, const Mat4& model, const Material& material,
                            const Color& tint = Color::White(), Texture* texture = nullptr, int subMesh = 0);
    // A view for drawing in screen pixels: origin bottom left, y up, depth ignored.
    static CameraView ScreenView(int width, int height);
};

// Scale of the render buffers against the screen, for dynamic resolution: cameras draw at
// this fraction of their size and are scaled up to the screen.
class ScalableBufferManager {
public:
    // Both clamped to 0.1..1.
    static void ResizeBuffers(float widthScale, float heightScale);
    static float widthScaleFactor();
    static float heightScaleFactor();
    // Pixels a side of `pixels` is drawn at under the present factor: rounded up, in float
    // (the renderer's targets and the render-scale report agree on every size).
    static int ScaledWidth(int pixels);
    static int ScaledHeight(int pixels);
};

// CPU and GPU times of recent frames. GPU times come from timer queries where the context
// has them (OpenGL 3.3 core; ES with GL_EXT_disjoint_timer_query); otherwise they read 0.
struct FrameTiming {
    double cpuFrameTime = 0.0;  // milliseconds from one frame's start to the next
    double gpuFrameTime = 0.0;  // milliseconds the GPU spent drawing the frame
};

class FrameTimingManager {
public:
    // Takes a snapshot of the frames completed so far (nothing headless).
    static void CaptureFrameTimings();
    // Copies up to `count` of the captured frames, latest first; returns how many.
    static int GetLatestTimings(int count, FrameTiming* out);
    // The renderer reports each finished frame (only when it draws).
    static void Report(const FrameTiming& t);
    static void Reset();
    // Whether the context measures GPU times (timer queries); when not, gpuFrameTime reads 0
    // and tools should say the time is not available rather than show 0.
    static bool gpuTimesAvailable();
    static void SetGpuTimesAvailable(bool available);
};

}  // namespace engine
