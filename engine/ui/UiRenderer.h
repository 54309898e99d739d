#pragma once
// Draws the screen-overlay canvases after the scene (order 100, after the 3D renderer's 0),
// bottom canvas first, each in hierarchy order: batched textured quads with one small GL
// program (GLSL for both "#version 330 core" and "#version 300 es"). Nothing is drawn
// without a GL context; the geometry can still be built (tests).
//
// Camera-pass canvases (ScreenSpaceCamera) cover the screen the same way but are drawn inside
// the main camera's pass: each graphic is one item of its draw list at its material's render
// queue (3000 without a material), so the scene's transparent draws sort around it.
#include <memory>
#include <vector>
#include "engine/core/Scene.h"

namespace engine {

class Texture;
struct UiNode;

class UiRenderer : public SceneSystem {
public:
    struct Vertex {
        float x, y;  // pixels, origin bottom left
        float u, v;
        float r, g, b, a;
    };
    struct Batch {
        Texture* texture = nullptr;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    explicit UiRenderer(Scene&);
    ~UiRenderer() override;
    void OnRender(Scene& scene) override;
    int order() const override { return 100; }

    static constexpr int kCameraPassQueue = 3000;

    // The quads of every visible overlay and world-space graphic, back to front, grouped by
    // texture (6 indices per quad).
    static void BuildGeometry(Scene& scene, std::vector<Vertex>& vertices, std::vector<uint32_t>& indices,
                              std::vector<Batch>& batches);

private:
    class CameraPass;
    struct Gpu;
    static void AddNodeGeometry(const UiNode& node, std::vector<Vertex>& vertices,
                                std::vector<uint32_t>& indices, std::vector<Batch>& batches);
    void HookCameraPass(Scene& scene);
    bool EnsureGpu();
    void Draw(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
              const std::vector<Batch>& batches, bool toWindow);
    std::shared_ptr<CameraPass> cameraPass_;
    bool hooked_ = false;
    std::unique_ptr<Gpu> gpu_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
};

}  // namespace engine
