#pragma once
// Global access to the one live component of class T: found among the active objects of the
// scene, or created on a new object named after T when there is none.
#include <string>
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace game {

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        T* cached = m_instance.get();
        if (!cached || cached->gameObject().destroyPending()) {
            engine::Scene* scene = engine::Scene::Active();
            if (!scene) return nullptr;
            cached = scene->FindObjectOfType<T>();
            if (!cached) {
                const engine::TypeInfo* info = engine::Registry::Get().Find(std::type_index(typeid(T)));
                engine::GameObject& go = scene->CreateGameObject(info ? info->name : "Singleton");
                cached = go.AddComponent<T>();
            }
            m_instance = engine::Ref<T>(cached);
        }
        return cached;
    }

protected:
    static inline engine::Ref<T> m_instance;
};

}  // namespace game
