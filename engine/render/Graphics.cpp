/*
 * Passes single draws straight to the render device and keeps the process-wide numbers behind
 * dynamic resolution and frame timing. Blit and DrawMeshNow return early without a context and
 * otherwise hand their work to RenderDevice. The scale factors and timings are file-level state
 * that needs no context. Timings move in two steps: Report adds to a rolling list, and
 * CaptureFrameTimings copies that list into the snapshot that GetLatestTimings reads.
 */
#include "engine/render/Graphics.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>
#include "engine/core/ProcessState.h"
#include "engine/render/DrawList.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Material.h"
#include "engine/render/RenderDevice.h"

namespace engine {
namespace {
int g_blits = 0;
float g_widthScale = 1.f, g_heightScale = 1.f;
std::deque<FrameTiming> g_reported;   // newest first
std::vector<FrameTiming> g_captured;  // newest first
constexpr size_t kTimingsKept = 16;
bool g_gpuTimes = false;
}  // namespace

void Graphics::Blit(RenderTexture& source, RenderTexture& destination, const Material* material) {
    // Has to stay above the context check, or headless runs would return before counting.
    ++g_blits;
    if (!GraphicsContext::available()) return;
    RenderDevice::Get().Blit(source, destination, material);
}
int Graphics::blitCount() {
    return g_blits;
}
void Graphics::ResetBlitCount() {
    g_blits = 0;
}

void Graphics::DrawMeshNow(const CameraView& view, Mesh& mesh, const Mat4& model, const Material& material,
                           const Color& tint, Texture* texture, int subMesh) {
    if (!GraphicsContext::available()) return;
    RenderDevice& dev = RenderDevice::Get();
    dev.BeginPass(view, dev.lighting());
    InstanceData inst;
    inst.model = model;
    // Channel by channel, so a material alpha of 0.5 under a tint alpha of 0.5 draws at 0.25.
    inst.color = Vec4{material.color.r * tint.r, material.color.g * tint.g, material.color.b * tint.b,
                      material.color.a * tint.a};
    inst.params.x = material.GetFloat("_OutlineWidth", 0.f);
    dev.DrawMesh(mesh, subMesh, material, inst, texture);
}

CameraView Graphics::ScreenView(int width, int height) {
    CameraView v;
    // Maps pixels to clip space: at a width of 1080, x = 0 lands on -1, 540 on 0 and 1080 on 1.
    // The minimum of 1 keeps a zero size from dividing by zero.
    v.projection = glm::orthoLH_NO(0.f, static_cast<float>(std::max(1, width)), 0.f,
                                   static_cast<float>(std::max(1, height)), -1.f, 1.f);
    v.viewProjection = v.projection;
    v.orthographic = true;
    v.pixelWidth = width;
    v.pixelHeight = height;
    // Takes no arguments and works on the view itself, so the matrices have to be filled in first.
    v.ComputeFrustum();
    return v;
}

void ScalableBufferManager::ResizeBuffers(float w, float h) {
    g_widthScale = std::clamp(w, 0.1f, 1.f);
    g_heightScale = std::clamp(h, 0.1f, 1.f);
}
float ScalableBufferManager::widthScaleFactor() {
    return g_widthScale;
}
float ScalableBufferManager::heightScaleFactor() {
    return g_heightScale;
}
int ScalableBufferManager::ScaledWidth(int pixels) {
    // 1081 pixels at a factor of 0.5 give 540.5, drawn as 541. Rounding up also keeps a side of
    // one pixel or more from shrinking to 0.
    return static_cast<int>(std::ceil(static_cast<float>(pixels) * g_widthScale));
}
int ScalableBufferManager::ScaledHeight(int pixels) {
    return static_cast<int>(std::ceil(static_cast<float>(pixels) * g_heightScale));
}

void FrameTimingManager::CaptureFrameTimings() {
    g_captured.assign(g_reported.begin(), g_reported.end());
}
int FrameTimingManager::GetLatestTimings(int count, FrameTiming* out) {
    const int n = std::min(count, static_cast<int>(g_captured.size()));
    for (int i = 0; i < n; ++i) out[i] = g_captured[static_cast<size_t>(i)];
    // A negative count makes n negative: the loop copies nothing and 0 is returned.
    return std::max(0, n);
}
void FrameTimingManager::Report(const FrameTiming& t) {
    g_reported.push_front(t);
    // New entries go in at the front, so the 17th report pushes out the oldest one at the back.
    if (g_reported.size() > kTimingsKept) g_reported.pop_back();
}
void FrameTimingManager::Reset() {
    g_reported.clear();
    g_captured.clear();
    g_gpuTimes = false;
}
bool FrameTimingManager::gpuTimesAvailable() {
    return g_gpuTimes;
}
void FrameTimingManager::SetGpuTimesAvailable(bool available) {
    g_gpuTimes = available;
}

// Every run (and every test) starts at full render scale with no frame timings.
LL_PROCESS_STORE(RenderScaleAndTimings, [] {
    ScalableBufferManager::ResizeBuffers(1.f, 1.f);
    FrameTimingManager::Reset();
});

}  // namespace engine
