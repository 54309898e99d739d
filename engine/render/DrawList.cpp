/*
 * Collects what one view draws, then orders it and groups neighbours that can share an instanced
 * draw. AddMesh and AddCustom append items, and Build sorts them and fills the instance and batch
 * lists in the same order, so a batch's start indexes both items and instances. Clear begins the
 * next fill.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"

namespace engine {

void CameraView::ComputeFrustum() {
    const Mat4& m = viewProjection;
    // glm stores matrices by column, so a row takes one component from each of the four columns.
    auto row = [&](int i) { return Vec4{m[0][i], m[1][i], m[2][i], m[3][i]}; };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. Each inequality
    // becomes one plane, such as r3 + r0 >= 0 for the left side, with its normal pointing inwards.
    const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len = glm::length(Vec3(planes[i]));
        // Unit normals make the plane equation a true distance, which SphereVisible compares with
        // a radius.
        frustum[i] = len > 0.f ? planes[i] / len : planes[i];
    }
}

bool CameraView::SphereVisible(const Vec3& c, float radius) const {
    for (const Vec4& p : frustum)
        if (glm::dot(Vec3(p), c) + p.w < -radius) return false;
    return true;
}

// The key mixes in addresses, so it is meaningful only within one run and while these objects
// live.
uint64_t BatchKey(const Mesh& mesh, int subMesh, const Material& material, const Texture* texture) {
    uint64_t h = material.batchSignature();
    auto mix = [&h](uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(reinterpret_cast<uintptr_t>(&mesh));
    mix(static_cast<uint64_t>(subMesh));
    mix(reinterpret_cast<uintptr_t>(texture));
    return h | 1;  // 0 is kept for items that never share a draw
}

void DrawList::Clear() {
    items_.clear();
    customs_.clear();
    instances_.clear();
    batches_.clear();
}

void DrawList::AddMesh(const CameraView& view, Mesh& mesh, int subMesh, const Material& material,
                       const Mat4& model, const Color& tint, Texture* texture) {
    DrawItem item;
    item.mesh = &mesh;
    item.subMesh = subMesh;
    item.material = &material;
    item.shader = FindShader(material.shader);
    if (!item.shader) item.shader = FindShader("Unlit");
    item.texture = texture;
    item.queue = material.renderQueue;
    const Vec3 centre = Vec3(model * Vec4(mesh.bounds().center, 1.f));
    // Distance along the view direction, not straight to the camera, so items on a plane facing
    // the camera get equal depths.
    item.depth = glm::dot(centre - view.position, view.forward);
    item.key = BatchKey(mesh, subMesh, material, texture);
    item.instance.model = model;
    const Color c = material.color;
    item.instance.color = Vec4{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    auto w = material.floats.find("_OutlineWidth");
    item.instance.params.x = w != material.floats.end() ? w->second : item.shader->Default("_OutlineWidth").x;
    Add(item);
}

void DrawList::AddCustom(int queue, float depth, std::function<void(const CameraView&)> draw) {
    DrawItem item;
    item.queue = queue;
    item.depth = depth;
    item.key = 0;
    item.custom = static_cast<int>(customs_.size());
    customs_.push_back(std::move(draw));
    Add(item);
}

void DrawList::Add(DrawItem item) {
    // Build uses this number as the item's index in items_, and as the last tie-break that keeps
    // equal items in the order added.
    item.order = static_cast<uint32_t>(items_.size());
    items_.push_back(item);
}

void DrawList::DrawCustom(const DrawItem& item, const CameraView& view) const {
    if (item.custom >= 0 && static_cast<size_t>(item.custom) < customs_.size())
        customs_[static_cast<size_t>(item.custom)](view);
}

namespace {

// Items whose relative order cannot show: depth-tested, written to depth, not blended.
bool OrderFree(const DrawItem& d) {
    return d.custom < 0 && d.shader && !d.shader->blended() && d.shader->zTest && d.shader->zWrite;
}

}  // namespace

void DrawList::Build() {
    // Sort compact keys rather than the items themselves.
    keys_.clear();
    keys_.reserve(items_.size());
    for (const DrawItem& d : items_) {
        SortKey k{d.queue, 0, d.key, d.depth, d.order};
        // Within a transparent queue, order-free items go first in group 0. The others drop their
        // key so that depth alone decides: depths 5 and 20 become -5 and -20, and the farther one
        // is drawn first.
        if (d.queue >= kTransparentQueue && !OrderFree(d)) {
            k.group = 1;
            k.key = 0;
            k.depth = -d.depth;  // far to near
        }
        keys_.push_back(k);
    }
    std::sort(keys_.begin(), keys_.end(), [](const SortKey& a, const SortKey& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.group != b.group) return a.group < b.group;
        if (a.key != b.key) return a.key < b.key;
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.index < b.index;
    });
    sorted_.clear();
    sorted_.reserve(items_.size());
    instances_.clear();
    instances_.reserve(items_.size());
    batches_.clear();
    for (const SortKey& k : keys_) {
        const DrawItem& d = items_[k.index];
        // Compares the item's own key, not the sort key, so blended items that end up adjacent can
        // still share a draw. Keys A, A, B give the batches {0, 2} and {2, 1}.
        const bool joins = !sorted_.empty() && d.key != 0 && d.custom < 0 && sorted_.back().key == d.key &&
                           sorted_.back().queue == d.queue;
        sorted_.push_back(d);
        instances_.push_back(d.instance);
        if (joins)
            ++batches_.back().count;
        else
            batches_.push_back(DrawBatch{sorted_.size() - 1, 1});
    }
    // From here on an item's order no longer matches its position, so Build may run only once for
    // each fill. The swap also keeps both buffers' memory for later frames.
    std::swap(items_, sorted_);
}

}  // namespace engine
