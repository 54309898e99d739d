#include "game/crowd/CrowdContacts.h"

#include <algorithm>
#include <cmath>
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/crowd/FlockAgent.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

float Dot(const Vec2& a, const Vec2& b) {
    return a.x * b.x + a.y * b.y;
}

}  // namespace

void CrowdContacts::SolveVelocities(float dt) {
    corrections_ = 0;
    if (!pool_ || !(dt > 0.f)) {
        bodies_.clear();
        pairs_.clear();
        wallContacts_.clear();
        return;
    }
    // Robbers that collide, as they stand with this step's forces applied.
    Gather(*pool_);
    // Pairs within reach, from the grid, each once (i < j), in pool order; then the walls.
    FindPairs();
    FindWallContacts(*pool_, dt);
    if (pairs_.empty() && wallContacts_.empty()) return;
    // Sequential impulses, then what still overlaps pushed apart, then the write-back.
    SweepVelocities(dt);
    SeparatePairs();
    WriteBack();
}

void CrowdContacts::SolvePositions(float) {
    // The world has moved the robbers: nobody stays inside a solid.
    for (const WallContact& c : wallContacts_) {
        const size_t k = static_cast<size_t>(c.i);
        engine::Rigidbody& rb = *bodies_[k];
        const Vec3 p = rb.position();
        Vec2 n;
        float gap = 0.f;
        if (!WallGap(walls_[static_cast<size_t>(c.wall)], {p.x, p.z}, radius_[k], n, gap) || gap >= 0.f)
            continue;
        const Vec2 out = Vec2{p.x, p.z} - n * gap;
        rb.MovePosition({out.x, p.y, out.y});
        ++corrections_;
    }
}

bool CrowdContacts::WallGap(const Wall& w, Vec2 p, float r, Vec2& n, float& gap) {
    const Vec2 d = p - w.c;
    const float du = Dot(d, w.u), dv = Dot(d, w.v);
    const float cu = std::clamp(du, -w.hu, w.hu), cv = std::clamp(dv, -w.hv, w.hv);
    const Vec2 off = d - (w.u * cu + w.v * cv);
    const float dist2 = Dot(off, off);
    if (dist2 > 1e-12f) {
        const float dist = std::sqrt(dist2);
        n = off / dist;
        gap = dist - w.round - r;
        return true;
    }
    // Centre inside the box: out through the nearest face.
    const float pu = w.hu - std::fabs(du), pv = w.hv - std::fabs(dv);
    if (pu < pv) {
        n = w.u * (du < 0.f ? -1.f : 1.f);
        gap = -pu - w.round - r;
    } else {
        n = w.v * (dv < 0.f ? -1.f : 1.f);
        gap = -pv - w.round - r;
    }
    return true;
}

void CrowdContacts::Gather(const std::vector<engine::Ref<FlockAgent>>& pool) {
    bodies_.clear();
    start_.clear();
    flat_.clear();
    radius_.clear();
    invMass_.clear();
    for (const engine::Ref<FlockAgent>& r : pool) {
        FlockAgent* a = r.get();
        if (!a || !a->gameObject().activeInHierarchy()) continue;
        engine::Rigidbody* rb = a->body();
        engine::Collider* c = a->agentCollider();
        if (!rb || rb->isKinematic || rb->contactGroup == 0 || !rb->isActiveAndEnabled()) continue;
        if (!c || c->isTrigger || !c->isActiveAndEnabled()) continue;
        const Vec3 p = rb->position();
        bodies_.push_back(rb);
        start_.push_back(p);
        flat_.push_back({p.x, 0.f, p.z});
        radius_.push_back(a->contactRadius);
        invMass_.push_back(rb->mass > 0.f ? 1.f / rb->mass : 0.f);
    }
    const size_t n = bodies_.size();
    p_.resize(n);
    v_.resize(n);
    v0_.resize(n);
    vy_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        p_[k] = {start_[k].x, start_[k].z};
        const Vec3 v = bodies_[k]->velocity();
        v_[k] = v0_[k] = {v.x, v.z};
        vy_[k] = v.y;
    }
}

void CrowdContacts::FindPairs() {
    pairs_.clear();
    overlaps_ = 0;
    const int n = static_cast<int>(bodies_.size());
    if (n < 2) return;
    const float rmax = *std::max_element(radius_.begin(), radius_.end());
    const float reach = 2.f * rmax + settings.speculative;
    grid_.Build(flat_.data(), n, reach * reach);
    for (int i = 0; i < n; ++i) {
        grid_.Query(i, flat_[static_cast<size_t>(i)], near_);
        for (int j : near_) {
            if (j <= i) continue;
            const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
            const float radii = radius_[a] + radius_[b];
            const Vec2 d = p_[a] - p_[b];
            const float dist2 = Dot(d, d);
            const float limit = radii + settings.speculative;
            if (dist2 >= limit * limit) continue;
            Pair pair;
            pair.i = i;
            pair.j = j;
            pair.radii = radii;
            const float dist = std::sqrt(dist2);
            if (dist > 1e-6f) {
                pair.n = d / dist;
            } else {
                // Two robbers on one spot: part them along a direction fixed by their places.
                const float angle = 2.399963f * static_cast<float>(i + j);
                pair.n = {std::cos(angle), std::sin(angle)};
            }
            pair.gap = dist - radii;
            if (pair.gap < 0.f) ++overlaps_;
            pairs_.push_back(pair);
        }
    }
}

void CrowdContacts::LookUpSolids(const std::vector<engine::Ref<FlockAgent>>& pool) {
    Vec2 lo = p_[0], hi = p_[0];
    for (const Vec2& p : p_) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const Vec2 mid = 0.5f * (lo + hi);
    const float radius = 0.5f * glm::length(hi - lo) + 2.f;
    const Vec3 centre{mid.x, start_[0].y + 0.7f, mid.y};
    int layer = 0, group = 0;
    for (const engine::Ref<FlockAgent>& r : pool)
        if (r) {
            layer = r->gameObject().layer();
            if (const engine::Rigidbody* rb = r->body()) group = rb->contactGroup;
            break;
        }
    engine::LayerMask mask = engine::LayerMask::Nothing();
    for (int l = 0; l < 32; ++l)
        if (!engine::Physics::GetIgnoreLayerCollision(layer, l)) mask = mask | engine::LayerMask::Of(l);
    solids_.clear();
    // Robbers out of play (caught, kinematic) stay in the group: never a wall to the others.
    auto ours = [group](const engine::Collider* c) {
        const engine::Rigidbody* rb = c->attachedRigidbody();
        return rb && group != 0 && rb->contactGroup == group;
    };
    // Walls, door leaves and guards (static or kinematic)...
    for (engine::Collider* c :
         engine::Physics::OverlapSphereFixed(centre, radius, mask, engine::QueryTriggerInteraction::Ignore))
        if (!ours(c)) solids_.emplace_back(c);
    // ...and moving bodies of other kinds (a crashed car), looked for off the robbers' own layer.
    const engine::LayerMask others{mask.bits & ~engine::LayerMask::Of(layer).bits};
    for (engine::Collider* c :
         engine::Physics::OverlapSphere(centre, radius, others, engine::QueryTriggerInteraction::Ignore)) {
        const engine::Rigidbody* rb = c->attachedRigidbody();
        if (rb && !rb->isKinematic && !ours(c)) solids_.emplace_back(c);
    }
}

void CrowdContacts::FindWallContacts(const std::vector<engine::Ref<FlockAgent>>& pool, float dt) {
    wallContacts_.clear();
    const size_t n = bodies_.size();
    if (n == 0) return;
    // The solids around the crowd: looked up now and then, their poses read every step.
    if (--stepsToRefresh_ <= 0) {
        stepsToRefresh_ = settings.wallRefreshSteps;
        LookUpSolids(pool);
    }
    walls_.clear();
    for (const engine::Ref<engine::Collider>& ref : solids_) {
        const engine::Collider* c = ref.get();
        if (!c || c->isTrigger || !c->isActiveAndEnabled()) continue;
        const engine::Transform& t = c->transform();
        const engine::ColliderShape shape = c->shape(t.lossyScale());
        const Vec3 centre = t.TransformPoint(c->center);
        Wall w;
        w.c = {centre.x, centre.z};
        if (shape.kind == engine::ColliderShape::Kind::Box) {
            const Vec3 ax = t.right();
            w.u = glm::length(Vec2{ax.x, ax.z}) > 1e-4f ? glm::normalize(Vec2{ax.x, ax.z}) : Vec2{1.f, 0.f};
            w.v = {-w.u.y, w.u.x};
            w.hu = shape.halfExtents.x;
            w.hv = shape.halfExtents.z;
            w.bottom = centre.y - shape.halfExtents.y;  // upright boxes: walls and door leaves
            w.top = centre.y + shape.halfExtents.y;
        } else if (shape.kind == engine::ColliderShape::Kind::Sphere ||
                   (shape.axis == 1 && t.up().y > 0.999f)) {
            // A sphere, or an upright capsule (a guard): a disc.
            const float halfHeight = shape.kind == engine::ColliderShape::Kind::Sphere
                                         ? shape.radius
                                         : std::max(0.5f * shape.height, shape.radius);
            w.round = shape.radius;
            w.bottom = centre.y - halfHeight;
            w.top = centre.y + halfHeight;
        } else {
            // Anything else by its box in the world.
            const engine::Aabb b = c->bounds();
            w.c = {0.5f * (b.min.x + b.max.x), 0.5f * (b.min.z + b.max.z)};
            w.hu = 0.5f * (b.max.x - b.min.x);
            w.hv = 0.5f * (b.max.z - b.min.z);
            w.bottom = b.min.y;
            w.top = b.max.y;
        }
        walls_.push_back(w);
    }
    // Every robber near a wall's face (the floor under the crowd is no wall), the reach grown
    // by how far the robber may go this step.
    for (size_t k = 0; k < n; ++k) {
        const float r = radius_[k];
        const float feet = start_[k].y;
        const float reach = settings.speculative + std::sqrt(Dot(v_[k], v_[k])) * dt;
        for (size_t wi = 0; wi < walls_.size(); ++wi) {
            const Wall& w = walls_[wi];
            if (w.top <= feet + 0.05f || w.bottom >= feet + 2.f * r + 0.8f) continue;
            WallContact c;
            c.i = static_cast<int>(k);
            c.wall = static_cast<int>(wi);
            if (!WallGap(w, p_[k], r, c.n, c.gap) || c.gap >= reach) continue;
            wallContacts_.push_back(c);
        }
    }
}

void CrowdContacts::SweepVelocities(float dt) {
    const float mu = settings.friction;
    // Normal: never approach faster than closes the gap within the step; a shallow overlap is
    // also parted a little by speed (as the physics world's contacts do), a deeper one by the
    // position pass. Fixed for the step, as are the masses: worked out once, not every sweep.
    auto target = [&](float gap) {
        return gap > 0.f ? -gap / dt : settings.bias * std::min(-gap, settings.biasDepth) / dt;
    };
    for (WallContact& c : wallContacts_) c.target = target(c.gap);
    for (Pair& c : pairs_) {
        const float wsum = invMass_[static_cast<size_t>(c.i)] + invMass_[static_cast<size_t>(c.j)];
        c.target = target(c.gap);
        c.invW = wsum > 0.f ? 1.f / wsum : 0.f;
    }
    for (int it = 0; it < settings.iterations; ++it) {
        // Walls first: what they hold back holds the rows behind.
        for (WallContact& c : wallContacts_) {
            const size_t a = static_cast<size_t>(c.i);
            const float im = invMass_[a];
            if (im <= 0.f) continue;
            const float vn = Dot(v_[a], c.n);
            float jn = (c.target - vn) / im;
            const float accN = std::max(c.normalImpulse + jn, 0.f);
            jn = accN - c.normalImpulse;
            c.normalImpulse = accN;
            const Vec2 t{-c.n.y, c.n.x};
            float jt = -Dot(v_[a], t) / im;
            const float limit = mu * c.normalImpulse;
            const float accT = std::clamp(c.frictionImpulse + jt, -limit, limit);
            jt = accT - c.frictionImpulse;
            c.frictionImpulse = accT;
            v_[a] += (c.n * jn + t * jt) * im;
        }
        for (Pair& c : pairs_) {
            if (c.invW == 0.f) continue;
            const size_t a = static_cast<size_t>(c.i), b = static_cast<size_t>(c.j);
            const Vec2 rel = v_[a] - v_[b];
            const float vn = Dot(rel, c.n);
            float jn = (c.target - vn) * c.invW;
            const float accN = std::max(c.normalImpulse + jn, 0.f);
            jn = accN - c.normalImpulse;
            c.normalImpulse = accN;
            // Friction along the contact, bounded by the normal impulse.
            const Vec2 t{-c.n.y, c.n.x};
            float jt = -Dot(rel, t) * c.invW;
            const float limit = mu * c.normalImpulse;
            const float accT = std::clamp(c.frictionImpulse + jt, -limit, limit);
            jt = accT - c.frictionImpulse;
            c.frictionImpulse = accT;
            const Vec2 impulse = c.n * jn + t * jt;
            v_[a] += impulse * invMass_[a];
            v_[b] -= impulse * invMass_[b];
        }
    }
}

void CrowdContacts::SeparatePairs() {
    for (int it = 0; it < settings.positionIterations; ++it)
        for (const Pair& c : pairs_) {
            const size_t a = static_cast<size_t>(c.i), b = static_cast<size_t>(c.j);
            const float wsum = invMass_[a] + invMass_[b];
            if (wsum <= 0.f) continue;
            const Vec2 d = p_[a] - p_[b];
            const float dist = std::sqrt(Dot(d, d));
            const Vec2 n = dist > 1e-6f ? d / dist : c.n;
            const float depth = c.radii - dist - settings.slop;
            if (depth <= 0.f) continue;
            const float push = std::min(depth * settings.positionShare, settings.maxPush);
            p_[a] += n * (push * invMass_[a] / wsum);
            p_[b] -= n * (push * invMass_[b] / wsum);
        }
}

void CrowdContacts::WriteBack() {
    for (size_t k = 0; k < bodies_.size(); ++k) {
        engine::Rigidbody& rb = *bodies_[k];
        if (v_[k] != v0_[k]) rb.SetVelocity({v_[k].x, vy_[k], v_[k].y});
        if (p_[k].x != start_[k].x || p_[k].y != start_[k].z)
            rb.MovePosition({p_[k].x, start_[k].y, p_[k].y});
    }
}

}  // namespace game
