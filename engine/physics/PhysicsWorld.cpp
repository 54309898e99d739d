/*
 * Keeps records of colliders and bodies beside a Bullet world and carries both through each step.
 * Adding or removing a component mostly edits records and queues them in pendingBinds and
 * pendingBodies; a sync, at the start of a step or before a query, brings Bullet up to date.
 * Transform observers feed dirtyNodes in the same lazy way. Step fixes the order of forces, group
 * solvers, Bullet, write-back and triggers. The pair filter reaches the records through Bullet's
 * user pointers, so a record has to stay alive while its object is in the world.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {
namespace detail {

namespace {
// Returned by value so it can initialise `config`, which is declared before the dispatcher and
// world that take its address.
btDefaultCollisionConstructionInfo ConfigInfo() {
    btDefaultCollisionConstructionInfo info;
    // Crowds of thousands of bodies: room for their contacts before Bullet falls back to the heap.
    info.m_defaultMaxPersistentManifoldPoolSize = 16384;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 16384;
    return info;
}

// Removes in constant time by letting the last element fill the hole, so order is not kept. With 5
// records, removing index 1 puts record 4 in slot 1 and sets its index to 1; removing index 4 only
// pops. The removed record is destroyed here, so every raw pointer to it must be gone first.
template <class T>
void SwapRemove(std::vector<std::unique_ptr<T>>& v, size_t index) {
    if (index + 1 != v.size()) {
        std::swap(v[index], v.back());
        v[index]->index = index;
    }
    v.pop_back();
}
}  // namespace

// Yields a per-axis multiplier, 0 for a frozen axis and 1 for a free one. A planar body loses y as
// well: with FreezePositionX set it gets (0, 0, 1).
Vec3 LinearFactor(const Rigidbody& rb) {
    using C = RigidbodyConstraints;
    const C& c = rb.constraints;
    Vec3 f{c.Has(C::FreezePositionX) ? 0.f : 1.f, c.Has(C::FreezePositionY) ? 0.f : 1.f,
           c.Has(C::FreezePositionZ) ? 0.f : 1.f};
    if (rb.isPlanar()) f.y = 0.f;
    return f;
}

Vec3 AngularFactor(const Rigidbody& rb) {
    using C = RigidbodyConstraints;
    const C& c = rb.constraints;
    Vec3 f{c.Has(C::FreezeRotationX) ? 0.f : 1.f, c.Has(C::FreezeRotationY) ? 0.f : 1.f,
           c.Has(C::FreezeRotationZ) ? 0.f : 1.f};
    // Only the turn about the vertical is left, and FreezeRotationY can still take that away.
    if (rb.isPlanar()) f.x = f.z = 0.f;
    return f;
}

void Node::OnTransformChanged(Transform&) {
    // The flag keeps a node listed once however often its transform is written before the next
    // sync.
    if (dirty || world->quietNode == this) return;
    dirty = true;
    world->dirtyNodes.push_back(this);
}

namespace {
// What the pair filter needs to know about one side.
struct Side {
    BodyRec* body = nullptr;  // the body it moves with
    bool bodyObject = false;  // the body's own object (its solids)
    bool trigger = false;
    bool staticSolid = false;
    int layer = 0;
    float topY = 0.f;
};

// The user index must be read first, since it tells which record type the untyped pointer holds.
// For a body's object topY and staticSolid keep their defaults, so it can never pass as a floor.
Side SideOf(const btCollisionObject* o) {
    Side s;
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        s.body = b;
        s.bodyObject = true;
        s.layer = b->layer;
    } else {
        auto* r = static_cast<ColliderRec*>(o->getUserPointer());
        s.body = r->owner;
        s.trigger = r->trigger;
        s.staticSolid = !r->owner && !r->trigger;
        s.layer = r->layer;
        s.topY = r->topY;
    }
    return s;
}

// A planar body does not touch the floor it walks on.
bool IsFloorOf(const Side& body, const Side& other) {
    // With planeBottom at 0, a static solid whose top is at 0.02 or lower is floor, while a wall
    // with its top at 2 still collides.
    return body.bodyObject && body.body->planar && other.staticSolid &&
           other.topY <= body.body->planeBottom + kFloorTolerance;
}
}  // namespace

// Bullet asks this when it is about to store a pair, not at each step. A change to anything read
// here (layer, owner, planar, contactGroup, stepped) therefore needs the object's pairs to be made
// anew. Trigger pairs skip the solid-only tests and depend on masks, owner and layers alone.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    const Side a = SideOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Side b = SideOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // The null test matters: two objects without a body would otherwise compare equal and count as
    // one body.
    if (a.body && a.body == b.body) return false;  // parts of one body
    if (Physics::GetIgnoreLayerCollision(a.layer, b.layer)) return false;
    if (!a.trigger && !b.trigger) {
        // A group's solver gives its bodies every contact they get.
        if ((a.bodyObject && a.body->stepped) || (b.bodyObject && b.body->stepped)) return false;
        // A contact needs a dynamic body to act on.
        const bool dynA = a.bodyObject && a.body->simulated();
        const bool dynB = b.bodyObject && b.body->simulated();
        if (!dynA && !dynB) return false;
        // Asked both ways round because the body can be either proxy.
        if (IsFloorOf(a, b) || IsFloorOf(b, a)) return false;
        // Bodies of one contact group are kept apart by their owner's own solver.
        if (a.bodyObject && b.bodyObject && a.body->contactGroup != 0 &&
            a.body->contactGroup == b.body->contactGroup)
            return false;
    }
    return true;
}

WorldImpl::WorldImpl(Scene& s) : scene(s), config(ConfigInfo()) {
    world.setGravity(btVector3(0, 0, 0));  // applied per body with the forces (see ApplyVelocities)
    world.setForceUpdateAllAabbs(false);   // static objects are updated when they move
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // A moving body's box reaches half its size ahead the way it goes: a walking crowd is not
    // taken out of the tree and put back (and its overlaps searched again) at every step.
    broadphase.setVelocityPrediction(1.f);
    layerVersion = Physics::layerMatrixVersion();
}

// Members die in reverse order of declaration, so the records would go before `world` and leave it
// with pointers to freed objects. Everything is taken out of the world first.
WorldImpl::~WorldImpl() {
    for (auto& r : colliders)
        if (r->object && r->bound) world.removeCollisionObject(r->object.get());
    for (auto& b : bodies)
        if (b->inWorld) world.removeRigidBody(b->body.get());
    // The nodes die with the map; a transform that lives longer must not call into them.
    for (auto& [t, n] : nodes) t->SetObserver(nullptr);
}

// One node serves the body and all colliders on a transform, and the observer is set only when the
// node is created.
Node* WorldImpl::Acquire(Transform& t) {
    auto& slot = nodes[&t];
    if (!slot) {
        slot = std::make_unique<Node>();
        slot->world = this;
        slot->transform = &t;
        t.SetObserver(slot.get());
    }
    return slot.get();
}

// Callers detach themselves from the node before calling, because a node that still has a body or
// a collider stays.
void WorldImpl::Release(Node* n) {
    if (n->body || !n->colliders.empty()) return;
    auto it = nodes.find(n->transform);
    if (it == nodes.end()) return;
    n->transform->SetObserver(nullptr);
    n->dead = true;
    // dirtyNodes holds raw pointers, so a listed node changes owner instead of being freed. A
    // clean node is freed by the erase below.
    if (n->dirty) deadNodes.push_back(std::move(it->second));  // still listed in dirtyNodes
    nodes.erase(it);
}

void WorldImpl::MarkBind(ColliderRec* r) {
    if (r->pendingBind) return;
    r->pendingBind = true;
    pendingBinds.push_back(r);
}

// Unlike MarkBind this keeps no flag, so a body can be queued twice; RemoveBody's erase drops
// every entry.
void WorldImpl::MarkBody(BodyRec* b) {
    pendingBodies.push_back(b);
}

// Only registers the collider and queues it. Its owner is left for the bind, because bodies above
// it may join or leave before then. A second call does nothing, as rec_ is already set.
void WorldImpl::AddCollider(Collider& c) {
    if (c.rec_) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &c;
    rec->index = colliders.size();
    rec->node = Acquire(c.transform());
    rec->node->colliders.push_back(rec.get());
    c.rec_ = rec.get();
    MarkBind(rec.get());
    colliders.push_back(std::move(rec));
}

// The order counts: unbind while the record is whole, park the shape because a compound may still
// point at it, leave the node, and free the record last.
void WorldImpl::RemoveCollider(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    Unbind(*r);
    if (r->pendingBind) std::erase(pendingBinds, r);
    if (r->shape) graveyard.push_back(std::move(r->shape));
    std::erase(r->node->colliders, r);
    Release(r->node);
    c.rec_ = nullptr;
    SwapRemove(colliders, r->index);
}

void WorldImpl::AddBody(Rigidbody& rb) {
    if (rb.rec_) return;
    auto rec = std::make_unique<BodyRec>();
    BodyRec* b = rec.get();
    b->rb = &rb;
    b->index = bodies.size();
    // Starts with zero mass and the shared empty shape, since no collider is bound to it yet.
    btRigidBody::btRigidBodyConstructionInfo ci(0.f, nullptr, &emptyShape);
    ci.m_friction = 0.5f;
    ci.m_restitution = 0.f;
    ci.m_linearSleepingThreshold = 0.1f;
    ci.m_angularSleepingThreshold = 0.1f;
    b->body = std::make_unique<btRigidBody>(ci);
    b->body->setUserPointer(b);
    b->body->setUserIndex(kBodyObject);
    // Gravity and damping are ours (ApplyVelocities); no gyroscopic term, so planar bodies
    // keep turning about the vertical only.
    b->body->setFlags(BT_DISABLE_WORLD_GRAVITY);
    b->body->setGravity(btVector3(0, 0, 0));
    b->body->setDamping(0.f, 0.f);
    b->node = Acquire(rb.transform());
    b->node->body = b;
    rb.rec_ = b;
    bodies.push_back(std::move(rec));
    // Comes before the velocities are restored, because the branch below depends on b->stepped.
    ApplyBodyFields(*b, true);
    if (b->stepped) {
        // Masked again although the setters mask too: constraints may have changed while the
        // velocity was waiting.
        b->velocity = rb.pendingVelocity_ * LinearFactor(rb);
        b->angularVelocity = rb.pendingAngularVelocity_ * AngularFactor(rb);
    } else {
        b->body->setLinearVelocity(Bt(rb.pendingVelocity_ * LinearFactor(rb)));
        b->body->setAngularVelocity(Bt(rb.pendingAngularVelocity_ * AngularFactor(rb)));
    }
    steppedStale = true;
    rb.pendingVelocity_ = rb.pendingAngularVelocity_ = Vec3{0.f};
    MarkBody(b);
    // Colliders at or below this object may now belong to it.
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true))
        if (c->rec_) MarkBind(c->rec_);
}

// Undoes AddBody and releases its colliders for a new bind. Pointers to the record are cleared
// from colliders, queue, node and component before SwapRemove frees it.
void WorldImpl::RemoveBody(Rigidbody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) return;
    if (b->inWorld) world.removeRigidBody(b->body.get());
    b->inWorld = false;
    // Kept on the component so that a body switched off and on again carries on at its old speed.
    // A kinematic body's speed came from its moves, so it restarts from zero.
    rb.pendingVelocity_ = b->kinematic ? Vec3{0.f}
                          : b->stepped ? b->velocity
                                       : ToVec(b->body->getLinearVelocity());
    rb.pendingAngularVelocity_ = b->kinematic ? Vec3{0.f}
                                 : b->stepped ? b->angularVelocity
                                              : ToVec(b->body->getAngularVelocity());
    steppedStale = true;
    // Its colliders fall back to another body or become static.
    for (ColliderRec* s : b->solids) {
        s->owner = nullptr;
        s->bound = false;
        MarkBind(s);
    }
    for (ColliderRec* t : b->triggers) {
        // A trigger has its own object in the world, unlike a solid, and Bullet must let go of it
        // before it is freed.
        world.removeCollisionObject(t->object.get());
        t->object.reset();
        t->owner = nullptr;
        t->bound = false;
        MarkBind(t);
    }
    std::erase(pendingBodies, b);
    b->node->body = nullptr;
    Release(b->node);
    rb.rec_ = nullptr;
    SwapRemove(bodies, b->index);
}

// Walks from the collider's own object upwards and takes the nearest registered body. A disabled
// Rigidbody has no record and is passed over, so a collider under it can belong to a body higher
// up. Null means static.
BodyRec* WorldImpl::FindOwner(const Collider& c) const {
    for (const GameObject* g = &c.gameObject(); g; g = g->parent())
        for (auto& comp : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->rec_) return rb->rec_;
    return nullptr;
}

Collider* WorldImpl::ColliderAt(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == kColliderObject)
        return static_cast<const ColliderRec*>(o->getUserPointer())->collider;
    if (o->getUserIndex() != kBodyObject) return nullptr;
    const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
    if (b->solids.empty()) return nullptr;
    // A single shape is used without a compound, so the child index carries no meaning here and is
    // ignored.
    if (b->direct) return b->solids[0]->collider;
    // In a compound, child i is solids[i]; an index outside the list yields null.
    if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return nullptr;
    return b->solids[static_cast<size_t>(childIndex)]->collider;
}

}  // namespace detail

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<detail::WorldImpl>(scene)) {}
// Defined here because the header only declares WorldImpl, and unique_ptr needs the full type to
// delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnFixedStep(Scene&) {
    Step(Time::fixedDeltaTime);
}

void PhysicsWorld::Step(float dt) {
    detail::WorldImpl& w = *impl_;
    const double t0 = Time::ThreadCpuSeconds();
    w.inStep = true;
    w.Sync(true);
    w.inStep = false;
    w.ApplyVelocities(dt);
    double groups = 0.0;
    if (!w.SteppedBodies().empty()) {
        // The groups' own contacts around the world's move of their bodies; then their new
        // poses go to Bullet, whose step reports the triggers they meet.
        const double g0 = Time::ThreadCpuSeconds();
        for (auto& [group, solver] : w.groupSolvers) solver->SolveVelocities(dt);
        const double g1 = Time::ThreadCpuSeconds();
        w.MoveStepped(dt);
        const double g2 = Time::ThreadCpuSeconds();
        for (auto& [group, solver] : w.groupSolvers) solver->SolvePositions(dt);
        const double g3 = Time::ThreadCpuSeconds();
        w.PushSteppedPoses();
        groups = (g1 - g0) + (g3 - g2);
    }
    const double t1 = Time::ThreadCpuSeconds();
    // Zero substeps makes Bullet advance once by exactly dt, with no time accumulated or
    // interpolated, which keeps it level with the stepped bodies moved above.
    w.world.stepSimulation(dt, 0);
    const double t2 = Time::ThreadCpuSeconds();
    w.WriteBack();  // marks the moved bodies' boxes stale: queries refresh them first
    w.UpdateTriggers();
    const double t3 = Time::ThreadCpuSeconds();
    // With t0=0, t1=5, t2=9, t3=10 and 2 spent in the groups, the wrapper gets 5-2+1=4, the groups
    // 2 and Bullet 4, so the parts add up to 10.
    times_.wrapper += (t1 - t0) - groups + (t3 - t2);
    times_.groups += groups;
    times_.bullet += t2 - t1;
    ++times_.steps;
}

// Replaces, removes or appends an entry. Clearing a group that has no solver does nothing, and a
// group of 0 or below is never added. The pointer is not owned.
void PhysicsWorld::SetGroupSolver(int contactGroup, GroupSolver* solver) {
    auto& list = impl_->groupSolvers;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& e) { return e.first == contactGroup; });
    if (it != list.end()) {
        if (solver)
            it->second = solver;
        else
            list.erase(it);
    } else if (solver && contactGroup > 0) {
        list.emplace_back(contactGroup, solver);
    }
    // The group's bodies change hands when the next step applies their fields.
    impl_->steppedStale = true;
}

GroupSolver* PhysicsWorld::groupSolver(int contactGroup) const {
    return impl_->SolverOf(contactGroup);
}

void PhysicsWorld::SyncTransforms() {
    impl_->Sync(false);
}

void PhysicsWorld::OnComponentDestroyed(Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c)) {
        // The record is gone after this call, so ColliderDestroyed cannot use rec_. It also runs
        // for a collider that was disabled earlier, for which the removal does nothing.
        impl_->RemoveCollider(*col);
        impl_->ColliderDestroyed(*col);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
        impl_->RemoveBody(*rb);
    }
}

void PhysicsWorld::AddCollider(Collider& c) {
    impl_->AddCollider(c);
}
void PhysicsWorld::RemoveCollider(Collider& c) {
    impl_->RemoveCollider(c);
}
void PhysicsWorld::AddBody(Rigidbody& rb) {
    impl_->AddBody(rb);
}
void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    impl_->RemoveBody(rb);
}

int PhysicsWorld::triggerPairCount() const {
    return static_cast<int>(impl_->overlaps.size());
}
int PhysicsWorld::objectCount() const {
    return impl_->world.getNumCollisionObjects();
}
int PhysicsWorld::pairCount() const {
    return impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
}

}  // namespace engine
