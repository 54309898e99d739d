#pragma once
// Base of every behaviour attached to a GameObject. Overridable callbacks run in the frame
// order of the Scene (see Scene.h).
#include <string>
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace engine {

class Collider;
class RenderTexture;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }
    Scene* scene() const { return gameObject_ ? gameObject_->scene() : nullptr; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

    // Registered type name (or the C++ name when unregistered).
    std::string typeName() const;

    template <class T>
    T* GetComponent() const {
        return gameObject_->GetComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return gameObject_->GetComponentInChildren<T>(includeInactive);
    }

    // Timed routines owned by this component. Refused (and logged) while the object is inactive.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}
    virtual void OnRenderImage(RenderTexture&, RenderTexture&) {}
    virtual void OnGUI() {}

    // Sets the flag without callbacks (authoring and copying of prototypes).
    void SetEnabledRaw(bool e) { enabled_ = e; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyPending_ = false;
    bool startListed_ = false;  // in the scene's list of components waiting for Start
    size_t sceneIndex_ = SIZE_MAX;
    // In the scene's lists of enabled components per pass (FixedUpdate, Update, LateUpdate).
    size_t passSlot_[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
    uint8_t passes_ = 0;  // of its registered type, looked up on the first enable
    bool passesKnown_ = false;
};

}  // namespace engine
