#pragma once
// Components that turn changes of value assets into scene events. A listener registers on
// creation when its value asset is set (a listener without one stays inert) and unregisters
// when destroyed. It does not raise anything with the current value at registration.
#include <string>
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "game/databank/DataBank.h"

namespace game {

// Float, Int, Quaternion and String value listeners: OnChanged passes the new value.
template <class T>
class DataListenerTyped : public engine::Component {
public:
    DataBankTyped<T>* m_data = nullptr;
    engine::SceneEvent OnChanged;  // one T

    void Awake() override {
        if (!m_data) return;
        registeredName_ = m_data->name();
        registered_ = true;
        EventProviderTyped<T>::RegisterEvent(registeredName_, RaiseCallback());
    }
    void OnDestroy() override {
        if (registered_) EventProviderTyped<T>::UnregisterEvent(registeredName_, RaiseCallback());
        registered_ = false;
    }

private:
    void Raise(const T& v) { OnChanged.Invoke(engine::Value(std::in_place_type<T>, v)); }
    Callback<const T&> RaiseCallback() {
        return Callback<const T&>::template Bind<&DataListenerTyped::Raise>(*this);
    }
    std::string registeredName_;  // by name: the asset may be gone before this component is
    bool registered_ = false;
};

using FloatDataListener = DataListenerTyped<float>;
using IntDataListener = DataListenerTyped<int>;
using QuaternionDataListener = DataListenerTyped<engine::Quat>;
using StringDataListener = DataListenerTyped<std::string>;

// OnChanged first, then OnTrue or OnFalse.
class BoolDataListener : public engine::Component {
public:
    BoolData* m_data = nullptr;
    engine::SceneEvent OnChanged;  // the boolean
    engine::SceneEvent OnTrue;
    engine::SceneEvent OnFalse;

    void Awake() override;
    void OnDestroy() override;

private:
    void RaiseChanged(const bool& v) { OnChanged.Invoke(engine::Value(v)); }
    void RaiseTrueOrFalse(const bool& v) { v ? OnTrue.Invoke() : OnFalse.Invoke(); }
    void Each(void (*fn)(const std::string&, const Callback<const bool&>&));
    std::string registeredName_;
    bool registered_ = false;
};

// The whole vector first, then one float per component in x, y order.
class Vector2DataListener : public engine::Component {
public:
    Vector2Data* m_data = nullptr;
    engine::SceneEvent OnChanged;   // the 2-vector
    engine::SceneEvent OnXChanged;  // float
    engine::SceneEvent OnYChanged;  // float

    void Awake() override;
    void OnDestroy() override;

private:
    void Raise(const engine::Vec2& v) { OnChanged.Invoke(engine::Value(v)); }
    void RaiseX(const engine::Vec2& v) { OnXChanged.Invoke(engine::Value(v.x)); }
    void RaiseY(const engine::Vec2& v) { OnYChanged.Invoke(engine::Value(v.y)); }
    void Each(void (*fn)(const std::string&, const Callback<const engine::Vec2&>&));
    std::string registeredName_;
    bool registered_ = false;
};

// The whole vector first, then one float per component in x, y, z order.
class Vector3DataListener : public engine::Component {
public:
    Vector3Data* m_data = nullptr;
    engine::SceneEvent OnChanged;   // the 3-vector
    engine::SceneEvent OnXChanged;  // float
    engine::SceneEvent OnYChanged;  // float
    engine::SceneEvent OnZChanged;  // float

    void Awake() override;
    void OnDestroy() override;

private:
    void Raise(const engine::Vec3& v) { OnChanged.Invoke(engine::Value(v)); }
    void RaiseX(const engine::Vec3& v) { OnXChanged.Invoke(engine::Value(v.x)); }
    void RaiseY(const engine::Vec3& v) { OnYChanged.Invoke(engine::Value(v.y)); }
    void RaiseZ(const engine::Vec3& v) { OnZChanged.Invoke(engine::Value(v.z)); }
    void Each(void (*fn)(const std::string&, const Callback<const engine::Vec3&>&));
    std::string registeredName_;
    bool registered_ = false;
};

}  // namespace game
