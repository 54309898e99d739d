#pragma once
// Short display texts for numbers: money with a unit suffix from a fixed ladder ("1.5K",
// "2.5B", "3.7AA"), seconds ("1.2s"), rates ("0.5/s") and plain one-decimal numbers, and the
// reverse: a unit suffix read back into its factor.
//
// The ladder's thresholds are the 32-bit floats nearest to the powers of ten, and the
// comparisons and the division are done in 32-bit floats, so "T" starts at 999999995904 and
// 1050 shows as "1K" (1.05f lies just below 1.05). The unit is chosen before rounding:
// 999.95 shows as "1000", not "1K".
#include <string>
#include <string_view>

namespace game {

class UnitConversion {
public:
    // Money text with its unit, after "$" when displayDollardSymbol is set.
    static std::string CashUnit(float playerCash, bool displayDollardSymbol);
    static std::string CashUnitWithoutDollars(float playerCash);
    // One decimal, then "s".
    static std::string ToSeconds(float value);
    // One decimal, then "/s".
    static std::string ToSecondsWithRatio(float value);
    // One decimal.
    static std::string RoundAndString(float value);
    // `number` times the unit's power of ten (as a 32-bit float); the empty unit gives `number`.
    // Any other text (units are case-sensitive), or none, logs an error and gives `number`.
    static float ReturnNumberFromUnit(const char* unit, float number);
    static float ReturnNumberFromUnit(std::string_view unit, float number);

    // The one-decimal rounding every text uses: in doubles, halves to the even neighbour.
    static float RoundOneDecimal(float value);
    // The unit the last money text used ("" below a thousand).
    static const std::string& LastUnit();
    // Forgets the shared builder and the last unit (part of the process-wide reset).
    static void ResetState();
};

}  // namespace game
