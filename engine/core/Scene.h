#pragma once
// A scene: the tree of GameObjects, the frame loop and the systems that serve it.
//
// Frame order (Step): input -> fixed steps (FixedUpdate, physics step, trigger callbacks) ->
// Update -> routines -> tweens -> animation -> LateUpdate -> render -> overlay -> destroys.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>
#include "engine/core/CloneMap.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/tween/TweenManager.h"

namespace engine {

// A service of the scene that takes part in the frame (physics, animation, rendering ...).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void OnInput(Scene&) {}
    // One physics step of Time::fixedDeltaTime, after every FixedUpdate of that step.
    virtual void OnFixedStep(Scene&) {}
    virtual void OnAnimate(Scene&) {}
    virtual void OnRender(Scene&) {}
    virtual void OnOverlay(Scene&) {}
    // Called before a component is freed (after its OnDestroy).
    virtual void OnComponentDestroyed(Component&) {}
    // Systems run in ascending order within each stage (3D rendering before UI, for example).
    virtual int order() const { return 0; }
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that is running now (the last one made or stepped).
    static Scene* Active();
    void MakeActive();

    GameObject& CreateGameObject(const std::string& name, GameObject* parent = nullptr);
    // Deep copy of `original` (a template prototype or a live object) under `parent`.
    // References inside the original are remapped to the copy. Awake of every component
    // that was active runs before this returns, then OnEnable of those still active.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    // Copies the children of `holder` (a scene file's prototype) as roots of this scene, in
    // order, with references among them remapped. Every Awake runs, then every OnEnable, with
    // the objects already where they stay (roots of the scene). `holder` itself is not copied.
    std::vector<GameObject*> InstantiateRoots(const GameObject& holder);
    // Deferred to the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Destroys everything at once (tests, scene reload).
    void Clear();

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    GameObject* Find(std::string_view path) const;

    // Active objects only, in creation order.
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : ComponentsOfType(typeid(T), &IsA<T>))
            if (!c->destroyPending_ && c->gameObject().activeInHierarchy()) return dynamic_cast<T*>(c);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : ComponentsOfType(typeid(T), &IsA<T>))
            if (!c->destroyPending_ && (includeInactive || c->gameObject().activeInHierarchy()))
                out.push_back(dynamic_cast<T*>(c));
        return out;
    }

    // One frame of `unscaledDelta` seconds (scaled by Time::timeScale).
    void Step(float unscaledDelta);
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();
    // Calls fn on every component whose object is active and that is enabled, in creation order.
    void ForEachActive(const std::function<void(Component&)>& fn);

    RoutineScheduler& routines() { return routines_; }
    TweenManager& tweens() { return tweens_; }

    template <class T>
    T& GetSystem() {
        auto it = systems_.find(typeid(T));
        if (it == systems_.end()) {
            auto sys = std::make_unique<T>(*this);
            T* raw = sys.get();
            systems_.emplace(typeid(T), std::move(sys));
            AddSystemOrdered(raw);
            return *raw;
        }
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* FindSystem() const {
        auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Called by GameObject when its activation may have changed for `root` and below.
    void RefreshActivation(GameObject& root);
    void RegisterComponent(Component& c);
    void AwakeAndEnable(GameObject& root);
    // Bookkeeping of the lists the frame walks (called where OnEnable / OnDisable are sent).
    void NoteEnabled(Component& c);
    void NoteDisabled() { activeStale_ = true; }
    static constexpr int kFixedPass = 0, kUpdatePass = 1, kLatePass = 2;
    int64_t frameCount() const { return frames_; }
    // True while Clear() (or the destructor) tears everything down.
    bool clearing() const { return clearing_; }

private:
    template <class T>
    static bool IsA(const Component* c) {
        return dynamic_cast<const T*>(c) != nullptr;
    }
    // The live components for which `is` holds, in creation order; remembered per type until a
    // component is added or freed, so a per-frame search does not walk the whole scene.
    const std::vector<Component*>& ComponentsOfType(std::type_index type, bool (*is)(const Component*)) const;

    GameObject* InstantiateImpl(const GameObject& original, GameObject* parent, const Vec3* position,
                                const Quat* rotation);
    void AddSystemOrdered(SceneSystem* s);
    void RunStarts();
    // Calls `method` on every started, active and enabled component of `pass`, in creation order.
    void RunPass(int pass, void (Component::*method)());
    void MergeActiveTail(int pass);
    void CompactActive(int pass);
    void RunFixedSteps(float scaledDelta);
    void ProcessDestroys();
    void DestroyNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void CollectAwake(GameObject& go, std::vector<Component*>& out);
    void AwakeAndEnableAll(const std::vector<GameObject*>& roots);
    void RefreshOne(Component& c);

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> components_;  // creation order; null where freed
    uint64_t componentsSerial_ = 0;       // bumped whenever components_ gains or loses one
    struct TypeList {
        uint64_t serial = UINT64_MAX;
        std::vector<Component*> items;
    };
    mutable std::unordered_map<std::type_index, TypeList> byType_;
    bool componentsFreed_ = false;  // some entry is null: compacted at the end of the frame
    // Per pass (FixedUpdate, Update, LateUpdate): the components of types that override it
    // whose OnEnable ran (some disabled since, until the list is next compacted), in creation
    // order up to `sorted`, then in the order they were enabled. The frame's passes walk
    // these, never the inactive rest of the scene (a pooled robber's cage ...).
    struct PassList {
        std::vector<Component*> items;
        size_t sorted = 0;
        bool stale = false;  // a listed component was disabled or freed
    };
    PassList passLists_[3];
    bool activeStale_ = false;
    // Enabled components that have not had Start yet.
    std::vector<Ref<Component>> startPending_;
    std::vector<Ref<GameObject>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
    RoutineScheduler routines_;
    TweenManager tweens_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> systemOrder_;
    double fixedAccumulator_ = 0.0;
    int64_t frames_ = 0;
    int walkDepth_ = 0;
    bool clearing_ = false;
    bool stepping_ = false;

    friend class GameObject;
};

// A detached deep copy of `src` (no scene, no callbacks): objects, components and their
// authored fields, with references into `src` remapped to the copy. `map` receives the mapping.
std::unique_ptr<GameObject> CopyTree(const GameObject& src, CloneMap& map,
                                     std::vector<std::pair<Component*, const Component*>>* copied = nullptr);

// Shorthands for game code; they act on the object's own scene.
void Destroy(GameObject* object);
void Destroy(Component* component);
GameObject* Instantiate(const GameObject& original, GameObject* parent);
TweenManager& Tweens();

}  // namespace engine
