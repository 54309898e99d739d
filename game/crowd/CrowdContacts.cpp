#include "game/crowd/CrowdContacts.h"

#include <algorithm>
#include <cmath>
#include "engine/physics/BoxCollider.h"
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

void CrowdContacts::Solve(const std::vector<engine::Ref<FlockAgent>>& pool, float dt) {
    if (!(dt > 0.f)) return;
    // Robbers that collide, as they stand after the last step.
    Gather(pool);
    // Pairs within reach, from the grid, each once (i < j), in pool order; then the walls.
    FindPairs();
    FindWallContacts(pool);
    if (pairs_.empty() && wallContacts_.empty()) return;
    // Sequential impulses, then what still overlaps pushed apart, then the write-back.
    SolveVelocities(dt);
    SolvePositions();
    WriteBack();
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

void CrowdContacts::FindWallContacts(const std::vector<engine::Ref<FlockAgent>>& pool) {
    wallContacts_.clear();
    const size_t n = bodies_.size();
    if (n == 0) return;
    // The boxes around the crowd: looked up now and then, their poses read every step.
    if (--stepsToRefresh_ <= 0) {
        stepsToRefresh_ = settings.wallRefreshSteps;
        Vec2 lo = p_[0], hi = p_[0];
        for (const Vec2& p : p_) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const Vec2 mid = 0.5f * (lo + hi);
        const float radius = 0.5f * glm::length(hi - lo) + 2.f;
        int layer = 0;
        for (const engine::Ref<FlockAgent>& r : pool)
            if (r) {
                layer = r->gameObject().layer();
                break;
            }
        engine::LayerMask mask = engine::LayerMask::Nothing();
        for (int l = 0; l < 32; ++l)
            if (!engine::Physics::GetIgnoreLayerCollision(layer, l)) mask = mask | engine::LayerMask::Of(l);
        boxes_.clear();
        for (engine::Collider* c : engine::Physics::OverlapSphereFixed(
                 {mid.x, start_[0].y + 0.7f, mid.y}, radius, mask, engine::QueryTriggerInteraction::Ignore))
            if (auto* box = dynamic_cast<engine::BoxCollider*>(c)) {
                const engine::Rigidbody* rb = box->attachedRigidbody();
                if (!rb || rb->isKinematic) boxes_.emplace_back(box);
            }
    }
    walls_.clear();
    for (const engine::Ref<engine::BoxCollider>& ref : boxes_) {
        const engine::BoxCollider* box = ref.get();
        if (!box || box->isTrigger || !box->isActiveAndEnabled()) continue;
        const engine::Transform& t = box->transform();
        const Vec3 s = t.lossyScale();
        const Vec3 half = 0.5f * Vec3{std::fabs(box->size.x * s.x), std::fabs(box->size.y * s.y),
                                      std::fabs(box->size.z * s.z)};
        const Vec3 centre = t.TransformPoint(box->center);
        const Vec3 ax = t.right();
        Wall w;
        w.c = {centre.x, centre.z};
        w.u = glm::length(Vec2{ax.x, ax.z}) > 1e-4f ? glm::normalize(Vec2{ax.x, ax.z}) : Vec2{1.f, 0.f};
        w.v = {-w.u.y, w.u.x};
        w.hu = half.x;
        w.hv = half.z;
        w.bottom = centre.y - half.y;  // upright boxes: walls and door leaves
        w.top = centre.y + half.y;
        walls_.push_back(w);
    }
    // Every robber near a wall's face (the floor under the crowd is no wall).
    for (size_t k = 0; k < n; ++k) {
        const float r = radius_[k];
        const float feet = start_[k].y;
        for (const Wall& w : walls_) {
            if (w.top <= feet + 0.05f || w.bottom >= feet + 2.f * r + 0.8f) continue;
            const Vec2 d = p_[k] - w.c;
            const float du = Dot(d, w.u), dv = Dot(d, w.v);
            const float cu = std::clamp(du, -w.hu, w.hu), cv = std::clamp(dv, -w.hv, w.hv);
            WallContact c;
            c.i = static_cast<int>(k);
            if (cu == du && cv == dv) {
                // Centre inside the box: out through the nearest face.
                const float pu = w.hu - std::fabs(du), pv = w.hv - std::fabs(dv);
                if (pu < pv) {
                    c.n = w.u * (du < 0.f ? -1.f : 1.f);
                    c.gap = -pu - r;
                } else {
                    c.n = w.v * (dv < 0.f ? -1.f : 1.f);
                    c.gap = -pv - r;
                }
            } else {
                const Vec2 off = d - (w.u * cu + w.v * cv);
                const float dist = std::sqrt(Dot(off, off));
                c.gap = dist - r;
                if (c.gap >= settings.speculative) continue;
                c.n = off / dist;
            }
            wallContacts_.push_back(c);
        }
    }
}

void CrowdContacts::SolveVelocities(float dt) {
    const float mu = settings.friction;
    for (int it = 0; it < settings.iterations; ++it) {
        // Walls first: what they hold back holds the rows behind.
        for (WallContact& c : wallContacts_) {
            const size_t a = static_cast<size_t>(c.i);
            if (invMass_[a] <= 0.f) continue;
            const float target =
                c.gap > 0.f ? -c.gap / dt : settings.bias * std::min(-c.gap, settings.biasDepth) / dt;
            const float vn = Dot(v_[a], c.n);
            float jn = (target - vn) / invMass_[a];
            const float accN = std::max(c.normalImpulse + jn, 0.f);
            jn = accN - c.normalImpulse;
            c.normalImpulse = accN;
            const Vec2 t{-c.n.y, c.n.x};
            float jt = -Dot(v_[a], t) / invMass_[a];
            const float limit = mu * c.normalImpulse;
            const float accT = std::clamp(c.frictionImpulse + jt, -limit, limit);
            jt = accT - c.frictionImpulse;
            c.frictionImpulse = accT;
            v_[a] += (c.n * jn + t * jt) * invMass_[a];
        }
        for (Pair& c : pairs_) {
            const size_t a = static_cast<size_t>(c.i), b = static_cast<size_t>(c.j);
            const float wsum = invMass_[a] + invMass_[b];
            if (wsum <= 0.f) continue;
            const Vec2 rel = v_[a] - v_[b];
            // Normal: never approach faster than closes the gap within the step; a shallow
            // overlap is also parted a little by speed (as the physics world's contacts do),
            // a deeper one by the position pass.
            const float target =
                c.gap > 0.f ? -c.gap / dt : settings.bias * std::min(-c.gap, settings.biasDepth) / dt;
            const float vn = Dot(rel, c.n);
            float jn = (target - vn) / wsum;
            const float accN = std::max(c.normalImpulse + jn, 0.f);
            jn = accN - c.normalImpulse;
            c.normalImpulse = accN;
            // Friction along the contact, bounded by the normal impulse.
            const Vec2 t{-c.n.y, c.n.x};
            const float vt = Dot(rel, t);
            float jt = -vt / wsum;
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

void CrowdContacts::SolvePositions() {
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
        if (p_[k].x != start_[k].x || p_[k].y != start_[k].z) rb.SetPosition({p_[k].x, start_[k].y, p_[k].y});
    }
}

}  // namespace game
