/*
 * Connects changes of stored values to scene events for the bool and vector listeners, and
 * registers every data listener type. Awake notes the asset's name and hands the provider's
 * register function to Each, which applies it to one callback per Raise method; OnDestroy hands
 * over the unregister function for the same name. Sharing Each keeps the two sides matched.
 * Listeners with a single event do this in the header's template and need only their registration
 * here.
 */
#include "game/databank/DataListeners.h"

#include "engine/core/Registry.h"

namespace game {

// ---- BoolDataListener ----
void BoolDataListener::Each(void (*fn)(const std::string&, const Callback<const bool&>&)) {
    using Cb = Callback<const bool&>;
    // Keep this order: it is the one the class states for raising. The callbacks need not be
    // stored, since a fresh Bind of the same method and object equals the earlier one.
    fn(registeredName_, Cb::Bind<&BoolDataListener::RaiseChanged>(*this));
    fn(registeredName_, Cb::Bind<&BoolDataListener::RaiseTrueOrFalse>(*this));
}

void BoolDataListener::Awake() {
    if (!m_data) return;
    // Unregistering must use the name registered under, even if m_data is changed or cleared
    // later, so the name is copied.
    registeredName_ = m_data->name();
    registered_ = true;
    Each(&EventProviderTyped<bool>::RegisterEvent);
}

void BoolDataListener::OnDestroy() {
    // Skipped when Awake found no asset; clearing the flag afterwards makes a second call do
    // nothing.
    if (registered_) Each(&EventProviderTyped<bool>::UnregisterEvent);
    registered_ = false;
}

// ---- Vector2DataListener ----
void Vector2DataListener::Each(void (*fn)(const std::string&, const Callback<const engine::Vec2&>&)) {
    using Cb = Callback<const engine::Vec2&>;
    fn(registeredName_, Cb::Bind<&Vector2DataListener::Raise>(*this));
    // The component events have no change check of their own: going from (1, 2) to (1, 5) raises
    // OnXChanged with 1 as well as OnYChanged with 5.
    fn(registeredName_, Cb::Bind<&Vector2DataListener::RaiseX>(*this));
    fn(registeredName_, Cb::Bind<&Vector2DataListener::RaiseY>(*this));
}

void Vector2DataListener::Awake() {
    if (!m_data) return;
    registeredName_ = m_data->name();
    registered_ = true;
    Each(&EventProviderTyped<engine::Vec2>::RegisterEvent);
}

void Vector2DataListener::OnDestroy() {
    if (registered_) Each(&EventProviderTyped<engine::Vec2>::UnregisterEvent);
    registered_ = false;
}

// ---- Vector3DataListener ----
void Vector3DataListener::Each(void (*fn)(const std::string&, const Callback<const engine::Vec3&>&)) {
    using Cb = Callback<const engine::Vec3&>;
    // The bound method is part of a callback's identity, so these are four separate registrations
    // under one name. A Raise method left out here would never be called.
    fn(registeredName_, Cb::Bind<&Vector3DataListener::Raise>(*this));
    fn(registeredName_, Cb::Bind<&Vector3DataListener::RaiseX>(*this));
    fn(registeredName_, Cb::Bind<&Vector3DataListener::RaiseY>(*this));
    fn(registeredName_, Cb::Bind<&Vector3DataListener::RaiseZ>(*this));
}

void Vector3DataListener::Awake() {
    if (!m_data) return;
    registeredName_ = m_data->name();
    registered_ = true;
    Each(&EventProviderTyped<engine::Vec3>::RegisterEvent);
}

void Vector3DataListener::OnDestroy() {
    if (registered_) Each(&EventProviderTyped<engine::Vec3>::UnregisterEvent);
    registered_ = false;
}

// ---- Registration ----
namespace {
// Serves the four aliases of DataListenerTyped; the bool and vector listeners are classes of their
// own and list their fields below.
template <class T>
void RegisterTypedListener(engine::TypeBuilder<DataListenerTyped<T>>& t) {
    t.template Base<engine::Component>();
    t.Field("m_data", &DataListenerTyped<T>::m_data, "the value listened to; none leaves the listener inert");
    t.Field("OnChanged", &DataListenerTyped<T>::OnChanged, "raised with the new value when it changes");
}
}  // namespace

LL_REGISTER_TYPE(FloatDataListener, "FloatDataListener") {
    RegisterTypedListener(t);
}
LL_REGISTER_TYPE(IntDataListener, "IntDataListener") {
    RegisterTypedListener(t);
}
LL_REGISTER_TYPE(QuaternionDataListener, "QuaternionDataListener") {
    RegisterTypedListener(t);
}
LL_REGISTER_TYPE(StringDataListener, "StringDataListener") {
    RegisterTypedListener(t);
}

LL_REGISTER_TYPE(BoolDataListener, "BoolDataListener") {
    t.Base<engine::Component>();
    t.Field("m_data", &BoolDataListener::m_data, "the value listened to; none leaves the listener inert");
    t.Field("OnChanged", &BoolDataListener::OnChanged, "raised with the new value when it changes");
    // Raised without an argument, as is OnFalse; the boolean itself goes out through OnChanged.
    t.Field("OnTrue", &BoolDataListener::OnTrue, "raised when it changes to true");
    t.Field("OnFalse", &BoolDataListener::OnFalse, "raised when it changes to false");
}

LL_REGISTER_TYPE(Vector2DataListener, "Vector2DataListener") {
    t.Base<engine::Component>();
    t.Field("m_data", &Vector2DataListener::m_data, "the value listened to; none leaves the listener inert");
    t.Field("OnChanged", &Vector2DataListener::OnChanged, "raised with the new 2-vector");
    t.Field("OnXChanged", &Vector2DataListener::OnXChanged, "raised with its x");
    t.Field("OnYChanged", &Vector2DataListener::OnYChanged, "raised with its y");
}

LL_REGISTER_TYPE(Vector3DataListener, "Vector3DataListener") {
    t.Base<engine::Component>();
    t.Field("m_data", &Vector3DataListener::m_data, "the value listened to; none leaves the listener inert");
    t.Field("OnChanged", &Vector3DataListener::OnChanged, "raised with the new 3-vector");
    t.Field("OnXChanged", &Vector3DataListener::OnXChanged, "raised with its x");
    t.Field("OnYChanged", &Vector3DataListener::OnYChanged, "raised with its y");
    t.Field("OnZChanged", &Vector3DataListener::OnZChanged, "raised with its z");
}

}  // namespace game
