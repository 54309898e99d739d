/*
 * Names the type held by a boxed value and logs each key's first read error.
 */
#include "game/databank/RuntimeReferenceProviderBase.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace game {

const char* BankTypeName(const BankValue& v) {
    return std::visit([](const auto& x) { return BankTypeName<std::decay_t<decltype(x)>>(); }, v);
}

void RuntimeReferenceProviderBase::ReportOnce(const std::string& key, const std::string& message) const {
    // Insertion fails for a key already reported, until ForgetReports removes it.
    if (!reported_.insert(key).second) return;
    engine::Log::Error(message);
}

LL_REGISTER_TYPE(RuntimeReferenceProviderBase, "RuntimeReferenceProviderBase") {}

}  // namespace game
