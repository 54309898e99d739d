#include "game/money/BankData.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "engine/assets/Assets.h"
#include "engine/core/Registry.h"
#include "engine/platform/Prefs.h"

namespace game {

int BankData::SaturatingAdd(int a, long long b) {
    const long long sum = static_cast<long long>(a) + b;  // |b| <= 2^31: no overflow in 64 bits
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

void BankData::AddMoney(int count) {
    SetValue(SaturatingAdd(Value(), count));
}

void BankData::SpendMoney(int count) {
    SetValue(SaturatingAdd(Value(), -static_cast<long long>(count)));
}

void BankData::ResetMoney() {
    SetValue(0);
    // Also when the value was 0 already: the store may still hold an old total.
    if (!prefsKey.empty()) engine::Prefs::SetInt(prefsKey, 0);
}

void BankData::ResetAll() {
    for (BankData* bank : engine::Assets::Get().All<BankData>()) bank->ResetMoney();
}

std::optional<int> BankData::SalvageFromText(const std::string& text, const std::string& key) {
    const std::string quoted = "\"" + key + "\"";
    for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
        size_t i = at + quoted.size();
        auto skipSpace = [&] {
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        };
        skipSpace();
        if (i >= text.size() || text[i] != ':') continue;
        ++i;
        skipSpace();
        const size_t start = i;
        if (i < text.size() && text[i] == '-') ++i;
        const size_t digits = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        if (i == digits || i - digits > 10) continue;
        // A number cut off by the end of the file may have lost digits: only a separator
        // proves it whole.
        if (i >= text.size() ||
            !(std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ',' || text[i] == '}'))
            continue;
        const long long v = std::strtoll(text.c_str() + start, nullptr, 10);
        if (v < INT_MIN || v > INT_MAX) continue;
        return static_cast<int>(v);
    }
    return std::nullopt;
}

std::optional<int> BankData::SavedTotal() const {
    if (engine::Prefs::HasKey(prefsKey)) return engine::Prefs::GetInt(prefsKey);
    const std::string& aside = engine::Prefs::SetAsidePath();
    if (aside.empty()) return std::nullopt;  // a first run: nothing was ever saved
    // The settings file was damaged and set aside, every setting back to its default. Money is
    // earned, not chosen: try to read the total back rather than start again at zero unseen.
    std::ifstream in(aside);
    std::stringstream ss;
    ss << in.rdbuf();
    if (const std::optional<int> total = SalvageFromText(ss.str(), prefsKey)) {
        engine::Log::Warning("recovered the money total " + std::to_string(*total) + " (settings key \"" +
                             prefsKey + "\") from the corrupt settings file " + aside);
        engine::Prefs::SetInt(prefsKey, *total);
        return total;
    }
    engine::Log::Error("the money total (settings key \"" + prefsKey +
                       "\") could not be read back from the corrupt settings file " + aside +
                       "; it starts at " + std::to_string(m_editorValue));
    return std::nullopt;
}

void BankData::OnEnable() {
    if (runtimeReferenceProvider && !prefsKey.empty() && !runtimeReferenceProvider->Keys().count(name()))
        if (const std::optional<int> saved = SavedTotal())
            runtimeReferenceProvider->SetValue<int>(name(), *saved);
    IntData::OnEnable();
    if (!prefsKey.empty()) AddOnValueChange(Callback<const int&>::Bind<&BankData::Keep>(*this));
}

void BankData::Keep(const int& value) {
    engine::Prefs::SetInt(prefsKey, value);
}

LL_REGISTER_TYPE(BankData, "BankData") {
    t.Base<IntData>();
    t.Field("prefsKey", &BankData::prefsKey,
            "settings key the total is kept under between runs; empty: it lasts only for the run");
    t.Op("AddMoney", &BankData::AddMoney);
    t.Op("SpendMoney", &BankData::SpendMoney);
    t.Op("ResetMoney", &BankData::ResetMoney);
}

}  // namespace game
