#pragma once
// Components that turn event assets into scene events. A listener registers on creation when
// its event is set (a listener without one stays inert) and unregisters when destroyed. It does
// not raise anything at registration.
#include <string>
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "game/databank/Event.h"

namespace game {

class EventListener : public engine::Component {
public:
    Event* m_event = nullptr;
    engine::SceneEvent OnInvoked;

    void Awake() override;
    void OnDestroy() override;

private:
    void Raise() { OnInvoked.Invoke(); }
    Callback<> RaiseCallback() { return Callback<>::Bind<&EventListener::Raise>(*this); }
    std::string registeredName_;  // by name: the asset may be gone before this component is
    bool registered_ = false;
};

// Bool, Float, Int, Quaternion and String event listeners: OnInvoked passes the event's value.
template <class T>
class EventListenerTyped : public engine::Component {
public:
    EventTyped<T>* m_event = nullptr;
    engine::SceneEvent OnInvoked;  // one T

    void Awake() override {
        if (!m_event) return;
        registeredName_ = m_event->name();
        registered_ = true;
        EventProviderTyped<T>::RegisterEvent(registeredName_, RaiseCallback());
    }
    void OnDestroy() override {
        if (registered_) EventProviderTyped<T>::UnregisterEvent(registeredName_, RaiseCallback());
        registered_ = false;
    }

private:
    void Raise(const T& v) { OnInvoked.Invoke(engine::Value(std::in_place_type<T>, v)); }
    Callback<const T&> RaiseCallback() {
        return Callback<const T&>::template Bind<&EventListenerTyped::Raise>(*this);
    }
    std::string registeredName_;
    bool registered_ = false;
};

using BoolEventListener = EventListenerTyped<bool>;
using FloatEventListener = EventListenerTyped<float>;
using IntEventListener = EventListenerTyped<int>;
using QuaternionEventListener = EventListenerTyped<engine::Quat>;
using StringEventListener = EventListenerTyped<std::string>;

// The whole vector first, then one float per component in x, y order.
class Vector2EventListener : public engine::Component {
public:
    Vector2Event* m_event = nullptr;
    engine::SceneEvent OnInvoked;       // the 2-vector
    engine::SceneEvent OnInvokedWithX;  // float
    engine::SceneEvent OnInvokedWithY;  // float

    void Awake() override;
    void OnDestroy() override;

private:
    void Raise(const engine::Vec2& v) { OnInvoked.Invoke(engine::Value(v)); }
    void RaiseX(const engine::Vec2& v) { OnInvokedWithX.Invoke(engine::Value(v.x)); }
    void RaiseY(const engine::Vec2& v) { OnInvokedWithY.Invoke(engine::Value(v.y)); }
    void Each(void (*fn)(const std::string&, const Callback<const engine::Vec2&>&));
    std::string registeredName_;
    bool registered_ = false;
};

// The whole vector first, then one float per component in x, y, z order.
class Vector3EventListener : public engine::Component {
public:
    Vector3Event* m_event = nullptr;
    engine::SceneEvent OnInvoked;       // the 3-vector
    engine::SceneEvent OnInvokedWithX;  // float
    engine::SceneEvent OnInvokedWithY;  // float
    engine::SceneEvent OnInvokedWithZ;  // float

    void Awake() override;
    void OnDestroy() override;

private:
    void Raise(const engine::Vec3& v) { OnInvoked.Invoke(engine::Value(v)); }
    void RaiseX(const engine::Vec3& v) { OnInvokedWithX.Invoke(engine::Value(v.x)); }
    void RaiseY(const engine::Vec3& v) { OnInvokedWithY.Invoke(engine::Value(v.y)); }
    void RaiseZ(const engine::Vec3& v) { OnInvokedWithZ.Invoke(engine::Value(v.z)); }
    void Each(void (*fn)(const std::string&, const Callback<const engine::Vec3&>&));
    std::string registeredName_;
    bool registered_ = false;
};

}  // namespace game
