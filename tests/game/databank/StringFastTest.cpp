/*
 * Checks a text builder through its public calls: number formatting, clearing, buffer growth and
 * UTF-8 text going in and out. The float cases go through a helper that makes a new builder for
 * each value, so no case sees another's text. The other tests mostly keep one builder across
 * several calls, because they check what carries over between them: the cached text and the
 * capacity.
 */
#include "game/databank/StringFast.h"

#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>

namespace {

using game::StringFast;

std::string Format(float v) {
    StringFast s(32);
    return s.Append(v).ToString();
}

TEST(StringFast, FloatFormatTable) {
    const struct {
        float in;
        const char* out;
    } cases[] = {
        {0.f, "0"},
        {2.f, "2"},
        {100.f, "100"},
        {1.5f, "1.5"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {-3.25f, "-3.25"},
        {1234.5678f, "1234.568"},
        {0.001234f, "0.001234"},
        {123456789.f, "123456792"},
        // Around the seven-digit limit and the cash texts built on it.
        {999999.9f, "999999.9"},
        {1000000.f, "1000000"},
        {12.3f, "12.3"},
        {999.9f, "999.9"},
        {-0.f, "0"},
        {-100.f, "-100"},
        {10.f, "10"},
        {0.05f, "0.05"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.in), c.out) << "input " << c.in;
}

TEST(StringFast, FloatExtremesStayInsideTheBuffer) {
    // Far more than the 32 characters reserved up front; must grow, not overrun.
    const std::string tiny = Format(FLT_TRUE_MIN);
    // A starts-with test. The smallest float, about 1.401298e-45, is written without an exponent:
    // "0.", 44 zeros and seven digits, 53 characters.
    EXPECT_EQ(tiny.rfind("0.000", 0), 0u) << tiny;
    EXPECT_EQ(tiny.substr(tiny.size() - 7), "1401298");
    // All 39 digits of the exact value: whole numbers are not cut to seven digits, as 1234.5678
    // is.
    EXPECT_EQ(Format(FLT_MAX), "340282346638528859811704183484516925440");
    EXPECT_EQ(Format(-FLT_MAX).front(), '-');
    EXPECT_EQ(Format(NAN), "NaN");
    EXPECT_EQ(Format(INFINITY), "Infinity");
    EXPECT_EQ(Format(-INFINITY), "-Infinity");
}

TEST(StringFast, ClearAndCachedText) {
    StringFast s(4);
    EXPECT_EQ(s.ToString(), "");
    s.Append("Cash ").Append(12.5f).Append('K');
    EXPECT_EQ(s.ToString(), "Cash 12.5K");
    s.Clear();
    EXPECT_EQ(s.ToString(), "");
    s.Append("ab");
    EXPECT_EQ(s.ToString(), "ab");
    s.Append("cd");  // after ToString: the cache must not hide the change
    EXPECT_EQ(s.ToString(), "abcd");
}

TEST(StringFast, GrowthAtLeastDoublesAndKeepsText) {
    StringFast s(4);
    s.Append("abc");
    EXPECT_EQ(s.Capacity(), 4);
    s.Append("de");  // 5 > 4: max(4 + 2, 8)
    EXPECT_EQ(s.Capacity(), 8);
    s.Append(std::string(20, 'x'));  // 27 > 8: max(8 + 20, 16)
    EXPECT_EQ(s.Capacity(), 28);
    EXPECT_EQ(s.ToString(), "abcde" + std::string(20, 'x'));
    // Reuse after Clear keeps the buffer.
    s.Clear().Append("z");
    EXPECT_EQ(s.Capacity(), 28);
    EXPECT_EQ(s.ToString(), "z");
}

TEST(StringFast, TextRoundTripsThroughUtf16) {
    StringFast s(2);
    s.Append("€ 5 – ok 😀");
    EXPECT_EQ(s.ToString(), "€ 5 – ok 😀");
    EXPECT_EQ(s.Length(), 11);  // the emoji takes two UTF-16 units
    StringFast bad(2);
    // 0xFF cannot occur in UTF-8, so it becomes U+FFFD. The literal is split because "\xFFb" would
    // read as one longer hex escape.
    bad.Append(
        std::string_view("a\xFF"
                         "b",
                         3));
    EXPECT_EQ(bad.ToString(),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
