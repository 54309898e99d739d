#pragma once
// Queries on the active scene's physics world and the settings every world shares.
//
//   RaycastHit hit;
//   if (Physics::Raycast(origin, dir, hit, 100.f, Layers::GetMask({"Ground"}))) ...
//
// Queries see every transform as it stands now (changed transforms are pushed first).
// Trigger colliders count as hits unless the call, or queriesHitTriggers, says otherwise.
#include <limits>
#include <vector>
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vec3 point{0.f};   // world space
    Vec3 normal{0.f};  // surface normal at the point, unit length
    float distance = 0.f;
    Collider* collider = nullptr;    // valid until the end of the frame
    Rigidbody* rigidbody = nullptr;  // the collider's body; null for static colliders
    GameObject* gameObject() const;  // the collider's object
    Transform* transform() const;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Every layer but "Ignore Raycast" (layer 2).
    static constexpr LayerMask kDefaultRaycastLayers{~(1u << 2)};

    // Do trigger colliders count as hits when a query says UseGlobal? (true by default)
    static bool queriesHitTriggers;
    // Gravity of every world, m/s^2.
    static Vec3 gravity;

    // The layer collision matrix, shared by every world (all pairs collide by default).
    // Ignored pairs neither block nor report triggers.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static void ResetLayerCollisions();
    // Bumped at every change of the matrix (worlds re-filter their pairs).
    static uint64_t layerMatrixVersion();

    // The nearest hit along the ray within maxDistance; `direction` need not be unit length.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Every collider the ray meets, nearest first (one hit per collider).
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kInfinity,
                                              LayerMask mask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere, in creation order.
    static std::vector<Collider*> OverlapSphere(
        const Vec3& center, float radius, LayerMask mask = LayerMask::Everything(),
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // The same among static colliders and kinematic bodies only: dynamic bodies are passed over
    // before any test (a crowd's walls looked up without boxing every robber again).
    static std::vector<Collider*> OverlapSphereFixed(
        const Vec3& center, float radius, LayerMask mask = LayerMask::Everything(),
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // The first collider a sphere swept along the ray meets (colliders it starts inside are
    // not reported).
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Pushes every changed transform to the active scene's world now.
    static void SyncTransforms();
};

}  // namespace engine
