/*
 * Checks the texts that the lmx formatting functions give for numbers, units, seconds, durations
 * and limits, mostly with tables of cases run in a loop. Suites whose results can hold a formatted
 * fraction are parameterised and run once in the C locale and once in a decimal-comma locale.
 * Their shared fixture owns the locale object and turns the "." of an expected text into the
 * decimal point of that locale. The remaining tests are plain ones, since none of their checks
 * depends on which decimal point is written. One of them changes a global limit text and has to
 * put it back for the tests that run after it.
 */
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxstandardtexts.h"
#include "tests/common.wx/threadlocale_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// NaN compares unequal to itself, so the tests compare the formatted text and not the value.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Number texts hold byte for byte in the C locale and in a decimal-comma locale; the
// expected texts of the tables are written with "." for the locale's decimal point.
class InLocale : public testing::TestWithParam<lmtest::NumberLocale> {
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so a missing locale is
    // reported once and not as a failure of each table row.
    void SetUp() override { ASSERT_TRUE(m_locale.IsOk()) << GetParam().name << " is not installed"; }

    // Expected texts go through here just before the comparison; results are taken as they come.
    // With a decimal comma "3.50" is expected as "3,50".
    std::string Localised(const char* text) const { return lmtest::WithDecimalPoint(text, GetParam()); }

private:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can be used in
    // this initialiser. As a member the object exists before SetUp checks it and lasts until the
    // test body has ended.
    lmtest::ThreadLocale m_locale{GetParam().name};
};

// GoogleTest appends this text to the test name and accepts only letters, digits and underscores
// there, so the locale's own name is not used. The names must also be unique within a suite: a
// further locale with the same decimal point needs another text here.
std::string LocaleName(const testing::TestParamInfo<lmtest::NumberLocale>& info)
{
    return info.param.decimalPoint[0] == '.' ? "DecimalPoint" : "DecimalComma";
}

// One row holds the full argument list of FormatDouble in call order, followed by the text it has
// to give.
struct DoubleCase {
    double value;
    // -1 selects the automatic form. 0 is a real request for no decimals, so 2.6 becomes "3".
    int decimals;
    // Least number of characters, filled with blanks on the left: 3.5 with two decimals and width
    // 8 gives four blanks and "3.50". -1 asks for no padding.
    int width;
    const char* unit;
    // Takes effect in the automatic form; 1234.5 with three decimals stays "1234.500". It also
    // stands before the exponent: with a blank the text is "1.234 567 E+012", with an empty
    // separator "1.234567E+012".
    const char* groupSeparator;
    // This text and afterUnit enclose the unit and are dropped together with an empty one: 2.5
    // with " (" and ")" is "2.5 (A)" for "A", but plain "2.5" without a unit.
    const char* beforeUnit;
    const char* afterUnit;
    const char* expected;
};

// The rows for large values fix where the exponent begins and that it is a multiple of three:
// 999999999.9 rounds to "1 000 000 000" and is still written out, while 1e10 becomes "10 E+009".
// The NaN rows differ in the unit as well: two decimals give an empty text without "V", the
// automatic form gives "nan V".
const DoubleCase DoubleCases[] = {
    // Zero is "0" in the automatic form, also negative zero; the unit still follows.
    {0.0, -1, -1, "V", " ", " ", "", "0 V"},
    {-0.0, -1, -1, "", " ", " ", "", "0"},
    // Fixed form: values below half of the last digit lose their sign, others keep it.
    {-0.0004, 2, -1, "", " ", " ", "", "0.00"},
    {-0.004, 2, -1, "", " ", " ", "", "-0.00"},
    {1234.5, 3, -1, "", " ", " ", "", "1234.500"},
    {3.5, 2, 8, "", " ", " ", "", "    3.50"},
    {2.6, 0, -1, "", " ", " ", "", "3"},
    // Automatic form: about seven significant digits, groups of three on both sides.
    {1234567.891, -1, -1, "", " ", " ", "", "1 234 568"},
    {0.001234, -1, -1, "", " ", " ", "", "0.001 234"},
    {1.234567e12, -1, -1, "", " ", " ", "", "1.234 567 E+012"},
    {12345678901.0, -1, -1, "", " ", " ", "", "12.346 E+009"},
    {-1234.0, -1, -1, "", " ", " ", "", "-1 234"},
    {1.234567e12, -1, -1, "", "", " ", "", "1.234567E+012"},
    {12345678901.0, -1, -1, "", "", " ", "", "12.346E+009"},
    {-1234.0, -1, -1, "", "", " ", "", "-1234"},
    {1234.5, -1, -1, "", " ", " ", "", "1 234.5"},
    {12.0, -1, -1, "", " ", " ", "", "12"},
    {999999999.9, -1, -1, "", " ", " ", "", "1 000 000 000"},
    {1e10, -1, -1, "", " ", " ", "", "10 E+009"},
    {123.456e12, -1, -1, "", " ", " ", "", "123.456 E+012"},
    // Small values never get an exponent.
    {1.5e-9, -1, -1, "", " ", " ", "", "0.000 000 001 5"},
    // Padding to the width ends the grouping of the integer part.
    {123456.0, -1, 12, "", " ", " ", "", "    123 456"},
    // Units: behind the number, in brackets when they begin with a digit, nothing when empty.
    {1500.0, 0, -1, "1/min", " ", " ", "", "1500 [1/min]"},
    {2.5, 1, -1, "A", " ", " (", ")", "2.5 (A)"},
    {2.5, 1, -1, "", " ", " (", ")", "2.5"},
    {2.5, -1, -1, "%", " ", "", "", "2.5%"},
    // Values that are not numbers: nothing in the fixed form, the system's spelling otherwise.
    {NaN, 2, -1, "V", " ", " ", "", ""},
    {NaN, -1, -1, "V", " ", " ", "", "nan V"},
    {-NaN, -1, -1, "", " ", " ", "", "-nan(ind)"},
    {Inf, -1, -1, "", " ", " ", "", "inf"},
    {-Inf, -1, 6, "", " ", " ", "", "  -inf"},
};

// Adds nothing to the fixture; the separate type gives the suite its own name, which the
// instantiation below refers to.
class FormatDoubleTest : public InLocale {};

TEST_P(FormatDoubleTest, WritesTheTableOfForms)
{
    for (const DoubleCase& c : DoubleCases) {
        // The rows share one EXPECT_EQ, so a failure message needs the trace to tell which row it
        // belongs to.
        SCOPED_TRACE(testing::Message() << c.value << " decimals " << c.decimals << " width " << c.width);
        EXPECT_EQ(lmx::FormatDouble(c.value, c.decimals, c.width, c.unit, c.groupSeparator, c.beforeUnit,
                                    c.afterUnit).utf8_string(),
                  Localised(c.expected));
    }
}

TEST_P(FormatDoubleTest, PlainFormHasNoGroupsAndNothingForNaN)
{
    // Seven significant digits leave no room for the fraction, so 1234567.5 is rounded up to
    // 1234568.
    EXPECT_EQ(lmx::FormatDoublePlain(1234567.5, -1, -1).utf8_string(), Localised("1234568"));
    EXPECT_EQ(lmx::FormatDoublePlain(0.25, 3, -1).utf8_string(), Localised("0.250"));
    // The automatic form of FormatDouble writes "nan" for the same arguments; the plain form gives
    // an empty text.
    EXPECT_EQ(lmx::FormatDoublePlain(NaN, -1, -1), wxString());
}

TEST_P(FormatDoubleTest, FixedFormWithoutDecimalsWritesSixAndKeepsSmallValues)
{
    // Without decimals and width the conversion is "%f", for which printf writes six decimals.
    EXPECT_EQ(lmx::FormatDoubleFixed(0.5, -1, -1, "", "", "").utf8_string(), Localised("0.500000"));
    // 0.00000004 is less than half of the sixth decimal, so the value rounds to zero and the minus
    // sign has to go.
    EXPECT_EQ(lmx::FormatDoubleFixed(-0.00000004, -1, -1, "", "", "").utf8_string(), Localised("0.000000"));
}

// Runs the suite's three tests once per locale, six tests in all.
INSTANTIATE_TEST_SUITE_P(Locales, FormatDoubleTest,
                         testing::Values(lmtest::CLocale, lmtest::DecimalCommaLocale), LocaleName);

TEST(MakeFixedFormat, BuildsTheConversionFromDecimalsAndWidth)
{
    // The row without decimals but with width 8 gives "%8.f": printf reads a point without digits
    // as precision 0, so a width changes the result from six decimals to none. In "%0.0f" printf
    // takes the first 0 as the zero-fill flag, which does nothing without a width.
    const struct {
        int decimals;
        int width;
        const char* expected;
    } cases[] = {{-1, -1, "%f"}, {-1, 8, "%8.f"}, {3, -1, "%.3f"}, {3, 8, "%8.3f"}, {0, 0, "%0.0f"}};
    for (const auto& c : cases)
        EXPECT_EQ(lmx::MakeFixedFormat(c.decimals, c.width), c.expected) << c.decimals << " " << c.width;
}

// Decimals and widths come from parameter files ("prec", "double_width"): any
// int is cut to at most 100 decimals and 255 characters before formatting.
TEST(FormatDouble, DecimalsAndWidthFromFilesAreClamped)
{
    // The ends of the int range show that the arguments are cut before any arithmetic or format
    // text could overflow with them.
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        int decimals;
        int width;
        // This and sameWidth are the arguments that the first pair must be equivalent to. Negative
        // values such as -7 count as -1, not as 0.
        int sameDecimals;
        int sameWidth;
    } cases[] = {
        {kMax, -1, 100, -1}, {kMax - 1, -1, 100, -1}, {101, -1, 100, -1}, {2, kMax, 2, 255}, {2, 256, 2, 255},
        {kMax, kMax, 100, 255}, {kMin, kMin, -1, -1}, {-7, 10, -1, 10}, {kMin, kMax, -1, 255}, {100, 255, 100, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " " << c.width);
        // -1e300 needs 301 digits before the point in "%f" notation, more than the largest width
        // of 255, so the width does not bound the length of the text. 1e-300 is still zero after
        // 100 decimals.
        for (double value : {1.5, -1e300, 1e-300, 0.0}) {
            // Both sides come from the same function in the same locale, so the very long texts
            // need not be spelled out and the decimal point does not matter.
            EXPECT_EQ(lmx::FormatDouble(value, c.decimals, c.width, wxT("V"), wxT(" "), wxT(" "), wxString()),
                      lmx::FormatDouble(value, c.sameDecimals, c.sameWidth, wxT("V"), wxT(" "), wxT(" "), wxString()));
            EXPECT_EQ(lmx::FormatDoubleFixed(value, c.decimals, c.width, wxString(), wxString(), wxString()),
                      lmx::FormatDoubleFixed(value, c.sameDecimals, c.sameWidth, wxString(), wxString(), wxString()));
        }
        EXPECT_EQ(lmx::MakeFixedFormat(c.decimals, c.width), lmx::MakeFixedFormat(c.sameDecimals, c.sameWidth));
    }
    // An absolute check beside the comparisons: "1", the point and 100 decimals are 102
    // characters, and the padding fills them up to 255.
    EXPECT_EQ(lmx::FormatDoubleFixed(1.0, kMax, kMax, wxString(), wxString(), wxString()).length(), 255u);
}

TEST(FormatUnit, PutsUnitsThatBeginWithADigitInBrackets)
{
    EXPECT_EQ(lmx::FormatUnit("1/min", " ", ""), " [1/min]");
    EXPECT_EQ(lmx::FormatUnit("rpm", " ", "!"), " rpm!");
    // An empty unit still gets the texts around it. FormatDouble gives no such texts for an empty
    // unit, so a direct caller who wants nothing has to check for that first.
    EXPECT_EQ(lmx::FormatUnit("", "<", ">"), "<>");
}

TEST(IsDigitAt, AcceptsOnlyTheTenAsciiDigitsInsideTheText)
{
    EXPECT_TRUE(lmx::IsDigitAt("a1", 1));
    EXPECT_FALSE(lmx::IsDigitAt("a1", 0));
    // Position 2 is the length of the text, so a position behind the end gives false and not an
    // access out of range.
    EXPECT_FALSE(lmx::IsDigitAt("a1", 2));
    EXPECT_FALSE(lmx::IsDigitAt("", 0));
    // The two bytes form a single character, so position 0 lies inside the text and the result
    // depends on the character alone. A digit test that follows Unicode would accept it.
    EXPECT_FALSE(lmx::IsDigitAt(wxString::FromUTF8("\xd9\xa3"), 0)); // ARABIC-INDIC DIGIT THREE
}

TEST(AppendIfNotEmpty, JoinsOnlyBehindExistingText)
{
    wxString text;
    // The result tells whether something was appended. An empty text stays empty, so a list of
    // lines built this way does not begin with a separator.
    EXPECT_FALSE(lmx::AppendIfNotEmpty(text, "\n"));
    EXPECT_EQ(text, "");
    text = "line";
    EXPECT_TRUE(lmx::AppendIfNotEmpty(text, "\n"));
    EXPECT_EQ(text, "line\n");
}

TEST(FindMiddleBlank, TakesTheBlankNearestToTheMiddleAndTheLaterOnATie)
{
    // In "ab cd ef" the blank at 2 has two characters before it and the blank at 5 has two behind
    // it, a tie that 5 wins. Without a blank the result is -1; 0 is a valid position, as the text
    // of a single blank shows, so callers must not test for zero.
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"a b c d", 3}, {"ab cd ef", 5}, {"Motor speed actual", 11}, {"ab cd", 2},
                 {"a  b", 2},    {"label", -1},   {"", -1},                    {" ", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(lmx::FindMiddleBlank(c.text), c.expected) << c.text;
}

TEST(SplitAtMiddleBlank, PutsALongLabelOnTwoLines)
{
    // Both outputs begin with old content to show that they are overwritten and not appended to.
    wxString first = "old";
    wxString second = "old";
    // FindMiddleBlank gives 11 for this text. The 11 characters before that blank go to the first
    // part, the rest to the second, and the blank itself to neither.
    lmx::SplitAtMiddleBlank("Motor speed actual", first, second);
    EXPECT_EQ(first, "Motor speed");
    EXPECT_EQ(second, "actual");
    // Without a blank the whole text goes to the first part, and the second, which still holds
    // "actual", has to be emptied.
    lmx::SplitAtMiddleBlank("Speed", first, second);
    EXPECT_EQ(first, "Speed");
    EXPECT_EQ(second, "");
}

TEST(ReplaceDigitsWith8, KeepsEverythingButDigits)
{
    wxString text = "-12.5 V, 0x9";
    lmx::ReplaceDigitsWith8(text);
    // Hexadecimal marks get no special treatment: the 0 of "0x9" is a digit too, which gives
    // "8x8".
    EXPECT_EQ(text, "-88.8 V, 8x8");
}

TEST(FormatInteger64, WritesDecimalAndHexadecimalForms)
{
    // The magnitude of this value does not fit into int64_t, so an implementation that negates it
    // first would overflow.
    EXPECT_EQ(lmx::FormatInt64(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(lmx::FormatInt64(42), "42");
    EXPECT_EQ(lmx::FormatUInt64(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(lmx::FormatHexUInt64(4, 0x1F, "0x", ""), "0x001F");
    EXPECT_EQ(lmx::FormatHexUInt64(-1, 0x1F, "0x", ""), "0x1F");
    // The first argument is the least number of digits and not a limit: two digits are asked for
    // and all six are written.
    EXPECT_EQ(lmx::FormatHexUInt64(2, 0xABCDEF, "", "H"), "ABCDEFH");
    EXPECT_EQ(lmx::FormatHexUInt64(20, 0xFF, "#", ""), "#000000000000000000FF");
    // Negative values are written as their 64-bit two's complement pattern, and asking for four
    // digits, as in the next line, does not shorten it.
    EXPECT_EQ(lmx::FormatHexInt64(-1, -1, "0x", ""), "0xFFFFFFFFFFFFFFFF");
    EXPECT_EQ(lmx::FormatHexInt64(4, -2, "", ""), "FFFFFFFFFFFFFFFE");
    EXPECT_EQ(lmx::FormatHexInt64(8, 0x7B, "", ""), "0000007B");
}

struct SecondsCase {
    // Milliseconds in the first test and ticks of 100 ns in the second; 64 bits hold both.
    int64_t time;
    int decimals;
    // When false, the 0 before the decimal point is left out: 250 ms gives ".25", and 0 ms without
    // decimals gives an empty text.
    bool leadingZero;
    const char* expected;
};

class FormatSecondsTest : public InLocale {};

TEST_P(FormatSecondsTest, RoundsHalfUpAndNeverWritesMinusZero)
{
    // Rounding goes by the magnitude, and the sign is dropped if nothing remains: -4 ms gives
    // "0.00", -6 ms gives "-0.01". Milliseconds hold three decimals, so asking for five writes
    // three, and -1 writes all three.
    const SecondsCase cases[] = {
        {1234, 2, true, "1.23"},       {1235, 2, true, "1.24"},  {-4, 2, true, "0.00"},
        {-6, 2, true, "-0.01"},        {999, 0, true, "1"},      {250, 2, false, ".25"},
        {-400, 0, true, "0"},          {-600, 0, true, "-1"},    {1234, 5, true, "1.234"},
        {1234, -1, true, "1.234"},     {0, 0, false, ""},        {60000, 1, true, "60.0"},
        {std::numeric_limits<int32_t>::min(), 0, true, "-2147484"},
    };
    for (const SecondsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " ms, " << c.decimals << " decimals");
        // The cast loses nothing because the times in this table stay within the range of int.
        EXPECT_EQ(lmx::FormatSeconds(static_cast<int>(c.time), c.decimals, c.leadingZero).utf8_string(),
                  Localised(c.expected));
    }
}

TEST_P(FormatSecondsTest, TicksOf100NanosecondsTakeUpToSevenDecimals)
{
    // A second has 10,000,000 ticks, so 5000000 is exactly one half and rounds up to 1, while
    // -4999999 gives "0" without a sign. Asking for nine decimals still writes seven.
    const SecondsCase cases[] = {
        {12345678, 7, true, "1.2345678"}, {12345678, 9, true, "1.2345678"}, {12345678, -1, true, "1.2345678"},
        {12345678, 2, true, "1.23"},      {5000000, 0, true, "1"},          {-4999999, 0, true, "0"},
        {std::numeric_limits<int64_t>::min(), 0, true, "-922337203685"},
    };
    for (const SecondsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " ticks, " << c.decimals << " decimals");
        EXPECT_EQ(lmx::FormatSeconds64(c.time, c.decimals, c.leadingZero).utf8_string(), Localised(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, FormatSecondsTest,
                         testing::Values(lmtest::CLocale, lmtest::DecimalCommaLocale), LocaleName);

// Builds a format for one table row. In the tables mode 1 gives the form with "s" and mode 2 the
// clock form; 7 gives the clock form as well.
lmx::DurationFormat Format(int mode, int unitDecimals = 2, int clockDecimals = 0, const char* separator = ":")
{
    // Begins with a default object, so a member not set below would keep its default.
    lmx::DurationFormat format;
    format.mode = mode;
    format.unitDecimals = unitDecimals;
    format.clockDecimals = clockDecimals;
    format.separator = separator;
    return format;
}

struct DurationCase {
    // Milliseconds for FormatDuration, ticks of 100 ns for FormatDuration64.
    int64_t time;
    lmx::DurationFormat format;
    const char* expected;
    // The mode reported back. The default format reports the form it chose, 1 or 2, while an
    // explicit mode comes back unchanged, even 7.
    int usedMode;
};

class FormatDurationTest : public InLocale {};

TEST_P(FormatDurationTest, ChoosesUnitOrClockFormAndReportsTheModeUsed)
{
    // The default format chooses by the exact time, before rounding: 59999 ms stays below a minute
    // and gives "60.00 s", 60000 ms gives "1:00". The clock form rounds first and then splits, so
    // 59960 ms with one decimal carries into the minutes as "1:00.0" and does not show 60 seconds.
    const DurationCase cases[] = {
        {1234, lmx::DurationFormat(), "1.23 s", 1},
        {-59999, lmx::DurationFormat(), "-60.00 s", 1},
        {59999, lmx::DurationFormat(), "60.00 s", 1},
        {60000, lmx::DurationFormat(), "1:00", 2},
        {-60000, lmx::DurationFormat(), "-1:00", 2},
        {61499, lmx::DurationFormat(), "1:01", 2},
        {61500, lmx::DurationFormat(), "1:02", 2},
        {3723000, lmx::DurationFormat(), "1:02:03", 2},
        {36000000, lmx::DurationFormat(), "10:00:00", 2},
        {-90000, lmx::DurationFormat(), "-1:30", 2},
        {59960, Format(2, 2, 1), "1:00.0", 2},
        {1234, Format(2, 2, 3), "0:01.234", 2},
        {1234, Format(2, 2, -1), "0:01.234", 2},
        {3723000, Format(7, 2, 0, "-"), "1-02-03", 7},
        {120000, Format(1, 0), "120 s", 1},
        {1234, Format(1, 9), "1.234 s", 1},
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " ms, mode " << c.format.mode);
        // -1 is not expected in any row, so a call that leaves the variable unset is noticed.
        int usedMode = -1;
        EXPECT_EQ(lmx::FormatDuration(static_cast<int>(c.time), c.format, &usedMode).utf8_string(),
                  Localised(c.expected));
        EXPECT_EQ(usedMode, c.usedMode);
        // The pointer for the mode may be null, and the text must not depend on it.
        EXPECT_EQ(lmx::FormatDuration(static_cast<int>(c.time), c.format, nullptr).utf8_string(),
                  Localised(c.expected));
    }
}

TEST_P(FormatDurationTest, TicksUseTheSameRangeInUnitsOf100Nanoseconds)
{
    // The limit of one minute is 600000000 ticks here. 614990000 ticks are 61.499 s and round down
    // to "1:01", as 61499 ms do.
    const DurationCase cases[] = {
        {12340000, lmx::DurationFormat(), "1.23 s", 1},
        {599990000, lmx::DurationFormat(), "60.00 s", 1},
        {600000000, lmx::DurationFormat(), "1:00", 2},
        {614990000, lmx::DurationFormat(), "1:01", 2},
        {12345678, Format(1, 7), "1.2345678 s", 1},
        {612345678, Format(2, 2, 7), "1:01.2345678", 2},
        {612345678, Format(2, 2, 2), "1:01.23", 2},
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " ticks, mode " << c.format.mode);
        int usedMode = -1;
        EXPECT_EQ(lmx::FormatDuration64(c.time, c.format, &usedMode).utf8_string(), Localised(c.expected));
        EXPECT_EQ(usedMode, c.usedMode);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, FormatDurationTest,
                         testing::Values(lmtest::CLocale, lmtest::DecimalCommaLocale), LocaleName);

TEST(FormatDuration, ExtremeTimesAreWrittenWithoutOverflow)
{
    const lmx::DurationFormat clock = Format(2);
    // 2147483.648 s round to 2147484 s, which are 596 hours, 31 minutes and 24 seconds. Hours are
    // not carried into days.
    EXPECT_EQ(lmx::FormatDuration(std::numeric_limits<int32_t>::min(), clock, nullptr), "-596:31:24");
    EXPECT_EQ(lmx::FormatDuration64(std::numeric_limits<int64_t>::min(), clock, nullptr), "-256204778:48:05");
}

struct DoubleLimitsCase {
    double min;
    double max;
    // Named only if it lies outside the range from min to max: 5 between 0 and 10 is left out, 11
    // above 10 is written. NaN stands for no such value.
    double tolerable;
    int decimals;
    const char* expected;
};

class LimitsTest : public InLocale {};

TEST_P(LimitsTest, DoubleLimitsNameOnlyWhatNarrowsTheRange)
{
    // lowest() is the most negative double; min() would be the smallest positive normal one. A
    // limit at either end of the type's range restricts nothing and gets no line.
    const double lowest = std::numeric_limits<double>::lowest();
    const double highest = std::numeric_limits<double>::max();
    const DoubleLimitsCase cases[] = {
        {0, 10, 5, -1, "Min value = 0 V\nMax value = 10 V"},
        {1234.5, highest, NaN, 2, "Min value = 1234.50 V"},
        {lowest, 1234567, NaN, -1, "Max value = 1 234 567 V"},
        {1, 10, 0, 1, "Min value = 1.0 V\nMax value = 10.0 V\nTolerable value = 0.0 V"},
        {1, 10, 11, -1, "Min value = 1 V\nMax value = 10 V\nTolerable value = 11 V"},
        {lowest, highest, -1, -1, ""},
        {lowest, 0.5, 1, -1, "Max value = 0.5 V\nTolerable value = 1 V"},
    };
    for (const DoubleLimitsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max << ", tolerable " << c.tolerable);
        // The unit is appended as it is, so its leading blank is part of the argument.
        EXPECT_EQ(lmx::FormatDoubleLimits(" V", c.min, c.max, c.tolerable, c.decimals).utf8_string(),
                  Localised(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, LimitsTest, testing::Values(lmtest::CLocale, lmtest::DecimalCommaLocale),
                         LocaleName);

TEST(Limits, IntegerLimitsNameOnlyWhatNarrowsTheRange)
{
    // For signed values the ends of the int32_t range mean no limit; for unsigned ones below it is
    // 0 and UINT32_MAX.
    EXPECT_EQ(lmx::FormatLongLimits(INT32_MIN, INT32_MAX, 0, " rpm"), "");
    EXPECT_EQ(lmx::FormatLongLimits(-5, 5, 0, "%"), "Min value = -5%\nMax value = 5%");
    EXPECT_EQ(lmx::FormatLongLimits(INT32_MIN, -1, INT32_MIN, ""), "Max value = -1");
    EXPECT_EQ(lmx::FormatLongLimits(1, INT32_MAX, -1, " A"), "Min value = 1 A\nTolerable value = -1 A");
    EXPECT_EQ(lmx::FormatULongLimits(0, UINT32_MAX, 7, ""), "");
    EXPECT_EQ(lmx::FormatULongLimits(10, 20, 0, " ms"),
              "Min value = 10 ms\nMax value = 20 ms\nTolerable value = 0 ms");
    // Both values lie above INT32_MAX, so a detour through a signed 32-bit type would show as a
    // negative number.
    EXPECT_EQ(lmx::FormatULongLimits(0, 4000000000u, 4294967295u, ""),
              "Max value = 4000000000\nTolerable value = 4294967295");
}

TEST(Limits, FollowTheTranslationOfTheLimitTexts)
{
    // A reference to the global text object, not a copy, so the change is seen by FormatLongLimits
    // and by whatever runs later.
    lmx::ResText& minimum = lmx::stdtext::EditCtrlMinimum;
    minimum.SetTranslation("Minimum: $1 (lower limit)");
    // The value and its unit together replace "$1". The maximum is the end of the type's range and
    // the tolerable value equals the minimum, so no further line is expected.
    const wxString text = lmx::FormatLongLimits(3, INT32_MAX, 3, " V");
    // Taken back before the check, so that the tests expecting "Min value" do not depend on the
    // order in which they run.
    minimum.SetTranslation(wxString());
    EXPECT_EQ(text, "Minimum: 3 V (lower limit)");
}

TEST(BoolToText, WritesOneOrZero)
{
    EXPECT_EQ(lmx::BoolToText(true), "1");
    EXPECT_EQ(lmx::BoolToText(false), "0");
}

} // namespace
