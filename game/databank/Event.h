#pragma once
// Event assets: a broadcast by name to whoever registered for it. `Event` carries nothing;
// `EventTyped<T>` carries one T (its authored `m_eventValue` unless the caller gives one).
#include <string>
#include "game/databank/BankValue.h"
#include "game/databank/EventProvider.h"
#include "game/databank/ReferenceBase.h"

namespace game {

class BaseEvent : public ReferenceBase {
public:
    ~BaseEvent() override = default;
    std::string Description;  // the designer's note
    virtual void Invoke() = 0;

protected:
    BaseEvent() = default;
};

class Event : public BaseEvent {
public:
    void Invoke() override { EventProvider::Invoke(name()); }
    void AddOnInvoked(const Callback<>& callback) { EventProvider::RegisterEvent(name(), callback); }
    void RemoveOnInvoked(const Callback<>& callback) { EventProvider::UnregisterEvent(name(), callback); }
};

template <class T>
class EventTyped : public BaseEvent {
public:
    using ValueType = T;
    T m_eventValue = BankDefault<T>();  // the argument of the parameterless Invoke

    void Invoke() override { EventProviderTyped<T>::Invoke(name(), m_eventValue); }
    // Raises with `value`; m_eventValue is left as it is.
    void InvokeWith(const T& value) { EventProviderTyped<T>::Invoke(name(), value); }
    void AddOnInvoked(const Callback<const T&>& callback) {
        EventProviderTyped<T>::RegisterEvent(name(), callback);
    }
    void RemoveOnInvoked(const Callback<const T&>& callback) {
        EventProviderTyped<T>::UnregisterEvent(name(), callback);
    }
};

using BoolEvent = EventTyped<bool>;
using FloatEvent = EventTyped<float>;
using IntEvent = EventTyped<int>;
using QuaternionEvent = EventTyped<engine::Quat>;
using StringEvent = EventTyped<std::string>;
using Vector2Event = EventTyped<engine::Vec2>;
using Vector3Event = EventTyped<engine::Vec3>;

}  // namespace game
