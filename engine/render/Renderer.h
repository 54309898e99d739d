#pragma once
// The scene's renderer: a SceneSystem that draws every active camera in OnRender, in
// ascending camera depth, then the Dear ImGui overlay (components' OnGUI) in OnOverlay.
// Headless (no GL context) it draws nothing; cameras, lights and renderers still register,
// so Camera::main() and the draw lists work in tests.
//
// One camera's frame:
//   1. collect: every active renderer whose layer the camera draws adds its items
//      (culled by its bounds), then the render hooks add theirs (camera-pass canvases);
//   2. sort and batch (DrawList): opaque first, then queues from 2500 up;
//   3. draw: one instanced draw call per batch, into the screen, or into a temporary target
//      when image effects or a render scale below 1 need it;
//   4. image effects: each enabled ImageEffect on the camera's object, in order, the last
//      writing to the screen.
#include <chrono>
#include <memory>
#include <vector>
#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSettings.h"

namespace engine {

class BaseRenderer;
class Camera;
class Light;

// Something that draws inside cameras' passes without being a renderer component (the UI's
// camera-space canvases): it adds custom items, sorted by queue with the 3D items.
class RenderHook {
public:
    virtual ~RenderHook() = default;
    virtual void CollectCameraPass(const CameraView& view, DrawList& out) = 0;
};

class Renderer : public SceneSystem {
public:
    explicit Renderer(Scene& scene);
    ~Renderer() override;
    int order() const override { return 0; }
    void OnRender(Scene& scene) override;
    void OnOverlay(Scene& scene) override;
    void OnComponentDestroyed(Component& c) override;

    void AddRenderer(BaseRenderer& r);
    void RemoveRenderer(BaseRenderer& r);
    void AddCamera(Camera& c);
    void RemoveCamera(Camera& c);
    void AddLight(Light& l);
    void RemoveLight(Light& l);
    void AddSettings(RenderSettings& s);
    void RemoveSettings(RenderSettings& s);
    // Hooks are held weakly: one that is destroyed drops out by itself.
    void AddHook(const std::shared_ptr<RenderHook>& hook);
    void RemoveHook(const RenderHook* hook);

    // Enabled cameras in creation order.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<BaseRenderer*>& renderers() const { return renderers_; }

    // What `camera` would draw now, sorted and batched; needs no GL context.
    void BuildDrawList(const Camera& camera, DrawList& out);
    // The light, ambient and fog in effect (the first Light and RenderSettings, or defaults).
    LightingState CurrentLighting() const;
    // Counts of the last rendered frame.
    const RenderStats& stats() const { return stats_; }

private:
    void RenderCamera(Camera& camera, const LightingState& lighting);
    void Collect(const CameraView& view, DrawList& out);
    void BeginGpuTimer();
    void EndGpuTimer();

    Scene& scene_;
    std::vector<BaseRenderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> settings_;
    std::vector<std::weak_ptr<RenderHook>> hooks_;
    DrawList list_;
    RenderStats stats_;

    // Frame timing.
    std::chrono::steady_clock::time_point lastFrame_{};
    bool haveLastFrame_ = false;
    unsigned queries_[4] = {0, 0, 0, 0};
    bool queryPending_[4] = {false, false, false, false};
    int queryIndex_ = 0;
    uint32_t queryGeneration_ = 0;
    int timerSupport_ = -1;  // unknown, 0 none, 1 core, 2 EXT
    bool timerRunning_ = false;
    double lastGpuMs_ = 0.0;
};

}  // namespace engine
