#pragma once
#include <cstdint>
// A scene object: name, tag, layer, active flag, a Transform, components and children.
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class Scene;

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs OnEnable/OnDisable (and Awake on first activation) of the affected components.
    void SetActive(bool active);

    // The scene this object lives in; null for template prototypes.
    Scene* scene() const { return scene_; }
    bool isPrototype() const { return scene_ == nullptr; }

    GameObject* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int i) const {
        return i >= 0 && i < childCount() ? children_[static_cast<size_t>(i)].get() : nullptr;
    }
    int siblingIndex() const;
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    // Child by relative path "A/B/C"; "." or "" is this object.
    GameObject* Find(std::string_view path) const;
    // "Root/Child/Grandchild" from the top of the hierarchy.
    std::string path() const;
    // Path relative to `root` ("." for root itself); empty if not below root.
    std::string PathFrom(const GameObject& root) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first, parent before children; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        if (!includeInactive && !activeInHierarchy()) return out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponentObject(std::move(c));
        return raw;
    }
    // Adds an already constructed component; runs Awake/OnEnable when in a live scene.
    Component* AddComponentObject(std::unique_ptr<Component> c);

    // Internal: attaches a freshly copied child before the copy enters a scene.
    void AddChildForClone(std::unique_ptr<GameObject> c) {
        c->parent_ = this;
        c->RefreshActiveInHierarchy();
        children_.push_back(std::move(c));
    }
    // Pending end-of-frame destruction.
    bool destroyPending() const { return destroyPending_; }

private:
    friend class Scene;
    friend class Component;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeSelf_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void SetSceneRecursive(Scene* scene);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    // activeInHierarchy is asked several times per component per frame, so it is kept up to
    // date where it changes: SetActive and every change of parent refresh the branch below.
    void RefreshActiveInHierarchy();
    bool activeInHierarchy_ = true;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

}  // namespace engine
