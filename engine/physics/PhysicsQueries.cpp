// Ray casts, sphere casts and overlap tests against the world as it stands now.
#include <algorithm>
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace detail {
namespace {

// Ray lengths are capped so that "infinite" rays stay well conditioned.
constexpr float kMaxQueryDistance = 1e5f;

// Decides what a query may hit, in two passes: AcceptsProxy on whole objects in the broadphase,
// then Accepts on the one collider that was hit. The second pass is needed because a body can hold
// solids on different layers, some of them outside the mask.
struct QueryFilter {
    LayerMask mask;
    bool hitTriggers = true;
    bool fixedOnly = false;  // static colliders and kinematic bodies only

    // Refuses null, so the callbacks can pass the result of ColliderAt straight in and use the
    // collider once this returns true.
    bool Accepts(const Collider* c) const {
        return c && mask.Contains(c->gameObject().layer()) && (hitTriggers || !c->isTrigger);
    }
    // A null body means a static collider, which counts as fixed.
    static bool Dynamic(const BodyRec* b) { return b && !b->kinematic; }
    // Broadphase test, before any narrow-phase work: a body passes when one of its solids
    // could be hit (the hit child is checked again), so a ray cast against the floor is not
    // tested against every robber capsule it passes.
    // The same from the broadphase entry: a crowd's bodies are passed over by a query of fixed
    // colliders without a look at their objects.
    bool AcceptsProxy(const btBroadphaseProxy* proxy) const {
        // A shortcut that reads only the proxy. Dynamic bodies in other groups still fall through
        // to AcceptsObject, which tests fixedOnly again.
        if (fixedOnly && proxy->m_collisionFilterGroup == kSteppedSolid) return false;
        return AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    bool AcceptsObject(const btCollisionObject* o) const {
        // The user index says which record type the user pointer holds, so it must be checked
        // before either cast.
        if (o->getUserIndex() == kColliderObject) {
            const auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
            return !(fixedOnly && Dynamic(r->owner)) && Accepts(r->collider);
        }
        if (o->getUserIndex() == kBodyObject) {
            const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            // The layer bits are compared first, so the walk over the solids is skipped when no
            // layer matches.
            if ((fixedOnly && Dynamic(b)) || !(b->solidLayers & mask.bits)) return false;
            for (const ColliderRec* s : b->solids)
                if (Accepts(s->collider)) return true;
            return false;
        }
        return false;  // the query's own probe
    }
};

// UseGlobal reads the shared setting at the time of the query; Ignore yields false.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::UseGlobal ? Physics::queriesHitTriggers
                                                   : q == QueryTriggerInteraction::Collide;
}

// Bullet puts the child number of a compound shape in m_triangleIndex. A plain convex shape comes
// without info and gives -1.
int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// Needs a non-null collider, which the callers ensure by filtering first. The body is found by
// walking up the hierarchy, so this costs more than a field copy and is done for accepted hits
// only.
RaycastHit MakeHit(Collider* c, const Vec3& point, const Vec3& normal, float distance) {
    RaycastHit h;
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.point = point;
    h.normal = math::Normalized(normal);
    h.distance = distance;
    return h;
}

// Bullet gives the normal in world or object space and says which. Only the rotation is applied,
// since a direction must not be moved by the object's position.
Vec3 WorldNormal(const btCollisionObject* o, const btVector3& n, bool inWorldSpace) {
    return ToVec(inWorldSpace ? n : o->getWorldTransform().getBasis() * n);
}

// Collects ray hits in one of two ways. The value returned to Bullet is the fraction of the ray
// still of interest: shrinking it to each hit leaves only the nearest, while leaving it at 1 lets
// every hit through.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const WorldImpl& world;
    QueryFilter filter;
    btVector3 from, to;
    float length = 0.f;
    bool all = false;  // keep every hit, not just the nearest
    std::vector<RaycastHit> hits;

    RayCallback(const WorldImpl& w, QueryFilter f, const btVector3& a, const btVector3& b, float len,
                bool keepAll)
        : world(w), filter(f), from(a), to(b), length(len), all(keepAll) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.AcceptsProxy(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c = world.ColliderAt(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
        // Returning the fraction unchanged keeps a refused collider from hiding an accepted one
        // behind it.
        if (!filter.Accepts(c)) return m_closestHitFraction;  // look further along the ray
        const float f = r.m_hitFraction;
        // Fractions run over the whole segment, so a fraction of 0.2 on a 50 m ray gives a
        // distance of 10 m.
        RaycastHit h =
            MakeHit(c, ToVec(from.lerp(to, f)),
                    WorldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace), f * length);
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;  // stays 1: every hit is wanted
        }
        m_closestHitFraction = f;
        m_collisionObject = r.m_collisionObject;
        // Replaces the earlier hit instead of adding to it. Bullet passes on only hits nearer than
        // the current fraction, so the one entry left at the end is the nearest.
        hits.assign(1, h);
        return f;
    }
};

// Gathers the colliders that touch the probe. Bullet reports contact points rather than objects,
// so one collider can be added several times; OverlapSphere removes the repeats.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const WorldImpl& world;
    QueryFilter filter;
    const btCollisionObject* probe;
    std::vector<Collider*> found;

    OverlapCallback(const WorldImpl& w, QueryFilter f, const btCollisionObject* p)
        : world(w), filter(f), probe(p) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.AcceptsProxy(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance is a gap between the surfaces. Bullet can report points that are
        // near but apart, and those beyond the slop are not overlaps.
        if (cp.getDistance() > kOverlapSlop) return 0;
        // The probe can arrive on either side of the pair. The child index must come from the same
        // side as the other object, or ColliderAt would look up the wrong solid.
        const bool firstIsProbe = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = firstIsProbe ? w1 : w0;
        Collider* c = world.ColliderAt(other->getCollisionObject(), firstIsProbe ? index1 : index0);
        if (filter.Accepts(c)) found.push_back(c);
        return 0;
    }
};

// Keeps the nearest accepted hit of a swept shape. As with rays, a refused collider leaves the
// fraction alone and so does not shorten the sweep.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const WorldImpl& world;
    QueryFilter filter;
    float length = 0.f;
    bool hit = false;
    RaycastHit best;

    SweepCallback(const WorldImpl& w, QueryFilter f, float len) : world(w), filter(f), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.AcceptsProxy(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        Collider* c = world.ColliderAt(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
        // Also drops hits farther than the best so far; at an equal fraction the later report
        // replaces the earlier one.
        if (!filter.Accepts(c) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit = true;
        // Despite its name, Bullet's m_hitPointLocal is in world space here. The distance is how
        // far the sphere's centre travels, not how far the contact point is: a sphere of radius
        // 0.5 starting 3 m from a wall hits at about 2.5.
        best = MakeHit(c, ToVec(r.m_hitPointLocal),
                       WorldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace),
                       r.m_hitFraction * length);
        return r.m_hitFraction;
    }
};

// Turns a ray into the two end points Bullet wants. Fails on a zero direction and on a distance
// that is zero, negative or NaN; the negated comparison is what catches NaN.
bool RayEnds(const Vec3& origin, const Vec3& direction, float maxDistance, btVector3& from, btVector3& to,
             float& length) {
    const Vec3 d = math::Normalized(direction);
    if (d == Vec3{0.f} || !(maxDistance > 0.f)) return false;
    // Must come before the multiplication below: an infinite length times a zero component of the
    // direction would give NaN.
    length = std::min(maxDistance, kMaxQueryDistance);
    from = Bt(origin);
    to = Bt(origin + d * length);
    return true;
}

}  // namespace
}  // namespace detail

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggerInteraction q) {
    btVector3 from, to;
    float length = 0.f;
    if (!detail::RayEnds(origin, direction, maxDistance, from, to, length)) return false;
    // Must run before the test, or the ray would meet colliders where they stood before their
    // objects moved. Unusable rays have already returned and skip this cost.
    impl_->Sync(false, mask.bits);
    detail::RayCallback cb(*impl_, {mask, detail::HitTriggers(q)}, from, to, length, false);
    impl_->world.rayTest(from, to, cb);
    // A miss leaves the caller's `hit` untouched.
    if (cb.hits.empty()) return false;
    hit = cb.hits[0];
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggerInteraction q) {
    btVector3 from, to;
    float length = 0.f;
    if (!detail::RayEnds(origin, direction, maxDistance, from, to, length)) return {};
    impl_->Sync(false, mask.bits);
    detail::RayCallback cb(*impl_, {mask, detail::HitTriggers(q)}, from, to, length, true);
    impl_->world.rayTest(from, to, cb);
    std::vector<RaycastHit> hits = std::move(cb.hits);
    // Nearest first; one entry per collider (the nearest), ties by creation order.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider->id() < b.collider->id();
    });
    // The list is sorted by now, so the first entry seen for a collider is its nearest and later
    // ones can be dropped. The search is linear in the colliders kept so far, so rays that meet
    // very many get slower.
    std::vector<RaycastHit> unique;
    for (const RaycastHit& h : hits)
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const RaycastHit& u) { return u.collider == h.collider; }))
            unique.push_back(h);
    return unique;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction q, bool fixedOnly) {
    // Refuses negative and NaN radii but allows 0, which the next lines turn into a tiny sphere of
    // 1e-4, in effect a test of a point.
    if (!(radius >= 0.f)) return {};
    impl_->Sync(false, fixedOnly ? 0u : mask.bits);
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe lives on the stack and is never added to the world. It only borrows the sphere, so
    // the sphere must outlive the test. The callback gets its address to tell the two sides of a
    // contact apart.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), detail::Bt(center)));
    detail::OverlapCallback cb(*impl_, {mask, detail::HitTriggers(q), fixedOnly}, &probe);
    impl_->world.contactTest(&probe, cb);
    std::vector<Collider*> found = std::move(cb.found);
    // Sorting by id gives creation order and also puts repeats next to each other, which
    // std::unique needs to find them.
    std::sort(found.begin(), found.end(), [](Collider* a, Collider* b) { return a->id() < b->id(); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
    btVector3 from, to;
    float length = 0.f;
    // Unlike OverlapSphere, a radius of 0 is refused here.
    if (!(radius > 0.f) || !detail::RayEnds(origin, direction, maxDistance, from, to, length)) return false;
    impl_->Sync(false, mask.bits);
    btSphereShape sphere(radius);
    detail::SweepCallback cb(*impl_, {mask, detail::HitTriggers(q)}, length);
    // A sphere looks the same in every orientation, so both ends of the sweep use the identity
    // rotation and only the centre moves.
    const btQuaternion id = btQuaternion::getIdentity();
    impl_->world.convexSweepTest(&sphere, btTransform(id, from), btTransform(id, to), cb);
    // As with Raycast, `hit` is written only when something was met.
    if (!cb.hit) return false;
    hit = cb.best;
    return true;
}

}  // namespace engine
