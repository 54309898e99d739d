#include "game/money/UnitConversion.h"

#include <cmath>
#include <memory>
#include "engine/core/Log.h"
#include "game/databank/StringFast.h"

namespace game {

namespace {

struct Rung {
    const char* unit;
    float threshold;  // also the divisor
};

// "K" to "HH". The float literals are the floats nearest to each power of ten.
constexpr Rung kLadder[] = {
    {"K", 1e3f},   {"M", 1e6f},   {"B", 1e9f},   {"T", 1e12f},  {"AA", 1e15f}, {"BB", 1e18f},
    {"CC", 1e21f}, {"DD", 1e24f}, {"EE", 1e27f}, {"FF", 1e30f}, {"GG", 1e33f}, {"HH", 1e36f},
};

// Every operation clears the one builder and builds its text in it, so no text allocates more
// than its result. This is all the state the texts keep between calls.
struct SharedState {
    StringFast builder{32};
    std::string unit;
};

std::unique_ptr<SharedState>& State() {
    static std::unique_ptr<SharedState> state;
    return state;
}

SharedState& Shared() {
    auto& s = State();
    if (!s) s = std::make_unique<SharedState>();
    return *s;
}

std::string NumberWithSuffix(float value, const char* suffix) {
    StringFast& b = Shared().builder;
    b.Clear().Append(UnitConversion::RoundOneDecimal(value)).Append(suffix);
    return b.ToString();
}

}  // namespace

float UnitConversion::RoundOneDecimal(float value) {
    // std::nearbyint in the default rounding mode sends halves to the even neighbour.
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * 10.0) / 10.0);
}

std::string UnitConversion::CashUnit(float playerCash, bool displayDollardSymbol) {
    SharedState& s = Shared();
    s.unit.clear();
    float divisor = 1.f;
    for (const Rung& r : kLadder) {
        if (!(playerCash >= r.threshold)) break;
        s.unit = r.unit;
        divisor = r.threshold;
    }
    const float shown = RoundOneDecimal(playerCash / divisor);
    s.builder.Clear();
    if (displayDollardSymbol) s.builder.Append('$');
    s.builder.Append(shown).Append(std::string_view(s.unit));
    return s.builder.ToString();
}

std::string UnitConversion::CashUnitWithoutDollars(float playerCash) {
    return CashUnit(playerCash, false);
}

std::string UnitConversion::ToSeconds(float value) {
    return NumberWithSuffix(value, "s");
}

std::string UnitConversion::ToSecondsWithRatio(float value) {
    return NumberWithSuffix(value, "/s");
}

std::string UnitConversion::RoundAndString(float value) {
    return NumberWithSuffix(value, "");
}

float UnitConversion::ReturnNumberFromUnit(std::string_view unit, float number) {
    if (unit.empty()) return number;
    for (const Rung& r : kLadder)
        if (unit == r.unit) return number * r.threshold;
    engine::Log::Error("Unit string syntaxe don't correspond");
    return number;
}

float UnitConversion::ReturnNumberFromUnit(const char* unit, float number) {
    if (!unit) {
        engine::Log::Error("Unit string syntaxe don't correspond");
        return number;
    }
    return ReturnNumberFromUnit(std::string_view(unit), number);
}

const std::string& UnitConversion::LastUnit() {
    return Shared().unit;
}

void UnitConversion::ResetState() {
    State().reset();
}

}  // namespace game
