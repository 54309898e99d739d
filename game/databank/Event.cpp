/*
 * Makes the event assets known to the type registry: the shared base with its note and Invoke, the
 * plain event, and seven typed events that add a value through one template helper.
 */
#include "game/databank/Event.h"

#include "engine/core/Registry.h"

namespace game {

namespace {
template <class T>
void RegisterTypedEvent(engine::TypeBuilder<EventTyped<T>>& t) {
    t.template Base<BaseEvent>();
    t.Field("m_eventValue", &EventTyped<T>::m_eventValue, "the argument of a plain Invoke");
    t.Op("InvokeWith", &EventTyped<T>::InvokeWith);
}
}  // namespace

LL_REGISTER_TYPE(BaseEvent, "BaseEvent") {
    t.Base<ReferenceBase>();
    t.Field("Description", &BaseEvent::Description, "the designer's note");
    // Registered once on the base; the call is virtual, so each event type raises in its own way,
    // a typed one with its m_eventValue.
    t.Op("Invoke", &BaseEvent::Invoke);
}

LL_REGISTER_TYPE(Event, "Event") {
    t.Base<BaseEvent>();
}

LL_REGISTER_TYPE(BoolEvent, "BoolEvent") {
    RegisterTypedEvent(t);
}
LL_REGISTER_TYPE(FloatEvent, "FloatEvent") {
    RegisterTypedEvent(t);
}
LL_REGISTER_TYPE(IntEvent, "IntEvent") {
    RegisterTypedEvent(t);
}
LL_REGISTER_TYPE(QuaternionEvent, "QuaternionEvent") {
    RegisterTypedEvent(t);
}
LL_REGISTER_TYPE(StringEvent, "StringEvent") {
    RegisterTypedEvent(t);
}
LL_REGISTER_TYPE(Vector2Event, "Vector2Event") {
    RegisterTypedEvent(t);
}
LL_REGISTER_TYPE(Vector3Event, "Vector3Event") {
    RegisterTypedEvent(t);
}

}  // namespace game
