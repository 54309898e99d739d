// The texts the player reads: every money amount, duration and rate as the cash ladder and
// the one-decimal rounding give it, and unit suffixes read back into factors.
#include <gtest/gtest.h>
#include "EngineTest.h"
#include <algorithm>
#include "engine/core/Log.h"
#include "game/money/UnitConversion.h"

namespace {

using game::UnitConversion;

// One rung check: text is the expected string without a dollar sign, and unit is what LastUnit()
// must report afterwards. It stays empty for amounts below 1000, negative ones included.
struct CashRow {
    float cash;
    const char* text;
    const char* unit;
};

class CashUnitTable : public EngineTestWithParam<CashRow> {};

// Each row goes through both forms of CashUnit and through CashUnitWithoutDollars, so a new row in
// the table checks all three at once.
TEST_P(CashUnitTable, ShowsTheAmountWithItsUnitWithAndWithoutTheDollar) {
    const CashRow& row = GetParam();
    EXPECT_EQ(UnitConversion::CashUnit(row.cash, false), row.text) << row.cash;
    // Read straight after the CashUnit call above, because LastUnit() reports on the latest
    // conversion and the calls below convert again.
    EXPECT_EQ(UnitConversion::LastUnit(), row.unit);
    // The dollar sign goes in front of the whole text, minus sign included: -1500 must read
    // "$-1500".
    EXPECT_EQ(UnitConversion::CashUnit(row.cash, true), std::string("$") + row.text);
    EXPECT_EQ(UnitConversion::CashUnitWithoutDollars(row.cash), row.text);
}

// Each text is the amount divided by its unit's factor, rounded to one decimal, with a zero
// decimal dropped: 12345 / 1000 = 12.345 gives "12.3K", and 99.999 gives "100K". The unit is not
// chosen again after rounding, so 999950 reads "1000K" and not "1M".
INSTANTIATE_TEST_SUITE_P(Ladder, CashUnitTable,
                         ::testing::Values(CashRow{0.f, "0", ""}, CashRow{5.f, "5", ""},
                                           CashRow{12.34f, "12.3", ""}, CashRow{999.f, "999", ""},
                                           // Rounded after the unit is chosen: no "K".
                                           CashRow{999.95f, "1000", ""}, CashRow{1000.f, "1K", "K"},
                                           // 1.05 and 1.15 as floats lie just below.
                                           CashRow{1050.f, "1K", "K"}, CashRow{1150.f, "1.1K", "K"},
                                           // An exact half goes to the even neighbour.
                                           CashRow{1250.f, "1.2K", "K"}, CashRow{1350.f, "1.4K", "K"},
                                           CashRow{1500.f, "1.5K", "K"}, CashRow{12345.f, "12.3K", "K"},
                                           CashRow{99999.f, "100K", "K"}, CashRow{999950.f, "1000K", "K"},
                                           CashRow{1234567.f, "1.2M", "M"}, CashRow{2.5e9f, "2.5B", "B"},
                                           // The "T" rung starts at the float nearest 10^12.
                                           CashRow{999999995904.f, "1T", "T"},
                                           CashRow{3.7e15f, "3.7AA", "AA"}, CashRow{1e36f, "1HH", "HH"},
                                           // The top rung keeps growing.
                                           CashRow{5e37f, "50HH", "HH"},
                                           // Never scaled: no negative amount reaches "K".
                                           CashRow{-1500.f, "-1500", ""}));

// Holds the formatter as a function pointer, so one test body serves several functions of the same
// signature. The name is carried beside it because a pointer would not tell a reader of a failure
// which function ran.
struct NumberRow {
    std::string (*op)(float);
    const char* opName;
    float value;
    const char* text;
};

class NumberTextTable : public EngineTestWithParam<NumberRow> {};

TEST_P(NumberTextTable, RoundsToOneDecimalAndAddsTheSuffix) {
    const NumberRow& row = GetParam();
    EXPECT_EQ(row.op(row.value), row.text) << row.opName << "(" << row.value << ")";
}

// 1.25 and -0.25 are exact in binary, so they are true halves at one decimal and go to the even
// neighbour: 12.5 tenths become 12, and -2.5 tenths become -2. Seconds never carry over into
// minutes, so 59.99 reads "60s".
INSTANTIATE_TEST_SUITE_P(
    Seconds, NumberTextTable,
    ::testing::Values(NumberRow{&UnitConversion::ToSeconds, "ToSeconds", 1.25f, "1.2s"},
                      NumberRow{&UnitConversion::ToSeconds, "ToSeconds", 2.f, "2s"},
                      NumberRow{&UnitConversion::ToSeconds, "ToSeconds", 59.99f, "60s"},
                      NumberRow{&UnitConversion::ToSeconds, "ToSeconds", 0.f, "0s"},
                      NumberRow{&UnitConversion::ToSecondsWithRatio, "ToSecondsWithRatio", 0.5f, "0.5/s"},
                      NumberRow{&UnitConversion::ToSecondsWithRatio, "ToSecondsWithRatio", 1.25f, "1.2/s"},
                      NumberRow{&UnitConversion::RoundAndString, "RoundAndString", 12.345f, "12.3"},
                      NumberRow{&UnitConversion::RoundAndString, "RoundAndString", -0.25f, "-0.2"},
                      NumberRow{&UnitConversion::RoundAndString, "RoundAndString", 999.9f, "999.9"}));

// expected is the number times the unit's factor, or the number unchanged when the unit is empty
// or unknown.
struct UnitRow {
    const char* unit;  // null: no text at all
    float number;
    float expected;
    bool logsError;
};

class UnitReadBackTable : public EngineTestWithParam<UnitRow> {};

TEST_P(UnitReadBackTable, ScalesByTheUnitOrSaysTheUnitIsUnknown) {
    const UnitRow& row = GetParam();
    // Cleared before the call, so that a line recorded earlier cannot count as this row's error.
    engine::Log::StartRecording();
    engine::Log::ClearRecorded();
    EXPECT_EQ(UnitConversion::ReturnNumberFromUnit(row.unit, row.number), row.expected);
    const auto& lines = engine::Log::Recorded();
    // Searches for a fragment of the message, so text around it may change. The fragment itself
    // must match the logged wording letter for letter, or the rows that expect an error fail.
    const bool logged = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Unit string syntaxe don't correspond") != std::string::npos;
    });
    EXPECT_EQ(logged, row.logsError) << (row.unit ? row.unit : "(none)");
}

// The comparison is exact, so larger factors are written as float products such as 3.f * 1e15f; a
// single decimal literal could round to a neighbouring float. The empty unit and null both give 7
// back, and only the log tells them apart: empty is valid, null is reported.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitReadBackTable,
    ::testing::Values(UnitRow{"K", 1.5f, 1500.f, false}, UnitRow{"M", 2.f, 2e6f, false},
                      UnitRow{"B", 2.f, 2.f * 1e9f, false}, UnitRow{"T", 1.f, 999999995904.f, false},
                      UnitRow{"AA", 3.f, 3.f * 1e15f, false}, UnitRow{"BB", 1.f, 1e18f, false},
                      UnitRow{"CC", 1.f, 1e21f, false}, UnitRow{"DD", 1.f, 1e24f, false},
                      UnitRow{"EE", 1.f, 1e27f, false}, UnitRow{"FF", 1.f, 1e30f, false},
                      UnitRow{"GG", 1.f, 1e33f, false}, UnitRow{"HH", 2.f, 2.f * 1e36f, false},
                      UnitRow{"", 7.f, 7.f, false},
                      // Units are case-sensitive; anything else is reported and leaves the number.
                      UnitRow{"k", 7.f, 7.f, true}, UnitRow{"KK", 7.f, 7.f, true},
                      UnitRow{" K", 7.f, 7.f, true}, UnitRow{nullptr, 7.f, 7.f, true}));

// The longest text is built first and shorter ones after it, so characters left over in the
// builder would show up behind "2s" or "5".
TEST(UnitConversion, TheSharedBuilderNeverLeaksOneTextIntoTheNext) {
    const std::string longer = UnitConversion::CashUnit(1234567.f, true);
    EXPECT_EQ(UnitConversion::ToSeconds(2.f), "2s");
    EXPECT_EQ(UnitConversion::CashUnit(5.f, false), "5");
    EXPECT_EQ(longer, "$1.2M") << "a returned text is the caller's own";
    UnitConversion::ResetState();
    EXPECT_EQ(UnitConversion::LastUnit(), "");
    // Converts right after the reset, to show that the ladder needs no other call first: 1500 /
    // 1000 = 1.5, with "K".
    EXPECT_EQ(UnitConversion::CashUnit(1500.f, false), "1.5K");
}

}  // namespace
