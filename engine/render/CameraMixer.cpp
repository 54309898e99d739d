/*
 * Once a frame a scene system walks the mixers that registered in Awake and has each active one
 * pose its camera. Apply picks the camera, ComputeBlend sums the weighted child views and divides
 * by the total weight, and the result overwrites the camera's pose and lens. Values set on the
 * driven camera by hand therefore last only until the next blend.
 */
#include "engine/render/CameraMixer.h"

#include <algorithm>
#include <vector>
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

namespace {

// Poses every active mixer's camera after LateUpdate, ahead of the renderer, so whatever
// moved the views this frame (followers, shakes, clips, tweens) is what gets drawn.
// The mixers are listed as they wake (in creation order), so a frame walks them, not the scene.
class CameraMixerSystem : public SceneSystem {
public:
    explicit CameraMixerSystem(Scene&) {}
    void Add(CameraMixer& m) {
        // Dead references have to go before the search below, which calls id() on each entry. The
        // list stays sorted by id, so the position found is both the duplicate test and the place
        // to insert.
        std::erase_if(mixers_, [](const Ref<CameraMixer>& r) { return !r; });
        const auto at = std::lower_bound(mixers_.begin(), mixers_.end(), m.id(),
                                         [](const Ref<CameraMixer>& r, uint64_t id) { return r->id() < id; });
        if (at != mixers_.end() && at->get() == &m) return;
        mixers_.insert(at, Ref<CameraMixer>(&m));
    }
    void OnRender(Scene&) override {
        std::erase_if(mixers_, [](const Ref<CameraMixer>& r) { return !r; });
        // Disabled mixers stay listed and are merely passed over, so enabling one again needs no
        // new registration.
        for (size_t i = 0; i < mixers_.size(); ++i)
            if (CameraMixer* m = mixers_[i].get(); m && m->isActiveAndEnabled()) m->Apply();
    }
    int order() const override { return -100; }

private:
    std::vector<Ref<CameraMixer>> mixers_;
};

}  // namespace

int CameraMixer::ChildCount() const {
    return gameObject().childCount();
}

VirtualCamera* CameraMixer::ChildView(int i) const {
    GameObject* c = gameObject().child(i);
    return c ? c->GetComponent<VirtualCamera>() : nullptr;
}

float CameraMixer::GetWeight(int i) const {
    return i >= 0 && i < static_cast<int>(weights.size()) ? weights[static_cast<size_t>(i)] : 0.f;
}

void CameraMixer::SetWeight(int i, float weight) {
    if (i < 0) return;
    if (i >= static_cast<int>(weights.size())) weights.resize(static_cast<size_t>(i) + 1, 0.f);
    weights[static_cast<size_t>(i)] = weight;
}

bool CameraMixer::ComputeBlend(Blend& out) const {
    float total = 0.f;
    float heaviest = 0.f;
    Vec3 position{0.f};
    Vec4 rotation{0.f};  // x y z w, summed with signs aligned to the first view
    Quat reference{1.f, 0.f, 0.f, 0.f};
    bool haveReference = false;
    float fov = 0.f, size = 0.f;
    const int n = ChildCount();
    for (int i = 0; i < n; ++i) {
        const float w = GetWeight(i);
        const VirtualCamera* v = ChildView(i);
        // Written as a negated comparison so that a NaN weight is skipped too; it would otherwise
        // spoil every sum.
        if (!(w > 0.f) || !v || !v->isActiveAndEnabled()) continue;
        const Transform& t = v->transform();
        Quat q = t.rotation();
        if (!haveReference) {
            reference = q;
            haveReference = true;
        } else if (glm::dot(reference, q) < 0.f) {
            // As plain vectors q and -q point opposite ways and would cancel in the sum, though
            // both mean the same rotation.
            q = -q;
        }
        total += w;
        position += t.position() * w;
        rotation += Vec4{q.x, q.y, q.z, q.w} * w;
        fov += v->fieldOfView * w;
        size += v->orthographicSize * w;
        // The strict comparison lets the earlier child decide the lens when weights tie.
        if (w > heaviest) {
            heaviest = w;
            out.orthographic = v->orthographic;
        }
    }
    // No view contributed in this case, so out still holds what the caller passed in.
    if (!(total > 0.f)) return false;
    // Weights need not add up to 1: weights 1 and 3 on views at x = 0 and x = 8 give 24 / 4 = 6.
    out.position = position / total;
    const float len = glm::length(rotation);
    // Very small weights can leave the sum too short to normalise; the first weighted view's
    // rotation then stands in.
    out.rotation = len > 1e-6f ? Quat{rotation.w / len, rotation.x / len, rotation.y / len, rotation.z / len}
                               : reference;
    out.fieldOfView = fov / total;
    out.orthographicSize = size / total;
    return true;
}

void CameraMixer::Apply() {
    Camera* cam = camera ? camera.get() : Camera::main();
    if (!cam) return;
    Blend b;
    if (!ComputeBlend(b)) return;
    cam->transform().SetPositionAndRotation(b.position, b.rotation);
    cam->fieldOfView = b.fieldOfView;
    cam->orthographicSize = b.orthographicSize;
    cam->orthographic = b.orthographic;
}

void CameraMixer::Awake() {
    scene()->GetSystem<CameraMixerSystem>().Add(*this);
}

LL_REGISTER_TYPE(CameraMixer, "CameraMixer") {
    t.Field("camera", &CameraMixer::camera, "the camera posed by the blend; empty = the main camera");
    t.Field("weights", &CameraMixer::weights, "blend weight of each child view, by child index");
}

}  // namespace engine
