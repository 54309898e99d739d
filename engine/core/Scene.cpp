/*
 * Owns the trees of game objects and runs their frames. Copying a tree registers its components in
 * one creation-ordered list, then runs Awake and OnEnable; enabling a component also puts it in
 * the lists for its passes and for Start. Step runs input, fixed steps, updates, routines, tweens,
 * animation, late updates and rendering in that order, then frees what was queued for destruction.
 * Callbacks may create, enable or destroy things midway, so the walks use indices or handles, and
 * freed entries are nulled first and compacted later.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
Scene* g_active = nullptr;
}

// The frame count goes on across scenes (a reload), so that waits and tweens begun while the
// new scene is built are never mistaken for ones begun in the frame of the same number.
Scene::Scene() : frames_(Time::frameCount) {
    g_active = this;
}

Scene::~Scene() {
    // Objects go first, while routines and systems still exist: destroying a component stops its
    // routines and notifies every system.
    Clear();
    routines_.Clear();
    tweens_.KillAll();
    // Systems go after the objects, since components detach from them on destruction.
    systems_.clear();
    // Another scene may have become active since; it must stay so when this one dies.
    if (g_active == this) g_active = nullptr;
}

Scene* Scene::Active() {
    return g_active;
}
void Scene::MakeActive() {
    g_active = this;
}

GameObject& Scene::CreateGameObject(const std::string& name, GameObject* parent) {
    auto go = std::make_unique<GameObject>(name);
    GameObject* raw = go.get();
    raw->scene_ = this;
    if (parent) {
        raw->parent_ = parent;
        raw->RefreshActiveInHierarchy();
        parent->children_.push_back(std::move(go));
        // Set again although the values are the identity: with parent_ now in place, this
        // refreshes the cached pose under the parent.
        raw->transform().SetLocal(Vec3{0.f}, Quat{1, 0, 0, 0}, Vec3{1.f});
    } else {
        roots_.push_back(std::move(go));
    }
    return *raw;
}

// Path parts are separated by slashes and the first names a root. For "A/B/C" the head is "A" and
// "B/C" is looked up inside that root; if it is not there, the search goes on to the next root
// called "A".
GameObject* Scene::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (auto& r : roots_)
        if (r->name() == head) {
            if (slash == std::string_view::npos) return r.get();
            if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
        }
    return nullptr;
}

void Scene::AddSystemOrdered(SceneSystem* s) {
    // upper_bound puts a system after those of equal order, so ties run in the order they were
    // added: adding 10 to 0, 10, 20 gives 0, 10, new 10, 20.
    auto it = std::upper_bound(systemOrder_.begin(), systemOrder_.end(), s,
                               [](SceneSystem* a, SceneSystem* b) { return a->order() < b->order(); });
    systemOrder_.insert(it, s);
}

void Scene::RegisterComponent(Component& c) {
    // The index is both the slot in components_ and the creation-order key that Start and the
    // passes sort by. The serial tells the per-type lists that they are out of date.
    c.sceneIndex_ = components_.size();
    components_.push_back(&c);
    ++componentsSerial_;
}

const std::vector<Component*>& Scene::ComponentsOfType(std::type_index type,
                                                       bool (*is)(const Component*)) const {
    // The list is rebuilt only when components were added or destroyed since it was last filled.
    // The caller gets a reference to the cache itself, so a later call for the same type may
    // rewrite what it is reading.
    TypeList& l = byType_[type];
    if (l.serial != componentsSerial_) {
        l.items.clear();
        for (Component* c : components_)
            if (c && is(c)) l.items.push_back(c);
        l.serial = componentsSerial_;
    }
    return l.items;
}

namespace {
// First pass of a copy: the objects and empty components, recording the mapping.
std::unique_ptr<GameObject> CloneTree(const GameObject& src, CloneMap& map,
                                      std::vector<std::pair<Component*, const Component*>>& comps) {
    auto dst = std::make_unique<GameObject>(src.name());
    dst->SetTag(src.tag());
    dst->SetLayer(src.layer());
    map.Add(&src, dst.get());
    const Transform& st = src.transform();
    dst->transform().SetLocal(st.localPosition(), st.localRotation(), st.localScale());
    if (!src.activeSelf()) dst->SetActive(false);  // no scene yet: flag only
    for (auto& c : src.components()) {
        const TypeInfo* info = Registry::Get().Of(*c);
        if (!info || !info->createObject) {
            Log::Error("cannot copy unregistered component on " + src.path());
            continue;
        }
        std::unique_ptr<Object> o = info->createObject();
        auto* nc = static_cast<Component*>(o.release());
        nc->SetEnabledRaw(c->enabled());
        map.Add(c.get(), nc);
        dst->AddComponentObject(std::unique_ptr<Component>(nc));  // no scene: no callbacks
        // Pairs are added parent before children, and siblings in order; the callers register
        // components in this same order, so it becomes their creation order.
        comps.emplace_back(nc, c.get());
    }
    for (int i = 0; i < src.childCount(); ++i) {
        dst->AddChildForClone(CloneTree(*src.child(i), map, comps));
    }
    return dst;
}
}  // namespace

std::unique_ptr<GameObject> CopyTree(const GameObject& src, CloneMap& map,
                                     std::vector<std::pair<Component*, const Component*>>* copied) {
    // Fields can be copied only once the whole tree exists, because a reference may point to an
    // object that is cloned later. Callers that must register the new components pass their own
    // list; others use this local one.
    std::vector<std::pair<Component*, const Component*>> local;
    auto& comps = copied ? *copied : local;
    std::unique_ptr<GameObject> root = CloneTree(src, map, comps);
    // Second pass: authored fields, with references into the original remapped to the copy.
    for (auto& [dst, s] : comps) {
        const TypeInfo* info = Registry::Get().Of(*s);
        for (const FieldInfo* f : info->AllFields())
            if (!f->state) f->copy(static_cast<Object*>(dst), static_cast<const Object*>(s), map);
    }
    return root;
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
    return InstantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* Scene::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               GameObject* parent) {
    return InstantiateImpl(original, parent, &position, &rotation);
}

GameObject* Scene::InstantiateImpl(const GameObject& original, GameObject* parent, const Vec3* position,
                                   const Quat* rotation) {
    CloneMap map;
    std::vector<std::pair<Component*, const Component*>> comps;
    std::unique_ptr<GameObject> root = CopyTree(original, map, &comps);
    GameObject* raw = root.get();
    // Parent first; the copy keeps its local values (a template's are authored locally).
    if (parent) {
        raw->parent_ = parent;
        raw->RefreshActiveInHierarchy();
        parent->children_.push_back(std::move(root));
    } else {
        roots_.push_back(std::move(root));
    }
    raw->SetSceneRecursive(this);
    raw->transform().SetLocal(raw->transform().localPosition(), raw->transform().localRotation(),
                              raw->transform().localScale());
    if (position) raw->transform().SetPosition(*position);
    if (rotation) raw->transform().SetRotation(*rotation);
    // Registered before any callback runs, so an Awake can already find its sibling components by
    // type and each has its place in the creation order.
    for (auto& entry : comps) RegisterComponent(*entry.first);
    AwakeAndEnable(*raw);
    return raw;
}

std::vector<GameObject*> Scene::InstantiateRoots(const GameObject& holder) {
    CloneMap map;
    std::vector<std::pair<Component*, const Component*>> comps;
    std::unique_ptr<GameObject> copy = CopyTree(holder, map, &comps);
    std::vector<GameObject*> out;
    // Taking child 0 each time keeps the children's order among the new roots. The holder itself
    // does not enter the scene.
    while (copy->childCount() > 0) {
        std::unique_ptr<GameObject> r = copy->DetachChild(copy->child(0));
        r->SetSceneRecursive(this);
        // Local values become world values: refresh the cached pose.
        r->transform().SetLocal(r->transform().localPosition(), r->transform().localRotation(),
                                r->transform().localScale());
        out.push_back(r.get());
        roots_.push_back(std::move(r));
    }
    // Components on the holder itself are left out: they are freed with it on return, and
    // components_ would keep dangling pointers.
    for (auto& entry : comps)
        if (&entry.first->gameObject() != copy.get()) RegisterComponent(*entry.first);
    AwakeAndEnableAll(out);
    return out;  // `copy`, now empty, is freed without callbacks
}

void Scene::CollectAwake(GameObject& go, std::vector<Component*>& out) {
    // An inactive object cuts off its whole subtree; those components get their Awake when
    // RefreshActivation later finds them active.
    if (!go.activeSelf()) return;
    for (auto& c : go.components_) out.push_back(c.get());
    for (auto& ch : go.children_) CollectAwake(*ch, out);
}

void Scene::AwakeAndEnable(GameObject& root) {
    AwakeAndEnableAll({&root});
}

void Scene::AwakeAndEnableAll(const std::vector<GameObject*>& roots) {
    std::vector<Component*> list;
    for (GameObject* root : roots)
        if (root->activeInHierarchy()) CollectAwake(*root, list);
    // Held as handles, since a callback may free a component still waiting in the list; its handle
    // then reads as null.
    std::vector<Ref<Component>> refs(list.begin(), list.end());
    // Awake for every component that was active when the copy began, even if an earlier Awake
    // deactivated its object; OnEnable afterwards only for what is still active.
    for (auto& r : refs) {
        Component* c = r.get();
        // An earlier Awake in this loop may already have woken this one by activating its object.
        if (!c || c->awoken_) continue;
        c->awoken_ = true;
        c->Awake();
    }
    for (auto& r : refs) {
        Component* c = r.get();
        if (!c || c->destroyPending_) continue;
        if (c->isActiveAndEnabled() && !c->enableCalled_) {
            // Set before the callback, so that a refresh triggered from inside OnEnable does not
            // call it a second time.
            c->enableCalled_ = true;
            NoteEnabled(*c);
            c->OnEnable();
        }
    }
}

// Brings one component's callbacks in line with its current active state. It does nothing when
// they already agree, so it can be called again without harm to the pairing of OnEnable and
// OnDisable.
void Scene::RefreshOne(Component& c) {
    const bool want = c.isActiveAndEnabled();
    if (want) {
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        // Asked again because Awake may have disabled the component or deactivated its object.
        if (c.isActiveAndEnabled() && !c.enableCalled_) {
            c.enableCalled_ = true;
            NoteEnabled(c);
            c.OnEnable();
        }
    } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        // The pass lists are not touched here, since one of them may be in mid-walk. The flag
        // makes CompactActive drop the entry later; if the component is enabled again before that,
        // it keeps its slot.
        activeStale_ = true;
        routines_.StopAll(c);
        c.OnDisable();
    } else if (!c.gameObject().activeInHierarchy()) {
        // Reached by a component that was not enabled but may still have routines running; they
        // end once its object is inactive.
        routines_.StopAll(c);
    }
}

void Scene::RefreshActivation(GameObject& root) {
    std::vector<Ref<Component>> list;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        for (auto& c : g->components_) list.emplace_back(c.get());
        // Pushed in reverse, so the stack yields the children in their own order, each with its
        // subtree before the next.
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
    const bool activating = root.activeInHierarchy();
    if (activating) {
        // First activation: all Awakes of the subtree, then the OnEnables.
        for (auto& r : list)
            if (Component* c = r.get(); c && !c->awoken_ && c->gameObject().activeInHierarchy()) {
                c->awoken_ = true;
                c->Awake();
            }
    }
    // Serves both directions: it enables what became active and disables what no longer is. Each
    // component is checked afresh, as an earlier callback may have changed it.
    for (auto& r : list)
        if (Component* c = r.get()) RefreshOne(*c);
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    // Only marks and queues: the object lives on until ProcessDestroys at the end of the frame.
    // The mark makes a second request do nothing.
    object->destroyPending_ = true;
    pendingObjects_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    pendingComponents_.emplace_back(component);
}

void Scene::DestroyComponentNow(Component& c) {
    // OnDisable runs only if OnEnable did, and OnDestroy only if Awake did. Systems are told last,
    // while the component's memory is still valid.
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    routines_.StopAll(c);
    if (c.awoken_) c.OnDestroy();
    for (SceneSystem* s : systemOrder_) s->OnComponentDestroyed(c);
    // The slot is nulled, not erased, because loops over components_ may be under way and the
    // other components' indices must still match their slots. The check that the slot holds this
    // component keeps a stale index from clearing another's entry.
    if (c.sceneIndex_ < components_.size() && components_[c.sceneIndex_] == &c) {
        components_[c.sceneIndex_] = nullptr;
        componentsFreed_ = true;
        ++componentsSerial_;
    }
    for (int p = 0; p < 3; ++p) {
        PassList& l = passLists_[p];
        if (c.passSlot_[p] < l.items.size() && l.items[c.passSlot_[p]] == &c) {
            l.items[c.passSlot_[p]] = nullptr;
            activeStale_ = true;
        }
        // SIZE_MAX means the component is in no list for this pass.
        c.passSlot_[p] = SIZE_MAX;
    }
}

void Scene::DestroyNow(GameObject& go) {
    // OnDisable of the whole subtree first, then OnDestroy.
    std::vector<Component*> list;
    std::vector<GameObject*> stack{&go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Marked up front, so that a Destroy call for any of these objects from the callbacks
        // below returns early.
        g->destroyPending_ = true;
        for (auto& c : g->components_) list.push_back(c.get());
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
    for (Component* c : list)
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            activeStale_ = true;
            c->OnDisable();
        }
    for (Component* c : list) {
        c->destroyPending_ = true;
        DestroyComponentNow(*c);
    }
    // Components added to the subtree by those callbacks go too, so the scene never keeps a
    // pointer to a freed component.
    for (bool more = true; more;) {
        more = false;
        std::vector<GameObject*> walk{&go};
        while (!walk.empty()) {
            GameObject* g = walk.back();
            walk.pop_back();
            // Walked by index and with the size read each time, because a callback may add a
            // component and make the vector reallocate.
            for (size_t i = 0; i < g->components_.size(); ++i)
                if (Component* c = g->components_[i].get(); !c->destroyPending_) {
                    c->destroyPending_ = true;
                    DestroyComponentNow(*c);
                    more = true;
                }
            for (auto& ch : g->children_) walk.push_back(ch.get());
        }
    }
    // The subtree is first taken out of its parent or roots_ and freed only on return, when that
    // list is consistent again.
    std::unique_ptr<GameObject> owned;
    if (GameObject* p = go.parent_) {
        owned = p->DetachChild(&go);
    } else {
        for (auto it = roots_.begin(); it != roots_.end(); ++it)
            if (it->get() == &go) {
                owned = std::move(*it);
                roots_.erase(it);
                break;
            }
    }
    // `owned` frees the subtree here; every handle to it now reads as missing.
}

void Scene::ProcessDestroys() {
    // Destroys requested by OnDestroy callbacks are handled in the same pass.
    while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
        // The queue is moved out before the walk, because the callbacks may queue more; the outer
        // loop picks those up.
        auto comps = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) {
                DestroyComponentNow(*c);
                GameObject& g = c->gameObject();
                auto& v = g.components_;
                // Looked up only now, since the callbacks may have changed this vector and moved
                // its elements.
                for (auto it = v.begin(); it != v.end(); ++it)
                    if (it->get() == c) {
                        v.erase(it);
                        break;
                    }
            }
        auto objs = std::move(pendingObjects_);
        pendingObjects_.clear();
        // If a parent and its child were both queued and the parent went first, the child is
        // already freed and its handle reads as null.
        for (auto& r : objs)
            if (GameObject* g = r.get()) DestroyNow(*g);
    }
}

void Scene::Clear() {
    clearing_ = true;
    while (!roots_.empty()) DestroyNow(*roots_.back());
    // Whatever is still queued refers to objects that were just freed. The lists and caches below
    // hold plain pointers to them, so they must be emptied too.
    pendingObjects_.clear();
    pendingComponents_.clear();
    components_.clear();
    ++componentsSerial_;
    byType_.clear();
    componentsFreed_ = false;
    for (PassList& l : passLists_) l = PassList{};
    activeStale_ = false;
    startPending_.clear();
    clearing_ = false;
}

void Scene::NoteEnabled(Component& c) {
    if (!c.passesKnown_) {
        const TypeInfo* t = Registry::Get().Of(c);
        c.passes_ = t ? t->passes : kAllPasses;
        c.passesKnown_ = true;
    }
    // Bit p of passes_ selects list p: a component that overrides Update and LateUpdate has 2 + 4
    // = 6, so it joins lists 1 and 2. One that still has a slot is not added twice. New entries go
    // to the unsorted tail, which MergeActiveTail later sorts in.
    for (int p = 0; p < 3; ++p)
        if ((c.passes_ >> p & 1) && c.passSlot_[p] == SIZE_MAX) {
            PassList& l = passLists_[p];
            c.passSlot_[p] = l.items.size();
            l.items.push_back(&c);
        }
    if (!c.started_ && !c.startListed_) {
        // Guards against a second entry when a component is disabled and enabled again before its
        // Start.
        c.startListed_ = true;
        startPending_.emplace_back(&c);
    }
}

// Start in creation order, as a walk over every component would run them: a component
// enabled by another's Start joins this pass when it comes later in that order (and existed
// when the pass began), else the next pass.
void Scene::RunStarts() {
    if (startPending_.empty()) return;
    const size_t existing = components_.size();
    auto byIndex = [](const Ref<Component>& a, const Ref<Component>& b) {
        return a->sceneIndex_ < b->sceneIndex_;
    };
    std::vector<Ref<Component>> list, later;
    list.swap(startPending_);
    // Empty handles must go before the sort, whose comparison reads through them.
    std::erase_if(list, [](const Ref<Component>& r) { return !r; });
    std::sort(list.begin(), list.end(), byIndex);
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (!c) continue;
        // Cleared even if Start is not run below: a component that is inactive now drops out, and
        // NoteEnabled lists it again when it is next enabled.
        c->startListed_ = false;
        if (!c->started_ && c->awoken_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }
        if (startPending_.empty()) continue;
        // Enabled by that Start (or by an earlier one).
        const size_t at = c->sceneIndex_;
        for (Ref<Component>& r : startPending_) {
            Component* n = r.get();
            if (!n) continue;
            // With 10 components at the beginning and number 4 just started, a newly enabled
            // number 7 is inserted into the rest of this list, while number 2 or number 12 waits
            // in later.
            if (n->sceneIndex_ > at && n->sceneIndex_ < existing) {
                auto pos = std::upper_bound(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, list.end(), r,
                                            byIndex);
                list.insert(pos, r);
            } else {
                later.push_back(r);
            }
        }
        startPending_.clear();
    }
    for (Ref<Component>& r : later)
        if (r && !r->started_) startPending_.push_back(r);
}

void Scene::MergeActiveTail(int pass) {
    PassList& l = passLists_[pass];
    if (l.sorted == l.items.size()) return;
    CompactActive(pass);  // no freed entry in what is merged
    // Compaction may have removed the whole tail, leaving nothing to merge.
    if (l.sorted == l.items.size()) return;
    auto byIndex = [](const Component* a, const Component* b) { return a->sceneIndex_ < b->sceneIndex_; };
    const auto mid = l.items.begin() + static_cast<std::ptrdiff_t>(l.sorted);
    std::sort(mid, l.items.end(), byIndex);
    // Sorted part 2, 5, 9 and tail 7, 3: the tail is sorted to 3, 7 and merged to 2, 3, 5, 7, 9.
    // Positions shift, so each passSlot_ is written anew below; destruction finds its entry
    // through it.
    std::inplace_merge(l.items.begin(), mid, l.items.end(), byIndex);
    for (size_t i = 0; i < l.items.size(); ++i) l.items[i]->passSlot_[pass] = i;
    l.sorted = l.items.size();
}

void Scene::CompactActive(int pass) {
    PassList& l = passLists_[pass];
    // One flag serves all three lists, so it is handed on to each list's own flag before it is
    // cleared; otherwise cleaning one list would leave the others stale.
    if (activeStale_) {
        for (PassList& each : passLists_) each.stale = true;
        activeStale_ = false;
    }
    if (!l.stale) return;
    l.stale = false;
    // Order is kept: what stays of the sorted part is still sorted.
    size_t w = 0, sorted = 0;
    for (size_t i = 0; i < l.items.size(); ++i) {
        Component* c = l.items[i];
        if (!c) continue;
        if (!c->enableCalled_) {
            // Forgetting the slot lets NoteEnabled add the component again on its next enable.
            c->passSlot_[pass] = SIZE_MAX;
            continue;
        }
        c->passSlot_[pass] = w;
        l.items[w++] = c;
        // Counts the survivors of the sorted part: with A, null, C sorted and D in the tail, the
        // list becomes A, C, D and sorted falls from 3 to 2.
        if (i < l.sorted) sorted = w;
    }
    l.items.resize(w);
    l.sorted = sorted;
}

void Scene::RunPass(int pass, void (Component::*method)()) {
    MergeActiveTail(pass);
    // Entries enabled during the pass are appended; one that falls before the walk in
    // creation order waits for the next frame, as it would in a walk over every component.
    const std::vector<Component*>& items = passLists_[pass].items;
    bool any = false;
    size_t last = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        Component* c = items[i];
        if (!c) continue;
        // The appended tail is not sorted. With 2, 5, 8 in the list, a started component 9 enabled
        // while 5 runs is reached after 8 and runs; a component 7 is also reached after 8, so it
        // is skipped this time.
        if (any && c->sceneIndex_ <= last) continue;
        any = true;
        last = c->sceneIndex_;
        // Checked at the moment of the call, since an earlier component in this pass may have
        // disabled this one. One that has not had its Start yet waits until RunStarts has seen it.
        if (c->started_ && c->isActiveAndEnabled()) (c->*method)();
    }
}

void Scene::RunFixedSteps(float scaledDelta) {
    // Time that does not fill a step is carried to the next frame: with a step of 0.02, a delta of
    // 0.05 runs two steps and keeps 0.01. The small tolerance below stops rounding from delaying a
    // step that is due.
    fixedAccumulator_ += scaledDelta;
    const double step = Time::fixedDeltaTime;
    int steps = 0;
    const float savedDelta = Time::deltaTime;
    while (fixedAccumulator_ + 1e-7 >= step && steps < 8) {
        fixedAccumulator_ -= step;
        ++steps;
        Time::inFixedStep = true;
        // FixedUpdate and the systems read the fixed step as deltaTime; the frame's own value is
        // put back after each step.
        Time::deltaTime = Time::fixedDeltaTime;
        RunPass(kFixedPass, &Component::FixedUpdate);
        for (SceneSystem* s : systemOrder_) s->OnFixedStep(*this);
        Time::inFixedStep = false;
        Time::deltaTime = savedDelta;
    }
    if (steps == 8) fixedAccumulator_ = 0.0;  // far behind: drop the backlog
}

void Scene::Step(float unscaledDelta) {
    // A frame run from inside a frame would walk the component list it is already walking.
    LL_ASSERT(!stepping_, "scene step entered from inside a step");
    stepping_ = true;
    // Callbacks that use the free functions, such as Tweens, must reach the scene being stepped.
    MakeActive();
    ++frames_;
    Time::frameCount = frames_;
    Time::unscaledDeltaTime = unscaledDelta;
    // A time scale of 0 stops deltaTime and time, while the unscaled clock, Update and rendering
    // go on.
    Time::deltaTime = unscaledDelta * Time::timeScale;
    Time::unscaledTime += unscaledDelta;
    Time::time += Time::deltaTime;
    // Kept in a local, so the fixed steps and tweens use this frame's value even if a callback
    // changes Time.
    const float scaled = Time::deltaTime;

    // Input
    for (SceneSystem* s : systemOrder_) s->OnInput(*this);
    // Fixed steps
    RunStarts();
    RunFixedSteps(scaled);
    // Update
    RunStarts();
    // RunStarts comes before each kind of pass, so a component enabled earlier in the frame gets
    // its Start before its first callback here.
    RunPass(kUpdatePass, &Component::Update);
    // Routines, then tweens
    routines_.Tick();
    tweens_.Tick(scaled, unscaledDelta);
    // Animation (clip players and their events, animators posing characters)
    for (SceneSystem* s : systemOrder_) s->OnAnimate(*this);
    // LateUpdate
    RunStarts();
    RunPass(kLatePass, &Component::LateUpdate);
    // Render and overlay
    for (SceneSystem* s : systemOrder_) s->OnRender(*this);
    for (SceneSystem* s : systemOrder_) s->OnOverlay(*this);
    // Deferred destroys, then compaction of the component list
    ProcessDestroys();
    // Indices may change only here, when no walk over components_ is under way. The relative order
    // stays the same, so the sorted pass lists stay sorted, and the per-type lists hold the same
    // pointers, so the serial need not change.
    if (componentsFreed_) {
        componentsFreed_ = false;
        size_t w = 0;
        for (size_t i = 0; i < components_.size(); ++i)
            if (Component* c = components_[i]) {
                c->sceneIndex_ = w;
                components_[w++] = c;
            }
        components_.resize(w);
    }
    for (int p = 0; p < 3; ++p) CompactActive(p);
    stepping_ = false;
}

void Scene::SendApplicationPause(bool paused) {
    ForEachActive([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Scene::SendApplicationQuit() {
    // The count is fixed up front, so components added by a callback are not visited. Inactive
    // components are told as well.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]) c->OnApplicationQuit();
}

void Scene::ForEachActive(const std::function<void(Component&)>& fn) {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]; c && c->isActiveAndEnabled()) fn(*c);
}

void Destroy(GameObject* object) {
    // An object that is in no scene, such as a template, is left alone.
    if (object && object->scene()) object->scene()->Destroy(object);
}
void Destroy(Component* component) {
    if (component && component->scene()) component->scene()->Destroy(component);
}
GameObject* Instantiate(const GameObject& original, GameObject* parent) {
    // Without a parent that is in a scene, the copy goes to the active scene, so there must be
    // one.
    Scene* s = parent && parent->scene() ? parent->scene() : Scene::Active();
    return s->Instantiate(original, parent);
}
TweenManager& Tweens() {
    return Scene::Active()->tweens();
}

}  // namespace engine
