/*
 * Each frame shrinks the live markers and, once the interval has passed, tries to put one down
 * under a living robber. The markers form a fixed ring made in Awake, so a drop reuses an object
 * instead of creating one, and nothing is dropped while the ring is empty. The live flag links the
 * two halves: Drop sets it, Age clears it, and a marker that is not live holds no ground against
 * new drops.
 */
#include "game/crowd/RobberDustMarkers.h"

#include <algorithm>
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/rendering/SendDatas_MultiDisplacementShader.h"

namespace game {

using engine::Vec3;

void RobberDustMarkers::Awake() {
    // One marker per slot of the publisher: a slot is refilled only once its marker's turn
    // comes round again, the oldest first, as the publisher does.
    const size_t slots = displacement ? displacement->pointsTransform.size()
                                      : static_cast<size_t>(SendDatas_MultiDisplacementShader::kDefaultSlots);
    for (size_t i = 0; i < slots; ++i) {
        engine::GameObject& m = scene()->CreateGameObject("DustMarker" + std::to_string(i), &gameObject());
        // Zero scale keeps an unused marker without size until its first drop.
        m.transform().SetLocalScale(Vec3{0.f});
        markers_.push_back(Marker{engine::Ref<engine::GameObject>(&m), 0.f, false});
    }
}

int RobberDustMarkers::liveMarkers() const {
    return static_cast<int>(
        std::count_if(markers_.begin(), markers_.end(), [](const Marker& m) { return m.live; }));
}

bool RobberDustMarkers::Drop() {
    if (!crowdRuntimeReference || !displacement || markers_.empty()) return false;
    const auto& alive = crowdRuntimeReference->aliveAgents;
    if (alive.empty()) return false;
    const float spacing2 = minSpacing * minSpacing;
    const int n = static_cast<int>(alive.size());
    for (int k = 0; k < n; ++k) {
        // The modulo also brings the cursor back into range after the list of living robbers has
        // shrunk.
        const FlockAgent* agent = alive[static_cast<size_t>((cursor + k) % n)].get();
        if (!agent) continue;
        Vec3 at = agent->transform().position();
        at.y = 0.f;
        const bool crowded = std::any_of(markers_.begin(), markers_.end(), [&](const Marker& m) {
            if (!m.live || !m.object) return false;
            const Vec3 d = m.object->transform().position() - at;
            // Squared lengths avoid a root: with a spacing of 0.9, a live marker blocks the spot
            // when the sum is below 0.81.
            return d.x * d.x + d.z * d.z < spacing2;
        });
        if (crowded) continue;
        // The next search starts after the robber just used, so drops rotate through the crowd:
        // with 5 robbers, cursor 3 and k 3, robber 1 is used and the cursor becomes 2.
        cursor = (cursor + k + 1) % n;
        Marker& m = markers_[next_];
        next_ = (next_ + 1) % markers_.size();
        if (!m.object) return false;
        m.object->transform().SetPosition(at);
        m.age = 0.f;
        m.live = true;
        displacement->NewGarbage(*m.object, markerSize);
        return true;
    }
    return false;
}

void RobberDustMarkers::Age(float deltaTime) {
    for (Marker& m : markers_) {
        if (!m.live || !m.object) continue;
        m.age += deltaTime;
        // With a lifetime of 1.5, an age of 0.75 leaves 0.5, so a marker of size 1.6 is scaled to
        // 0.8. A lifetime of zero ends it at the first call.
        const float left = lifetime > 0.f ? 1.f - m.age / lifetime : 0.f;
        if (left <= 0.f) {
            m.live = false;
            m.object->transform().SetLocalScale(Vec3{0.f});
            continue;
        }
        m.object->transform().SetLocalScale(Vec3{markerSize * left});
    }
}

void RobberDustMarkers::Update() {
    const float dt = engine::Time::deltaTime;
    // Ageing first frees the ground of expired markers before the drop looks for room, and leaves
    // a fresh marker unaged this frame.
    Age(dt);
    sinceDrop += dt;
    if (sinceDrop >= interval) {
        sinceDrop = 0.f;
        Drop();
    }
}

LL_REGISTER_TYPE(RobberDustMarkers, "RobberDustMarkers") {
    t.Base<engine::Component>();
    t.Field("crowdRuntimeReference", &RobberDustMarkers::crowdRuntimeReference, "the living robbers");
    t.Field("displacement", &RobberDustMarkers::displacement, "the floor's displacement publisher");
    t.Field("interval", &RobberDustMarkers::interval, "seconds between two drops").Min(0.001);
    t.Field("markerSize", &RobberDustMarkers::markerSize, "scale of a fresh marker (radius is half)").Min(0);
    t.Field("minSpacing", &RobberDustMarkers::minSpacing, "metres a drop keeps from live markers").Min(0);
    t.Field("lifetime", &RobberDustMarkers::lifetime, "seconds a marker takes to shrink away").Min(0);
}

}  // namespace game
