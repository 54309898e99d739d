#pragma once
// Internal to engine/physics: the Bullet side of PhysicsWorld. Game code includes
// PhysicsWorld.h, never this.
//
// One Bullet object per Rigidbody (its shape: the solid colliders moving with it, one shape
// or a compound), and one stand-alone object per static collider and per trigger collider
// (a trigger moving with a body follows its transform). Records are updated lazily: the
// transforms of watched objects flag their node dirty, fields are compared once per step.
#include <btBulletDynamicsCommon.h>
#include <memory>
#include <unordered_map>
#include <vector>
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::detail {

// Collision groups say what a Bullet object is; the masks pair every kind that can matter:
// contacts need a dynamic body, trigger pairs need a body on one side. A filter callback then
// applies the layer matrix, keeps a body's colliders apart and keeps planar bodies off the floor.
enum Group : int {
    kStaticSolid = 1 << 0,
    kStaticTrigger = 1 << 1,
    kBodySolid = 1 << 2,     // a Rigidbody's own object (its solid colliders)
    kBodyTrigger = 1 << 3,   // a trigger collider moving with a Rigidbody
    kSteppedSolid = 1 << 4,  // a body its group's solver moves: it meets triggers only
};
constexpr int kMaskOfStatic = kBodySolid | kBodyTrigger;
constexpr int kMaskOfBody = kStaticSolid | kStaticTrigger | kBodySolid | kBodyTrigger;
constexpr int kMaskOfTrigger = kSteppedSolid;  // added to a trigger's mask
// kStaticSolid stays in it for the queries, whose probes carry Bullet's default group (1): a
// static solid's own mask leaves stepped bodies out.
constexpr int kMaskOfStepped = kStaticSolid | kStaticTrigger | kBodyTrigger;
static_assert(static_cast<int>(kStaticSolid) == static_cast<int>(btBroadphaseProxy::DefaultFilter));

// The user index of a Bullet object says what its user pointer is.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

// Shapes this far apart or closer count as overlapping for triggers (metres).
constexpr float kOverlapSlop = 1e-4f;
// A static solid whose top is at most this far above a planar body's bottom is its floor.
constexpr float kFloorTolerance = 0.02f;

struct BodyRec;
struct Node;
struct WorldImpl;

struct ColliderRec {
    Collider* collider = nullptr;
    Node* node = nullptr;
    size_t index = 0;          // in WorldImpl::colliders
    BodyRec* owner = nullptr;  // null: static
    bool bound = false;        // placed in the world as `owner` and `trigger` say
    bool pendingBind = false;
    // As applied to Bullet.
    bool trigger = false;
    int layer = 0;
    ColliderShape applied;
    Vec3 scale{1.f};  // the object's lossy scale `applied` was made with, from:
    Vec3 localScale{1.f};
    uint64_t parentSerial = 0;  // the parent's change serial then (0: no parent)
    Vec3 center{0.f};
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // stand-alone (static or trigger); null for a body's solid
    bool sameObjectAsOwner = false;
    // A body's solid: pose in the body object's frame (unscaled).
    Vec3 relPos{0.f};
    Quat relRot{1, 0, 0, 0};
    float topY = 0.f;  // static solid: top of its bounds (floor test of planar bodies)
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    Node* node = nullptr;
    size_t index = 0;  // in WorldImpl::bodies
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRec*> solids;    // in collider id order; compound child i is solids[i]
    std::vector<ColliderRec*> triggers;  // stand-alone triggers moving with this body
    Vec3 comOffset{0.f};                 // body frame origin in the object's frame
    bool direct = false;                 // the Bullet shape is solids[0]'s own
    bool inWorld = false;
    bool shapeDirty = true;
    bool needsReadd = true;
    bool poseDirty = true;
    bool teleport = true;  // next pose push jumps (a kinematic body does not sweep)
    // As applied to Bullet.
    bool kinematic = false;
    // Moved by the world for its group's solver (see GroupSolver): a kinematic object to Bullet.
    bool stepped = false;
    Vec3 velocity{0.f}, angularVelocity{0.f};  // a stepped body's own (Bullet's are not used)
    bool moved = false;                        // stepped: moved by this step, pose not yet pushed
    Vec3 movedPos{0.f};                        // stepped: the world pose it was moved to, good
    Quat movedRot{1, 0, 0, 0};                 // while the transform's serial is movedSerial
    uint64_t movedSerial = ~0ull;
    float mass = 1.f;
    uint32_t constraints = 0;
    bool planar = false;
    int layer = 0;
    int contactGroup = 0;
    float planeBottom = 0.f;   // planar: lowest point of its solid shapes (world y)
    float bottomOffset = 0.f;  // planar: planeBottom relative to the object's y
    bool awake = false;        // active when the last step began
    // Bullet moves it: not kinematic, not stepped.
    bool simulated() const { return !kinematic && !stepped; }
    bool aabbStale = false;    // moved by the last step; its broadphase box is the old pose's
    uint32_t solidLayers = 0;  // bit per layer of its solids
    uint64_t serial = ~0ull;   // transform serial last pushed or written back
    // Forces since the last step.
    Vec3 acceleration{0.f}, force{0.f}, impulse{0.f}, velocityChange{0.f};
    bool hasForces = false;
};

// The records watching one transform.
struct Node final : TransformObserver {
    WorldImpl* world = nullptr;
    Transform* transform = nullptr;
    BodyRec* body = nullptr;
    std::vector<ColliderRec*> colliders;
    bool dirty = false;
    bool dead = false;
    void OnTransformChanged(Transform&) override;
};

class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    // The masks and the filter decided already; only skip pairs where nothing moves.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return a->isActive() || b->isActive();
    }
};

class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct TriggerPair {
    Collider* a = nullptr;  // the one with the lower id
    Collider* b = nullptr;
    uint64_t ida = 0, idb = 0;
    bool operator<(const TriggerPair& o) const { return ida != o.ida ? ida < o.ida : idb < o.idb; }
    bool operator==(const TriggerPair& o) const { return ida == o.ida && idb == o.idb; }
};

struct WorldImpl {
    explicit WorldImpl(Scene& s);
    ~WorldImpl();

    Scene& scene;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    btEmptyShape emptyShape;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::unordered_map<Transform*, std::unique_ptr<Node>> nodes;
    std::vector<Node*> dirtyNodes;
    std::vector<std::unique_ptr<Node>> deadNodes;  // released while listed dirty
    std::vector<ColliderRec*> pendingBinds;
    std::vector<BodyRec*> pendingBodies;                       // shape, pose or broadphase entry to redo
    std::vector<std::unique_ptr<btCollisionShape>> graveyard;  // freed once no compound holds them
    std::vector<TriggerPair> overlaps;                         // after the last step, sorted
    uint64_t layerVersion = 0;
    std::vector<std::pair<int, GroupSolver*>> groupSolvers;  // by contact group, in the order set
    std::vector<BodyRec*> steppedBodies;                     // in body order, rebuilt when stale
    bool steppedStale = true;
    bool inStep = false;  // syncing for a step (not for a query)
    // Bullet boxes its bodies at the start of a step, before moving them: the boxes of the
    // bodies a step moved are refreshed only when something reads the broadphase before the
    // next step does it anyway.
    bool aabbsStale = false;
    uint32_t staleLayers = 0;   // layers of the solids whose boxes are stale
    Node* quietNode = nullptr;  // its own pose write is not news to the world (write-back)

    // Records.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    Node* Acquire(Transform& t);
    void Release(Node* n);
    void MarkBind(ColliderRec* r);
    void MarkBody(BodyRec* b);

    // Sync (PhysicsSync.cpp).
    // scanFields: a step follows; otherwise a query of queryLayers (the boxes of bodies with a
    // solid on those layers are brought up to date; kinematic bodies' always).
    void Sync(bool scanFields, uint32_t queryLayers = ~0u);
    void ScanFields();
    void ProcessNode(Node& n);
    // Whether the collider's lossy scale may differ from the one its shape was made with.
    static bool ScaleMayHaveChanged(const ColliderRec& r);
    static void NoteScale(ColliderRec& r, const Vec3& scale);
    void Bind(ColliderRec& r);
    void Unbind(ColliderRec& r);
    void BuildShape(ColliderRec& r, const ColliderShape& s);
    void UpdateStandalonePose(ColliderRec& r);
    bool UpdateRelPose(ColliderRec& r);
    void ApplyBodyFields(BodyRec& b, bool first);
    void RebuildBodyShape(BodyRec& b);
    void ApplyMass(BodyRec& b);
    void PushBodyPose(BodyRec& b, bool stepFollows);
    void Readd(BodyRec& b);
    void ApplyVelocities(float dt);
    // The stepped bodies: their list, their move by their velocities, their poses to Bullet.
    const std::vector<BodyRec*>& SteppedBodies();
    void MoveStepped(float dt);
    void PushSteppedPoses();
    // A stepped body's pose into its Bullet object (not boxed: the caller boxes it or marks it stale).
    void PlaceStepped(BodyRec& b, const Vec3& pos, const Quat& rot, uint64_t serial);
    // A pose the world moved a body to, into its transform (and, quietly, its own solids); a
    // null rotation keeps the transform's own.
    void WritePose(BodyRec& b, const Vec3& pos, const Quat* rot);
    void WriteBack();
    GroupSolver* SolverOf(int contactGroup) const;
    void RefreshAabbs(uint32_t layers = ~0u);
    BodyRec* FindOwner(const Collider& c) const;

    // Triggers (PhysicsTriggers.cpp).
    void UpdateTriggers();
    void Dispatch(const std::vector<TriggerPair>& exits, const std::vector<TriggerPair>& enters);
    void ColliderDestroyed(Collider& c);

    // Lookups.
    Collider* ColliderAt(const btCollisionObject* o, int childIndex) const;
};

// Conversions.
inline btVector3 Bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion Bt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Vec3 ToVec(const btVector3& v) {
    return Vec3{v.x(), v.y(), v.z()};
}
inline Quat ToQuat(const btQuaternion& q) {
    return glm::normalize(Quat{q.w(), q.x(), q.y(), q.z()});
}

Vec3 LinearFactor(const Rigidbody& rb);
Vec3 AngularFactor(const Rigidbody& rb);

}  // namespace engine::detail
