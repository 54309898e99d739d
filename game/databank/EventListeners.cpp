/*
 * Forwards broadcasts of event assets to scene events. A listener registers its callbacks under
 * the asset's name in Awake and withdraws them under that same name in OnDestroy, with registered_
 * recording whether there is anything to withdraw. The vector listeners route both steps through
 * Each, so one list of callbacks serves registering and unregistering. The listeners for the other
 * value types come from a template and are only registered with the type registry here.
 */
#include "game/databank/EventListeners.h"

#include "engine/core/Registry.h"

namespace game {

void EventListener::Awake() {
    if (!m_event) return;
    // Copied so that OnDestroy can unregister without touching m_event, which may have been
    // changed or cleared by then.
    registeredName_ = m_event->name();
    registered_ = true;
    EventProvider::RegisterEvent(registeredName_, RaiseCallback());
}

void EventListener::OnDestroy() {
    // Nothing was registered if Awake returned early; clearing the flag then keeps a repeated call
    // from unregistering twice.
    if (registered_) EventProvider::UnregisterEvent(registeredName_, RaiseCallback());
    registered_ = false;
}

// fn is the provider's register or unregister function, so a callback added to this list is
// covered on both sides.
void Vector2EventListener::Each(void (*fn)(const std::string&, const Callback<const engine::Vec2&>&)) {
    using Cb = Callback<const engine::Vec2&>;
    fn(registeredName_, Cb::Bind<&Vector2EventListener::Raise>(*this));
    fn(registeredName_, Cb::Bind<&Vector2EventListener::RaiseX>(*this));
    fn(registeredName_, Cb::Bind<&Vector2EventListener::RaiseY>(*this));
}

void Vector2EventListener::Awake() {
    if (!m_event) return;
    // The name must be set before Each runs, because Each reads registeredName_ and not the asset.
    registeredName_ = m_event->name();
    registered_ = true;
    Each(&EventProviderTyped<engine::Vec2>::RegisterEvent);
}

void Vector2EventListener::OnDestroy() {
    // Each builds the callbacks anew; one bound to the same method and object counts as the same
    // callback, so none has to be kept from Awake.
    if (registered_) Each(&EventProviderTyped<engine::Vec2>::UnregisterEvent);
    registered_ = false;
}

void Vector3EventListener::Each(void (*fn)(const std::string&, const Callback<const engine::Vec3&>&)) {
    using Cb = Callback<const engine::Vec3&>;
    // One registration for the whole vector and one per component, all under the same name; a
    // Raise method without a line here is not reached by the broadcast.
    fn(registeredName_, Cb::Bind<&Vector3EventListener::Raise>(*this));
    fn(registeredName_, Cb::Bind<&Vector3EventListener::RaiseX>(*this));
    fn(registeredName_, Cb::Bind<&Vector3EventListener::RaiseY>(*this));
    fn(registeredName_, Cb::Bind<&Vector3EventListener::RaiseZ>(*this));
}

void Vector3EventListener::Awake() {
    if (!m_event) return;
    registeredName_ = m_event->name();
    registered_ = true;
    Each(&EventProviderTyped<engine::Vec3>::RegisterEvent);
}

void Vector3EventListener::OnDestroy() {
    if (registered_) Each(&EventProviderTyped<engine::Vec3>::UnregisterEvent);
    registered_ = false;
}

namespace {
template <class T>
void RegisterTypedListener(engine::TypeBuilder<EventListenerTyped<T>>& t) {
    t.template Base<engine::Component>();
    t.Field("m_event", &EventListenerTyped<T>::m_event,
            "the event listened to; none leaves the listener inert");
    t.Field("OnInvoked", &EventListenerTyped<T>::OnInvoked, "raised with the event's value");
}
}  // namespace

LL_REGISTER_TYPE(EventListener, "EventListener") {
    t.Base<engine::Component>();
    t.Field("m_event", &EventListener::m_event, "the event listened to; none leaves the listener inert");
    t.Field("OnInvoked", &EventListener::OnInvoked, "raised when the event is");
}

LL_REGISTER_TYPE(BoolEventListener, "BoolEventListener") {
    RegisterTypedListener(t);
}
LL_REGISTER_TYPE(FloatEventListener, "FloatEventListener") {
    RegisterTypedListener(t);
}
LL_REGISTER_TYPE(IntEventListener, "IntEventListener") {
    RegisterTypedListener(t);
}
LL_REGISTER_TYPE(QuaternionEventListener, "QuaternionEventListener") {
    RegisterTypedListener(t);
}
LL_REGISTER_TYPE(StringEventListener, "StringEventListener") {
    RegisterTypedListener(t);
}

// Listed by hand, as is the 3-vector listener, because RegisterTypedListener knows nothing of the
// per-component events.
LL_REGISTER_TYPE(Vector2EventListener, "Vector2EventListener") {
    t.Base<engine::Component>();
    t.Field("m_event", &Vector2EventListener::m_event,
            "the event listened to; none leaves the listener inert");
    t.Field("OnInvoked", &Vector2EventListener::OnInvoked, "raised with the 2-vector");
    t.Field("OnInvokedWithX", &Vector2EventListener::OnInvokedWithX, "raised with its x");
    t.Field("OnInvokedWithY", &Vector2EventListener::OnInvokedWithY, "raised with its y");
}

LL_REGISTER_TYPE(Vector3EventListener, "Vector3EventListener") {
    t.Base<engine::Component>();
    t.Field("m_event", &Vector3EventListener::m_event,
            "the event listened to; none leaves the listener inert");
    t.Field("OnInvoked", &Vector3EventListener::OnInvoked, "raised with the 3-vector");
    t.Field("OnInvokedWithX", &Vector3EventListener::OnInvokedWithX, "raised with its x");
    t.Field("OnInvokedWithY", &Vector3EventListener::OnInvokedWithY, "raised with its y");
    t.Field("OnInvokedWithZ", &Vector3EventListener::OnInvokedWithZ, "raised with its z");
}

}  // namespace game
