/*
 * Keeps boxed values in a map and passes each changed one to the callbacks registered for its key
 * and type.
 */
#include "game/databank/SimpleReferenceDataProvider.h"

#include "engine/core/Registry.h"

namespace game {

std::set<std::string> SimpleReferenceDataProvider::Keys() const {
    std::set<std::string> keys;
    for (const auto& [key, value] : values) keys.insert(key);
    return keys;
}

// The pointer leads into the map: adding other keys leaves it valid, clearing the values does not.
const BankValue* SimpleReferenceDataProvider::GetValue(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

void SimpleReferenceDataProvider::SetBoxedValue(const std::string& key, const BankValue& value) {
    auto it = values.find(key);
    // Variants holding different types compare unequal, so a change of type also notifies.
    if (it != values.end() && it->second == value) return;
    ForgetReports(key);
    // Notify with a copy: a listener may write the value again while we call it.
    const BankValue stored = (values[key] = value);
    std::visit([&key](const auto& v) { EventProviderTyped<std::decay_t<decltype(v)>>::Invoke(key, v); },
               stored);
}

LL_REGISTER_TYPE(SimpleReferenceDataProvider, "SimpleReferenceDataProvider") {
    t.Base<RuntimeReferenceProviderBase>();
}

}  // namespace game
