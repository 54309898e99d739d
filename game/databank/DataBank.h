#pragma once
// Value assets: one typed value shared by name. The current value is not kept in the asset but
// in its provider's store under the asset's name, so two assets of the same name share one value
// and one set of listeners. `m_editorValue` seeds the store the first time the asset is enabled;
// a later enable keeps the current value (a value survives scene changes for the whole run).
#include <string>
#include "engine/core/Log.h"
#include "game/databank/EventProvider.h"
#include "game/databank/ReferenceBase.h"
#include "game/databank/RuntimeReferenceProviderBase.h"

namespace game {

// Abstract: only its typed forms hold a value.
class DataBank : public ReferenceBase {
public:
    ~DataBank() override = 0;
    // Authoring options of the editor; nothing reads them at run time.
    bool SaveRuntimeEditorChanges = false;
    bool AllowChangesInDrawer = true;

protected:
    DataBank() = default;
};

inline DataBank::~DataBank() = default;

template <class T>
class DataBankTyped : public DataBank {
public:
    using ValueType = T;

    RuntimeReferenceProviderBase* runtimeReferenceProvider = nullptr;  // the store of the value
    T m_editorValue = BankDefault<T>();                                // the initial value

    // The current value; T's default (with one logged error) when the asset has no provider
    // or the store does not hold it.
    T Value() const {
        if (!CheckProvider("read")) return BankDefault<T>();
        return runtimeReferenceProvider->template GetValue<T>(name());
    }
    // Listeners hear of the write only when it changes the value.
    void SetValue(const T& v) {
        if (!CheckProvider("written")) return;
        runtimeReferenceProvider->SetValue<T>(name(), v);
    }

    void AddOnValueChange(const Callback<const T&>& callback) {
        EventProviderTyped<T>::RegisterEvent(name(), callback);
    }
    void RemoveOnValueChange(const Callback<const T&>& callback) {
        EventProviderTyped<T>::UnregisterEvent(name(), callback);
    }

    void OnEnable() override {
        if (!runtimeReferenceProvider) return;
        if (!runtimeReferenceProvider->Keys().count(name()))
            runtimeReferenceProvider->SetValue<T>(name(), m_editorValue);
    }

private:
    bool CheckProvider(const char* what) const {
        if (runtimeReferenceProvider) return true;
        if (!reportedNoProvider_) {
            reportedNoProvider_ = true;
            engine::Log::Error(std::string("the value asset \"") + name() +
                               "\" has no runtimeReferenceProvider and cannot be " + what);
        }
        return false;
    }
    mutable bool reportedNoProvider_ = false;
};

using BoolData = DataBankTyped<bool>;
using FloatData = DataBankTyped<float>;
using IntData = DataBankTyped<int>;
using QuaternionData = DataBankTyped<engine::Quat>;
using StringData = DataBankTyped<std::string>;
using Vector2Data = DataBankTyped<engine::Vec2>;
using Vector3Data = DataBankTyped<engine::Vec3>;

}  // namespace game
