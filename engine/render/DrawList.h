#pragma once
// What one camera draws in one frame, before any GL call: items gathered from the renderers,
// sorted by render queue and grouped into instanced batches. Pure CPU work, so the ordering
// and instancing rules are tested without a context.
//
// Order: opaque queues (< 2500) first, in ascending queue; within a queue, items that share
// mesh, material and state are drawn as one instanced batch, near to far. From 2500 up:
// ascending queue, then by distance. Within one such queue, depth-tested unblended items
// come first (their order cannot show, so they are instanced too), then blended items far
// to near, merged only where neighbours share everything.
#include <cstdint>
#include <functional>
#include <vector>
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

class Mesh;
class Material;
class Texture;
class Camera;
struct ShaderInfo;

constexpr int kTransparentQueue = 2500;

// A camera's matrices and what renderers need to face it.
struct CameraView {
    const Camera* camera = nullptr;
    Mat4 view{1.f}, projection{1.f}, viewProjection{1.f};
    Vec3 position{0.f}, forward{0, 0, 1}, up{0, 1, 0}, right{1, 0, 0};
    bool orthographic = false;
    LayerMask cullingMask;
    int pixelWidth = 1, pixelHeight = 1;
    Vec4 frustum[6]{};  // planes (normal, d), inside where dot(n, p) + d >= 0

    void ComputeFrustum();
    // False when the sphere lies wholly outside the view.
    bool SphereVisible(const Vec3& centre, float radius) const;
};

// Data of one drawn copy, in the layout the shaders read (attributes 4 to 9).
struct InstanceData {
    Mat4 model{1.f};
    Vec4 color{1.f};
    Vec4 params{0.f};  // x: "_OutlineWidth"
};

struct DrawItem {
    Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    const ShaderInfo* shader = nullptr;
    Texture* texture = nullptr;  // overrides the material's main texture (sprites)
    int queue = 2000;
    float depth = 0.f;  // distance along the camera's forward
    uint64_t key = 0;   // equal keys can share one draw call
    InstanceData instance;
    int custom = -1;     // index of a draw made by its owner (camera-pass UI ...), -1 for none
    uint32_t order = 0;  // submission order, to keep sorting stable
};

struct DrawBatch {
    size_t first = 0;  // into items() (and instances(), index for index)
    size_t count = 0;
};

class DrawList {
public:
    void Clear();
    // A mesh drawn with a material: shader, key and instance data are filled in here.
    // `tint` multiplies the material's colour (sprites, lines).
    void AddMesh(const CameraView& view, Mesh& mesh, int subMesh, const Material& material, const Mat4& model,
                 const Color& tint = Color::White(), Texture* texture = nullptr);
    // Something its owner draws itself at `queue`, sorted with the rest.
    void AddCustom(int queue, float depth, std::function<void(const CameraView&)> draw);
    void Add(DrawItem item);

    // Sorts and groups; items() is in drawing order afterwards.
    void Build();
    const std::vector<DrawItem>& items() const { return items_; }
    const std::vector<InstanceData>& instances() const { return instances_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    // Runs the owner's draw of a custom item.
    void DrawCustom(const DrawItem& item, const CameraView& view) const;

private:
    struct SortKey {
        int queue;
        int group;  // 0: order-free (grouped by key), 1: blended (by distance)
        uint64_t key;
        float depth;     // ascending; blended items store minus their distance
        uint32_t index;  // into items_, also the submission order
    };
    std::vector<DrawItem> items_, sorted_;
    std::vector<std::function<void(const CameraView&)>> customs_;
    std::vector<SortKey> keys_;
    std::vector<InstanceData> instances_;
    std::vector<DrawBatch> batches_;
};

// The key under which a mesh, sub-mesh, material and texture draw together.
uint64_t BatchKey(const Mesh& mesh, int subMesh, const Material& material, const Texture* texture);

}  // namespace engine
