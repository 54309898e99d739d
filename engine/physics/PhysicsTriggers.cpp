// Trigger overlaps: read from Bullet's contact manifolds after each step, compared with the
// previous step's, and reported to components once Bullet is done.
#include <algorithm>
#include <iterator>
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine::detail {

namespace {
bool IsTriggerObject(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject &&
           static_cast<const ColliderRec*>(o->getUserPointer())->trigger;
}

TriggerPair MakePair(Collider* a, Collider* b) {
    if (b->id() < a->id()) std::swap(a, b);
    return TriggerPair{a, b, a->id(), b->id()};
}

bool IsDestroyPending(const GameObject& g) {
    for (const GameObject* p = &g; p; p = p->parent())
        if (p->destroyPending()) return true;
    return false;
}

// One call: `object`'s components hear about `other`.
struct Delivery {
    Ref<GameObject> object;
    uint64_t objectId = 0;
    Ref<Collider> other;
};

// The objects that hear about `other` touching `self`: self's object, and its body's object
// when that is another one.
void AddRecipients(std::vector<Delivery>& out, Collider& self, Collider& other, bool skipDestroyed) {
    GameObject* objects[2] = {&self.gameObject(), nullptr};
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != objects[0])
        objects[1] = &rb->gameObject();
    for (GameObject* g : objects) {
        // An object never hears about its own collider (a pair ending as two colliders
        // become parts of one body).
        if (!g || g == &other.gameObject() || (skipDestroyed && IsDestroyPending(*g))) continue;
        out.push_back(Delivery{Ref<GameObject>(g), g->id(), Ref<Collider>(&other)});
    }
}

void Deliver(const std::vector<Delivery>& list, bool enter) {
    for (const Delivery& d : list) {
        GameObject* g = d.object.get();
        Collider* other = d.other.get();
        if (!g || !other) continue;
        // Callbacks may add components: walk a snapshot.
        std::vector<Ref<Component>> comps;
        comps.reserve(g->components().size());
        for (auto& c : g->components()) comps.emplace_back(c.get());
        for (auto& r : comps) {
            Component* c = r.get();
            if (!c || !c->isActiveAndEnabled() || !d.other) continue;
            if (enter)
                c->OnTriggerEnter(*other);
            else
                c->OnTriggerExit(*other);
        }
    }
}

// Recipients of one pair in object id order (ties keep the pair's order).
std::vector<Delivery> RecipientsOf(const TriggerPair& p) {
    std::vector<Delivery> list;
    AddRecipients(list, *p.a, *p.b, false);
    AddRecipients(list, *p.b, *p.a, false);
    std::stable_sort(list.begin(), list.end(),
                     [](const Delivery& x, const Delivery& y) { return x.objectId < y.objectId; });
    return list;
}
}  // namespace

void WorldImpl::UpdateTriggers() {
    std::vector<TriggerPair> now;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (!IsTriggerObject(a) && !IsTriggerObject(b)) continue;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > kOverlapSlop) continue;
            // For a compound body the point's index names the child collider.
            Collider* ca = ColliderAt(a, pt.m_index0);
            Collider* cb = ColliderAt(b, pt.m_index1);
            if (ca && cb && ca != cb) now.push_back(MakePair(ca, cb));
        }
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    std::vector<TriggerPair> exits, enters;
    std::set_difference(overlaps.begin(), overlaps.end(), now.begin(), now.end(), std::back_inserter(exits));
    std::set_difference(now.begin(), now.end(), overlaps.begin(), overlaps.end(), std::back_inserter(enters));
    overlaps = std::move(now);
    if (!exits.empty() || !enters.empty()) Dispatch(exits, enters);
}

void WorldImpl::Dispatch(const std::vector<TriggerPair>& exits, const std::vector<TriggerPair>& enters) {
    // Every recipient is settled (as handles) before the first callback runs: callbacks may
    // disable, move or destroy anything.
    std::vector<std::vector<Delivery>> exitCalls, enterCalls;
    for (const TriggerPair& p : exits) exitCalls.push_back(RecipientsOf(p));
    for (const TriggerPair& p : enters) enterCalls.push_back(RecipientsOf(p));
    for (auto& list : exitCalls) Deliver(list, false);
    for (auto& list : enterCalls) Deliver(list, true);
}

void WorldImpl::ColliderDestroyed(Collider& c) {
    std::vector<TriggerPair> gone;
    std::erase_if(overlaps, [&](const TriggerPair& p) {
        if (p.a != &c && p.b != &c) return false;
        gone.push_back(p);
        return true;
    });
    if (gone.empty() || scene.clearing()) return;
    // Nothing would be left to hand over at the next step: the other side hears now.
    std::vector<std::vector<Delivery>> calls;
    for (const TriggerPair& p : gone) {
        Collider& other = p.a == &c ? *p.b : *p.a;
        std::vector<Delivery> list;
        AddRecipients(list, other, c, true);
        calls.push_back(std::move(list));
    }
    for (auto& list : calls) Deliver(list, false);
}

}  // namespace engine::detail
