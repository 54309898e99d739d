#pragma once
// The in-memory store of the data bank. Values live for the whole run and are never saved.
#include <map>
#include "engine/core/Object.h"
#include "game/databank/RuntimeReferenceProviderBase.h"

namespace game {

class SimpleReferenceDataProvider : public RuntimeReferenceProviderBase {
public:
    // The provider that was enabled last.
    static SimpleReferenceDataProvider* Provider() { return _instance.get(); }

    void OnEnable() override { _instance = engine::Ref<SimpleReferenceDataProvider>(this); }

    std::set<std::string> Keys() const override;
    const BankValue* GetValue(const std::string& key) const override;
    using RuntimeReferenceProviderBase::GetValue;
    // A write of an unchanged value notifies nobody; the first write of a key always notifies.
    void SetBoxedValue(const std::string& key, const BankValue& value) override;

    // Forgets every value (tests).
    void ClearValues() { values.clear(); }

    std::map<std::string, BankValue> values;

private:
    static inline engine::Ref<SimpleReferenceDataProvider> _instance;
};

}  // namespace game
