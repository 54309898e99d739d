/*
 * Forwards each query to the PhysicsWorld of the active scene; without a scene or world the answer
 * is false or an empty list. It also holds the process-wide layer matrix and a version number that
 * moves with each real change to it. The callback at the end puts the trigger setting and the
 * matrix back to their defaults.
 */
#include "engine/physics/Physics.h"
#include "engine/core/ProcessState.h"

#include <array>
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

bool Physics::queriesHitTriggers = true;
Vec3 Physics::gravity{0.f, -9.81f, 0.f};

namespace {
// Bit j of row i: layers i and j ignore each other. Kept symmetric.
std::array<uint32_t, 32> g_ignored{};
// Only ever counts up, also on a reset, so a holder of an earlier value can tell that the matrix
// has changed.
uint64_t g_version = 0;

// Layers are bit positions in 32-bit rows; shifting by a number outside this range would be
// undefined.
bool ValidLayer(int l) {
    return l >= 0 && l < 32;
}

PhysicsWorld* ActiveWorld() {
    Scene* s = Scene::Active();
    return s ? s->FindSystem<PhysicsWorld>() : nullptr;
}
}  // namespace

GameObject* RaycastHit::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}
Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // A call that changes nothing leaves the version alone, which spares the worlds a needless
    // re-filtering of their pairs.
    if (!ValidLayer(a) || !ValidLayer(b) || GetIgnoreLayerCollision(a, b) == ignore) return;
    const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    if (ignore) {
        // Both rows are written to keep the symmetry: for layers 3 and 8, bit 8 of row 3 and bit 3
        // of row 8. With a equal to b the same bit is simply set twice.
        g_ignored[ua] |= 1u << b;
        g_ignored[ub] |= 1u << a;
    } else {
        g_ignored[ua] &= ~(1u << b);
        g_ignored[ub] &= ~(1u << a);
    }
    ++g_version;
}

// An invalid layer reads as not ignored. The validity tests come first so that the row lookup and
// the shift are never reached with a bad index.
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    return ValidLayer(a) && ValidLayer(b) && (g_ignored[static_cast<size_t>(a)] >> b) & 1u;
}

void Physics::ResetLayerCollisions() {
    // An already empty matrix keeps its version, as in IgnoreLayerCollision.
    if (g_ignored == std::array<uint32_t, 32>{}) return;
    g_ignored.fill(0);
    ++g_version;
}

uint64_t Physics::layerMatrixVersion() {
    return g_version;
}

// On a miss `hit` keeps whatever the caller had in it, so read it only after true.
bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction q) {
    PhysicsWorld* w = ActiveWorld();
    return w && w->Raycast(origin, direction, hit, maxDistance, mask, q);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction q) {
    // Serves callers that want only yes or no; the hit is filled in and dropped.
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, mask, q);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction q) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            LayerMask mask, QueryTriggerInteraction q) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->RaycastAll(origin, direction, maxDistance, mask, q) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                              QueryTriggerInteraction q) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapSphere(center, radius, mask, q) : std::vector<Collider*>{};
}

std::vector<Collider*> Physics::OverlapSphereFixed(const Vec3& center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction q) {
    PhysicsWorld* w = ActiveWorld();
    // The last argument asks for fixed colliders only, which sets this apart from OverlapSphere.
    return w ? w->OverlapSphere(center, radius, mask, q, true) : std::vector<Collider*>{};
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
    PhysicsWorld* w = ActiveWorld();
    return w && w->SphereCast(origin, radius, direction, hit, maxDistance, mask, q);
}

// The queries above sync by themselves, so they need no call to this first.
void Physics::SyncTransforms() {
    if (PhysicsWorld* w = ActiveWorld()) w->SyncTransforms();
}

// Goes through ResetLayerCollisions rather than clearing the array, so that the version moves if
// any pair was ignored.
LL_PROCESS_STORE(Physics, [] {
    Physics::queriesHitTriggers = true;
    Physics::ResetLayerCollisions();
});
}  // namespace engine
