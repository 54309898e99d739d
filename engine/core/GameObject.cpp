/*
 * Keeps the object tree, its cached active state and the component callbacks consistent as objects
 * are switched, moved or extended. An object is owned by its parent's children_ or, at the top
 * level, by the scene's roots_; parent_ and scene_ are only back pointers. A change of flag or
 * parent first refreshes the cached state down the branch, and only then is the scene asked to
 * update activation. Path lookups walk the same tree by name.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace engine {

// The Transform gets a reference to an object still being built: components_ and children_ are
// declared after it and do not exist yet.
GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Children first, then own components, so handles to them clear bottom-up.
    children_.clear();
    components_.clear();
}

// Reads the parent's cached value, so the parent must be up to date first; the recursion
// guarantees this by working from the top down.
void GameObject::RefreshActiveInHierarchy() {
    const bool active = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // Every branch is kept consistent, so one that keeps its flag keeps its children's too.
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    for (auto& c : children_) c->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    if (scene_) scene_->RefreshActivation(*this);
}

// Position among the siblings, found by linear search. 0 is also the answer for an object in no
// list.
int GameObject::siblingIndex() const {
    if (!parent_) {
        if (!scene_) return 0;
        auto& r = scene_->roots_;
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i].get() == this) return static_cast<int>(i);
        return 0;
    }
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return 0;
}

// Hands ownership to the caller, or returns null if child is not a direct child. parent_ is
// cleared before the refresh so that the object is evaluated as a root.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == child) {
            auto p = std::move(*it);
            children_.erase(it);
            p->parent_ = nullptr;
            p->RefreshActiveInHierarchy();
            return p;
        }
    return nullptr;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    const Vec3 worldPos = transform_.position();
    const Quat worldRot = transform_.rotation();
    const Vec3 worldScale = transform_.lossyScale();
    // Detaching under an inactive parent can briefly turn the cached flag on. Comparing only the
    // state before and after the whole move keeps that from triggering callbacks.
    const bool wasActive = activeInHierarchy();

    std::unique_ptr<GameObject> self;
    if (parent_) {
        self = parent_->DetachChild(this);
    } else if (scene_) {
        auto& r = scene_->roots_;
        for (auto it = r.begin(); it != r.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                r.erase(it);
                break;
            }
    }
    if (!self) return;  // not owned by anyone we know (should not happen)
    parent_ = newParent;
    RefreshActiveInHierarchy();
    if (newParent) {
        newParent->children_.push_back(std::move(self));
    } else if (scene_) {
        scene_->roots_.push_back(std::move(self));
    }
    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
        // World scale is divided by the parent's, axis by axis: world 6 under a parent of 2 gives
        // local 3. A zero parent axis gives 0 instead of a division by zero.
        const Vec3 ps = newParent ? newParent->transform().lossyScale() : Vec3{1.f};
        transform_.SetLocalScale(Vec3{ps.x != 0 ? worldScale.x / ps.x : 0.f,
                                      ps.y != 0 ? worldScale.y / ps.y : 0.f,
                                      ps.z != 0 ? worldScale.z / ps.z : 0.f});
    } else {
        transform_.SetLocal(transform_.localPosition(), transform_.localRotation(), transform_.localScale());
    }
    if (scene_ && wasActive != activeInHierarchy()) scene_->RefreshActivation(*this);
}

// Siblings may share a name. If the first match lacks the rest of the path, the search goes on to
// the next one.
GameObject* GameObject::Find(std::string_view path) const {
    if (path.empty() || path == ".") return const_cast<GameObject*>(this);
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (auto& c : children_)
        if (c->name_ == head) {
            if (slash == std::string_view::npos) return c.get();
            if (GameObject* g = c->Find(path.substr(slash + 1))) return g;
        }
    return nullptr;
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

// The root's own name is left out: for C below B below root the result is "B/C", the form that
// root.Find takes.
std::string GameObject::PathFrom(const GameObject& root) const {
    if (this == &root) return ".";
    std::string p = name_;
    for (const GameObject* g = parent_; g; g = g->parent_) {
        if (g == &root) return p;
        p = g->name_ + "/" + p;
    }
    return "";
}

// Takes ownership; c must not be null. The component is stored before any callback, so Awake can
// already find it through GetComponent. Each flag is set before its callback so that a nested
// activation does not run it twice. Without a scene no callback runs.
Component* GameObject::AddComponentObject(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    if (scene_) {
        scene_->RegisterComponent(*raw);
        if (activeInHierarchy() && !raw->awoken_) {
            raw->awoken_ = true;
            raw->Awake();
        }
        // Checked again after Awake, which may have disabled the component or deactivated the
        // object.
        if (raw->isActiveAndEnabled() && !raw->enableCalled_ && raw->awoken_) {
            raw->enableCalled_ = true;
            scene_->NoteEnabled(*raw);
            raw->OnEnable();
        }
    }
    return raw;
}

LL_REGISTER_TYPE(GameObject, "GameObject") {
    t.Op("SetActive", &GameObject::SetActive);
}

}  // namespace engine
