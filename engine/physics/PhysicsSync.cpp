// Bringing Bullet up to date with the scene (before every step and query) and the scene up to
// date with Bullet (after every step).
#include <algorithm>
#include <cmath>
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine::detail {

namespace {
constexpr float kMinExtent = 1e-4f;  // Bullet shapes need a size; scaled-away colliders get this

bool Near(const Vec3& a, const Vec3& b) {
    return glm::dot(a - b, a - b) <= 1e-10f;
}
bool Near(const Quat& a, const Quat& b) {
    return std::abs(glm::dot(a, b)) >= 1.f - 1e-7f;
}

bool IsIdentity(const Quat& q) {
    return Near(q, Quat{1, 0, 0, 0});
}

// Wakes the dynamic bodies whose boxes meet a box (a static collider moved onto sleepers).
struct WakeBodies : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kBodyObject && static_cast<BodyRec*>(o->getUserPointer())->simulated())
            o->activate(true);
        return true;
    }
};
}  // namespace

bool WorldImpl::ScaleMayHaveChanged(const ColliderRec& r) {
    const Transform& t = r.collider->transform();
    const Transform* p = t.parent();
    return t.localScale() != r.localScale || (p ? p->changeSerial() : 0) != r.parentSerial;
}

void WorldImpl::NoteScale(ColliderRec& r, const Vec3& scale) {
    const Transform& t = r.collider->transform();
    r.scale = scale;
    r.localScale = t.localScale();
    r.parentSerial = t.parent() ? t.parent()->changeSerial() : 0;
}

void WorldImpl::Sync(bool scanFields, uint32_t queryLayers) {
    if (Physics::layerMatrixVersion() != layerVersion) {
        // The layer matrix changed: every pair is filtered again.
        layerVersion = Physics::layerMatrixVersion();
        for (auto& r : colliders) {
            if (r->object && r->bound) Unbind(*r);
            MarkBind(r.get());
        }
        for (auto& b : bodies) {
            b->needsReadd = true;
            MarkBody(b.get());
        }
    }
    if (scanFields) ScanFields();
    // A query follows: the boxes it may meet must be current (a step boxes its awake bodies
    // itself; a query of other layers needs none of theirs).
    if (!scanFields) RefreshAabbs(queryLayers);

    // Moved transforms.
    std::vector<Node*> moved;
    moved.swap(dirtyNodes);
    for (Node* n : moved) {
        n->dirty = false;
        if (!n->dead) ProcessNode(*n);
    }
    deadNodes.clear();

    // Colliders to place (new, or changed owner, trigger flag, shape or layer).
    std::vector<ColliderRec*> binds;
    binds.swap(pendingBinds);
    for (ColliderRec* r : binds) {
        r->pendingBind = false;
        Bind(*r);
    }

    // Bodies: shapes first (they fix the centre of mass), then poses, then broadphase entries.
    std::vector<BodyRec*> pending;
    pending.swap(pendingBodies);
    for (BodyRec* b : pending)
        if (b->shapeDirty) RebuildBodyShape(*b);
    for (BodyRec* b : pending)
        if (b->poseDirty) PushBodyPose(*b, scanFields || (!b->kinematic && !(b->solidLayers & queryLayers)));
    for (BodyRec* b : pending)
        if (b->needsReadd) Readd(*b);
    graveyard.clear();
}

void WorldImpl::ScanFields() {
    // Fields may be written directly; compare with what Bullet has.
    for (auto& rp : colliders) {
        ColliderRec& r = *rp;
        if (!r.bound) continue;
        const Collider& c = *r.collider;
        // The scale as last seen: a transform that changes it is processed as moved.
        if (c.isTrigger != r.trigger || c.gameObject().layer() != r.layer ||
            !(c.shape(r.scale) == r.applied)) {
            MarkBind(&r);
            continue;
        }
        if (c.center != r.center) {
            r.center = c.center;
            if (r.object) {
                UpdateStandalonePose(r);
            } else if (r.owner && UpdateRelPose(r)) {
                r.owner->shapeDirty = true;
                MarkBody(r.owner);
            }
        }
    }
    for (auto& b : bodies) ApplyBodyFields(*b, false);
}

void WorldImpl::ProcessNode(Node& n) {
    for (ColliderRec* r : n.colliders) {
        if (!r->bound) continue;  // placed by its pending bind
        const Collider& c = *r->collider;
        // A collider below its body's object may have been re-parented to another body.
        if (!r->sameObjectAsOwner && FindOwner(c) != r->owner) {
            MarkBind(r);
            continue;
        }
        // A move that kept the scale leaves the shape as it was (field edits are the step's
        // ScanFields'): the usual case of a walking body, spared the scale's work.
        if (ScaleMayHaveChanged(*r)) {
            const Vec3 scale = c.transform().lossyScale();
            if (!(c.shape(scale) == r->applied)) {
                MarkBind(r);
                continue;
            }
            NoteScale(*r, scale);
        }
        if (r->object) {
            UpdateStandalonePose(*r);
        } else if (!r->sameObjectAsOwner && UpdateRelPose(*r)) {
            r->owner->shapeDirty = true;
            MarkBody(r->owner);
        }
    }
    if (BodyRec* b = n.body; b && n.transform->changeSerial() != b->serial) {
        b->poseDirty = true;
        MarkBody(b);
    }
}

void WorldImpl::Bind(ColliderRec& r) {
    const Collider& c = *r.collider;
    BodyRec* owner = FindOwner(c);
    const bool trigger = c.isTrigger;
    const int layer = c.gameObject().layer();
    const Vec3 scale = c.transform().lossyScale();
    const ColliderShape s = c.shape(scale);
    NoteScale(r, scale);
    if (r.bound && owner == r.owner && trigger == r.trigger && layer == r.layer && s == r.applied) return;
    Unbind(r);
    if (!r.shape || !(s == r.applied)) BuildShape(r, s);
    r.owner = owner;
    r.trigger = trigger;
    r.layer = layer;
    r.center = c.center;
    r.sameObjectAsOwner = owner && &owner->rb->gameObject() == &c.gameObject();
    r.bound = true;
    if (owner && !trigger) {
        UpdateRelPose(r);
        auto at = std::lower_bound(
            owner->solids.begin(), owner->solids.end(), &r,
            [](ColliderRec* x, ColliderRec* y) { return x->collider->id() < y->collider->id(); });
        owner->solids.insert(at, &r);
        owner->shapeDirty = true;
        MarkBody(owner);
        return;
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(r.shape.get());
    obj->setUserPointer(&r);
    obj->setUserIndex(kColliderObject);
    obj->setFriction(0.5f);
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                           (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // Triggers are always checked (a body resting in a volume must keep its overlap fresh);
    // static solids only wake up for active bodies.
    obj->forceActivationState(trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    r.object = std::move(obj);
    UpdateStandalonePose(r);
    const int group = owner ? kBodyTrigger : (trigger ? kStaticTrigger : kStaticSolid);
    world.addCollisionObject(r.object.get(), group,
                             (owner ? kMaskOfBody : kMaskOfStatic) | (trigger ? kMaskOfTrigger : 0));
    if (owner) owner->triggers.push_back(&r);
}

void WorldImpl::Unbind(ColliderRec& r) {
    if (!r.bound) return;
    if (r.object) {
        world.removeCollisionObject(r.object.get());
        r.object.reset();
        if (r.owner) std::erase(r.owner->triggers, &r);
    } else if (r.owner) {
        std::erase(r.owner->solids, &r);
        r.owner->shapeDirty = true;
        MarkBody(r.owner);
    }
    r.owner = nullptr;
    r.bound = false;
}

void WorldImpl::BuildShape(ColliderRec& r, const ColliderShape& s) {
    // The old shape may still sit in a compound until its body is rebuilt in this sync.
    if (r.shape) graveyard.push_back(std::move(r.shape));
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            r.shape = std::make_unique<btBoxShape>(Bt(glm::max(s.halfExtents, Vec3{kMinExtent})));
            break;
        case ColliderShape::Kind::Sphere:
            r.shape = std::make_unique<btSphereShape>(std::max(s.radius, kMinExtent));
            break;
        case ColliderShape::Kind::Capsule: {
            const float radius = std::max(s.radius, kMinExtent);
            const float segment = std::max(s.height - 2.f * radius, 0.f);
            if (s.axis == 0)
                r.shape = std::make_unique<btCapsuleShapeX>(radius, segment);
            else if (s.axis == 2)
                r.shape = std::make_unique<btCapsuleShapeZ>(radius, segment);
            else
                r.shape = std::make_unique<btCapsuleShape>(radius, segment);
            break;
        }
    }
    r.applied = s;
}

void WorldImpl::UpdateStandalonePose(ColliderRec& r) {
    const Transform& t = r.collider->transform();
    r.object->setWorldTransform(btTransform(Bt(t.rotation()), Bt(t.TransformPoint(r.center))));
    const bool inWorld = r.object->getBroadphaseHandle() != nullptr;
    if (inWorld) world.updateSingleAabb(r.object.get());
    if (!r.owner && !r.trigger) {
        if (inWorld) {
            RefreshAabbs();
            WakeBodies wake;
            broadphase.aabbTest(r.object->getBroadphaseHandle()->m_aabbMin,
                                r.object->getBroadphaseHandle()->m_aabbMax, wake);
        }
        const float top = r.collider->bounds().max.y;
        const bool moved = std::abs(top - r.topY) > 1e-4f;
        r.topY = top;
        if (inWorld && moved) {
            // The floor test of planar bodies is made when a pair starts: filter again.
            world.removeCollisionObject(r.object.get());
            world.addCollisionObject(r.object.get(), kStaticSolid, kMaskOfStatic);
        }
    }
}

bool WorldImpl::UpdateRelPose(ColliderRec& r) {
    const Collider& c = *r.collider;
    Vec3 p;
    Quat q{1, 0, 0, 0};
    if (r.sameObjectAsOwner) {
        p = c.center * c.transform().lossyScale();
    } else {
        const Transform& bt = r.owner->rb->transform();
        const Quat inv = glm::inverse(bt.rotation());
        p = inv * (c.transform().TransformPoint(c.center) - bt.position());
        q = glm::normalize(inv * c.transform().rotation());
    }
    if (Near(p, r.relPos) && Near(q, r.relRot)) return false;
    r.relPos = p;
    r.relRot = q;
    return true;
}

void WorldImpl::ApplyBodyFields(BodyRec& b, bool first) {
    const Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    bool changed = false;
    const bool stepped =
        !rb.isKinematic && rb.contactGroup > 0 && rb.isPlanar() && SolverOf(rb.contactGroup) != nullptr;
    if (first || rb.isKinematic != b.kinematic || stepped != b.stepped) {
        // Between Bullet and a group's solver the body keeps its speed; becoming or leaving
        // kinematic stops it.
        Vec3 v{0.f}, w{0.f};
        if (!first && rb.isKinematic == b.kinematic) {
            v = b.stepped ? b.velocity : ToVec(body.getLinearVelocity());
            w = b.stepped ? b.angularVelocity : ToVec(body.getAngularVelocity());
        }
        b.kinematic = rb.isKinematic;
        b.stepped = stepped;
        steppedStale = true;
        int flags = body.getCollisionFlags();
        if (b.stepped) {
            // Asleep to Bullet, which then leaves it out of its per-object work (kinematic
            // velocities, boxes, islands); the world boxes it when it moves and the triggers
            // it meets are awake.
            body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.forceActivationState(ISLAND_SLEEPING);
        } else if (b.kinematic) {
            body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.forceActivationState(DISABLE_DEACTIVATION);  // kinematic bodies never sleep
        } else {
            body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        body.setLinearVelocity(b.stepped ? btVector3(0, 0, 0) : Bt(v));
        body.setAngularVelocity(b.stepped ? btVector3(0, 0, 0) : Bt(w));
        b.velocity = b.stepped ? v : Vec3{0.f};
        b.angularVelocity = b.stepped ? w : Vec3{0.f};
        ApplyMass(b);
        b.teleport = true;
        b.poseDirty = true;
        b.needsReadd = true;
        changed = true;
    }
    if (rb.mass != b.mass) ApplyMass(b);
    const bool planar = rb.isPlanar();
    if (first || rb.constraints.bits != b.constraints || planar != b.planar) {
        if (planar != b.planar) {
            b.planar = planar;
            b.shapeDirty = true;  // recomputes the plane's bottom
            b.needsReadd = true;
            changed = true;
        }
        b.constraints = rb.constraints.bits;
        const Vec3 lf = LinearFactor(rb), af = AngularFactor(rb);
        body.setLinearFactor(Bt(lf));
        body.setAngularFactor(Bt(af));
        body.setLinearVelocity(Bt(ToVec(body.getLinearVelocity()) * lf));
        body.setAngularVelocity(Bt(ToVec(body.getAngularVelocity()) * af));
        b.velocity *= lf;
        b.angularVelocity *= af;
    }
    if (first || rb.gameObject().layer() != b.layer || rb.contactGroup != b.contactGroup) {
        b.layer = rb.gameObject().layer();
        b.contactGroup = rb.contactGroup;
        b.needsReadd = true;
        changed = true;
    }
    if (changed && !first) MarkBody(&b);
}

void WorldImpl::ApplyMass(BodyRec& b) {
    btRigidBody& body = *b.body;
    b.mass = b.rb->mass;
    if (b.kinematic || b.stepped) {
        body.setMassProps(0.f, btVector3(0, 0, 0));
    } else {
        const float m = std::max(b.mass, 1e-6f);
        btVector3 inertia(0, 0, 0);
        btCollisionShape* shape = body.getCollisionShape();
        if (shape == &emptyShape)
            inertia = btVector3(1, 1, 1) * (0.1f * m);  // a half-metre ball
        else
            shape->calculateLocalInertia(m, inertia);
        body.setMassProps(m, inertia);
    }
    body.updateInertiaTensor();
}

void WorldImpl::RebuildBodyShape(BodyRec& b) {
    b.shapeDirty = false;
    if (b.inWorld) {
        world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    std::unique_ptr<btCompoundShape> old = std::move(b.compound);
    for (ColliderRec* s : b.solids) UpdateRelPose(*s);
    btCollisionShape* shape = &emptyShape;
    b.direct = false;
    b.comOffset = Vec3{0.f};
    if (b.solids.size() == 1 && IsIdentity(b.solids[0]->relRot)) {
        // One shape: the body's frame sits at its centre, no compound needed.
        shape = b.solids[0]->shape.get();
        b.direct = true;
        b.comOffset = b.solids[0]->relPos;
    } else if (!b.solids.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (ColliderRec* s : b.solids)
            b.compound->addChildShape(btTransform(Bt(s->relRot), Bt(s->relPos)), s->shape.get());
        shape = b.compound.get();
    }
    b.body->setCollisionShape(shape);
    b.solidLayers = 0;
    for (ColliderRec* s : b.solids) b.solidLayers |= 1u << (s->layer & 31);
    ApplyMass(b);
    const float y = b.rb->transform().position().y;
    b.planeBottom = y;
    if (!b.solids.empty()) {
        b.planeBottom = b.solids[0]->collider->bounds().min.y;
        for (ColliderRec* s : b.solids) b.planeBottom = std::min(b.planeBottom, s->collider->bounds().min.y);
    }
    b.bottomOffset = b.planeBottom - y;
    b.teleport = true;  // the body's frame moved with its centre
    b.poseDirty = true;
    b.needsReadd = true;
}

void WorldImpl::PushBodyPose(BodyRec& b, bool stepFollows) {
    b.poseDirty = false;
    const Transform& t = b.rb->transform();
    if (b.stepped && b.inWorld && stepFollows && inStep) {
        // Placed and boxed after the group's move.
        b.teleport = false;
        b.moved = true;
        return;
    }
    const Vec3 pos = t.position();
    const Quat rot = t.rotation();
    btRigidBody& body = *b.body;
    if (b.stepped) {
        PlaceStepped(b, pos, rot, t.changeSerial());
        if (b.inWorld && stepFollows) {
            b.aabbStale = true;  // a query before the step boxes it first
            aabbsStale = true;
            staleLayers |= b.solidLayers;
        } else if (b.inWorld) {
            world.updateSingleAabb(&body);
        }
        return;
    }
    const btTransform frame(Bt(rot), Bt(pos + rot * b.comOffset));
    if (b.kinematic && !b.teleport) {
        // Bullet derives the sweep velocity from the last step's pose: it pushes what it meets.
        body.setWorldTransform(frame);
    } else {
        body.setCenterOfMassTransform(frame);
        if (b.simulated()) body.activate(true);
    }
    b.teleport = false;
    b.serial = t.changeSerial();
    if (b.planar) {
        const float bottom = pos.y + b.bottomOffset;
        if (std::abs(bottom - b.planeBottom) > 1e-4f) {
            b.planeBottom = bottom;
            b.needsReadd = true;  // the floor test is made when a pair starts
        }
    }
    // A step boxes every awake body before it looks for pairs; a query needs the box now.
    if (b.inWorld && !(stepFollows && body.isActive())) {
        world.updateSingleAabb(&body);
    } else if (b.inWorld) {
        b.aabbStale = true;  // a query before the step boxes it first
        aabbsStale = true;
        staleLayers |= b.solidLayers;
    }
}

void WorldImpl::Readd(BodyRec& b) {
    b.needsReadd = false;
    if (b.inWorld) world.removeRigidBody(b.body.get());
    // A stepped body's pairs are rejected by the masks, before the filter callback is asked.
    if (b.stepped)
        world.addRigidBody(b.body.get(), kSteppedSolid, b.solids.empty() ? 0 : kMaskOfStepped);
    else
        world.addRigidBody(b.body.get(), kBodySolid, b.solids.empty() ? 0 : kMaskOfBody);
    b.inWorld = true;
}

void WorldImpl::ApplyVelocities(float dt) {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        btRigidBody& body = *b.body;
        b.awake = false;
        if (b.aabbStale) {
            // The step boxes the awake ones itself; one put to sleep since then would keep its
            // old box. Stepped bodies are boxed after the group's move.
            b.aabbStale = false;
            if (b.inWorld && !body.isActive() && !b.stepped) world.updateSingleAabb(&body);
        }
        if (b.kinematic || !b.inWorld) {
            b.acceleration = b.force = b.impulse = b.velocityChange = Vec3{0.f};
            b.hasForces = false;
            continue;
        }
        if (!b.stepped) {
            if (b.hasForces) body.activate(true);
            if (!body.isActive()) continue;
        }
        b.awake = true;
        const Rigidbody& rb = *b.rb;
        const float m = std::max(rb.mass, 1e-6f);
        // Forces and gravity first, then damping, then the limits (the common engine's order).
        Vec3 v = b.stepped ? b.velocity : ToVec(body.getLinearVelocity());
        v += (b.acceleration + b.force / m) * dt + b.impulse / m + b.velocityChange;
        if (rb.useGravity && !b.planar) v += Physics::gravity * dt;
        v *= std::max(0.f, 1.f - rb.drag * dt);
        Vec3 w = (b.stepped ? b.angularVelocity : ToVec(body.getAngularVelocity())) *
                 std::max(0.f, 1.f - rb.angularDrag * dt);
        if (rb.maxLinearVelocity > 0.f) v = math::ClampMagnitude(v, rb.maxLinearVelocity);
        if (rb.maxAngularVelocity > 0.f) w = math::ClampMagnitude(w, rb.maxAngularVelocity);
        if (b.stepped) {
            b.velocity = v * LinearFactor(rb);
            b.angularVelocity = w * AngularFactor(rb);
        } else {
            body.setLinearVelocity(Bt(v * LinearFactor(rb)));
            body.setAngularVelocity(Bt(w * AngularFactor(rb)));
        }
        b.acceleration = b.force = b.impulse = b.velocityChange = Vec3{0.f};
        b.hasForces = false;
    }
    aabbsStale = false;
    staleLayers = 0;
}

GroupSolver* WorldImpl::SolverOf(int contactGroup) const {
    for (const auto& [group, solver] : groupSolvers)
        if (group == contactGroup) return solver;
    return nullptr;
}

const std::vector<BodyRec*>& WorldImpl::SteppedBodies() {
    if (steppedStale) {
        steppedStale = false;
        steppedBodies.clear();
        for (auto& b : bodies)
            if (b->stepped) steppedBodies.push_back(b.get());
    }
    return steppedBodies;
}

// The world's own integration of the stepped bodies: what Bullet would do for a body with no
// contacts (the group's solver has made the velocities contact-free).
void WorldImpl::MoveStepped(float dt) {
    for (BodyRec* b : steppedBodies) {
        if (!b->inWorld) continue;
        const bool turns = b->angularVelocity != Vec3{0.f};
        if (b->velocity == Vec3{0.f} && !turns) continue;
        Transform& t = b->rb->transform();
        const Vec3 pos = t.position() + b->velocity * dt;
        b->moved = true;
        const Quat rot = t.rotation();
        if (!turns) {
            WritePose(*b, pos, nullptr);  // the rotation as it is, to the bit
        } else {
            const float speed = glm::length(b->angularVelocity);
            const Quat turned = glm::normalize(glm::angleAxis(speed * dt, b->angularVelocity / speed) * rot);
            WritePose(*b, pos, &turned);
        }
        // Bullet is told this pose after the group's corrections, unless one moved the body.
        b->movedPos = pos;
        b->movedRot = turns ? t.rotation() : rot;
        b->movedSerial = b->serial;
    }
}

void WorldImpl::PushSteppedPoses() {
    for (BodyRec* b : steppedBodies) {
        const Transform& t = b->rb->transform();
        const uint64_t serial = t.changeSerial();
        if (!b->inWorld || (!b->moved && serial == b->serial)) continue;
        b->moved = false;
        const bool asMoved = serial == b->movedSerial;
        PlaceStepped(*b, asMoved ? b->movedPos : t.position(), asMoved ? b->movedRot : t.rotation(), serial);
        world.updateSingleAabb(b->body.get());  // asleep to Bullet: it would not box it
    }
}

void WorldImpl::PlaceStepped(BodyRec& b, const Vec3& pos, const Quat& rot, uint64_t serial) {
    // Pushes nothing (no contacts), so no sweep.
    const btTransform frame(Bt(rot), Bt(pos + rot * b.comOffset));
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    b.teleport = false;
    b.serial = serial;
}

void WorldImpl::WritePose(BodyRec& b, const Vec3& pos, const Quat* rot) {
    Transform& t = b.rb->transform();
    Vec3 localPos = pos;
    Quat localRot = rot ? *rot : t.localRotation();
    if (const Transform* p = t.parent()) {
        // Crowds hang under a holder at the origin: no matrix to invert then.
        if (p->localToWorldMatrix() != Mat4{1.f}) localPos = p->InverseTransformPoint(pos);
        if (rot) localRot = glm::normalize(glm::inverse(p->rotation()) * *rot);
    }
    if (b.serial == t.changeSerial() && localPos == t.localPosition() && localRot == t.localRotation())
        return;  // at rest: nothing to tell the transform or what hangs below it
    // The body's own solids need nothing when the world moves them; other records on the
    // object (a trigger riding with it) still follow.
    Node& n = *b.node;
    const bool quiet = !n.dirty && std::all_of(n.colliders.begin(), n.colliders.end(), [](ColliderRec* r) {
        return !r->bound || (!r->object && r->sameObjectAsOwner);
    });
    if (quiet) quietNode = &n;
    t.SetLocal(localPos, localRot, t.localScale());
    quietNode = nullptr;
    b.serial = t.changeSerial();
}

void WorldImpl::WriteBack() {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.simulated() || !b.inWorld || !(b.awake || b.body->isActive())) continue;
        if (b.body->isActive()) {
            b.aabbStale = true;
            aabbsStale = true;
            staleLayers |= b.solidLayers;
        } else {
            world.updateSingleAabb(b.body.get());  // fell asleep: no step will box it again
        }
        const btTransform& frame = b.body->getWorldTransform();
        const Quat rot = ToQuat(frame.getRotation());
        Vec3 pos = ToVec(frame.getOrigin()) - rot * b.comOffset;
        if (b.planar) pos.y = b.rb->transform().position().y;  // exactly on its plane
        WritePose(b, pos, &rot);
    }
}

void WorldImpl::RefreshAabbs(uint32_t layers) {
    if (!aabbsStale || !(staleLayers & layers)) return;
    aabbsStale = false;
    staleLayers = 0;
    for (auto& b : bodies) {
        if (!b->aabbStale) continue;
        b->aabbStale = false;
        if (b->inWorld) world.updateSingleAabb(b->body.get());
    }
}

}  // namespace engine::detail
