#pragma once
// A store of current values by key (a value asset's key is its name). Reads of a missing key or
// of a key stored with another type log an error naming the key and give the type's default:
// the frame goes on.
#include <set>
#include <string>
#include "engine/core/DataAsset.h"
#include "game/databank/BankValue.h"
#include "game/databank/EventProvider.h"

namespace game {

class RuntimeReferenceProviderBase : public engine::DataAsset {
public:
    ~RuntimeReferenceProviderBase() override = default;

    // A copy of the keys held now.
    virtual std::set<std::string> Keys() const = 0;
    // The boxed value stored under `key`; null when the store does not hold it.
    virtual const BankValue* GetValue(const std::string& key) const = 0;
    // Stores `value` under `key` and notifies when it changes the stored value.
    virtual void SetBoxedValue(const std::string& key, const BankValue& value) = 0;

    template <class T>
    T GetValue(const std::string& key) const {
        const BankValue* boxed = GetValue(key);
        if (!boxed) {
            ReportOnce(key, "no value named \"" + key + "\" in " + Describe() +
                                " (its value asset was never enabled with this provider)");
            return BankDefault<T>();
        }
        if (const T* v = std::get_if<T>(boxed)) return *v;
        ReportOnce(key, "the value \"" + key + "\" in " + Describe() + " is stored as " +
                            BankTypeName(*boxed) + " but read as " + BankTypeName<T>());
        return BankDefault<T>();
    }

    // True with the stored value when `key` holds a T; false with T's default otherwise.
    template <class T>
    bool TryGetValue(const std::string& key, T& out) const {
        const BankValue* boxed = GetValue(key);
        if (const T* v = boxed ? std::get_if<T>(boxed) : nullptr) {
            out = *v;
            return true;
        }
        out = BankDefault<T>();
        return false;
    }

    template <class T>
    void SetValue(const std::string& key, const T& value) {
        SetBoxedValue(key, BankValue(std::in_place_type<T>, value));
    }

    template <class T>
    void RegisterOnValueChange(const std::string& key, const Callback<const T&>& callback) {
        EventProviderTyped<T>::RegisterEvent(key, callback);
    }
    template <class T>
    void UnregisterOnValueChange(const std::string& key, const Callback<const T&>& callback) {
        EventProviderTyped<T>::UnregisterEvent(key, callback);
    }

protected:
    RuntimeReferenceProviderBase() = default;
    std::string Describe() const { return "provider \"" + name() + "\""; }
    // One error per key until the key is written again: a display reading a broken value
    // every frame must not flood the log.
    void ReportOnce(const std::string& key, const std::string& message) const;
    void ForgetReports(const std::string& key) { reported_.erase(key); }

private:
    mutable std::set<std::string> reported_;
};

}  // namespace game
