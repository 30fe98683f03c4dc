/*
 * Pins down the exact texts that the formatting functions give for integers, reals, hexadecimal
 * numbers, durations and dates, together with their padding, splitting and rounding helpers.
 * Expected texts use a decimal point, so the tests rely on the thread being in the "C" locale.
 * Most cases sit on a border: the largest and smallest values, a rounding that carries, a sign
 * that vanishes with a zero result, or a width that the number does not fit.
 */
#include "core/lmformat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Copying the bytes gives a double with exactly these bits, which is how the tests obtain NaNs of
// a chosen sign and kind.
double DoubleFromBits(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The loop runs through 1, 10, 73, 514 and so on. Its factor is below ten, so it skips no digit
// count on the way, and its bound stops it before the multiplication by seven could overflow.
TEST(IntegerToString, ExtremesAndSigns)
{
    EXPECT_EQ(lm::Int64ToString(INT64_MIN), L"-9223372036854775808");
    EXPECT_EQ(lm::Int64ToString(INT64_MAX), L"9223372036854775807");
    EXPECT_EQ(lm::Int64ToString(0), L"0");
    EXPECT_EQ(lm::UInt64ToString(UINT64_MAX), L"18446744073709551615");
    // Every digit count and sign reads as the C library writes it.
    for (uint64_t magnitude = 1; magnitude != 0 && magnitude <= UINT64_MAX / 7; magnitude = magnitude * 7 + 3) {
        EXPECT_EQ(lm::UInt64ToString(magnitude), std::to_wstring(static_cast<unsigned long long>(magnitude)));
        if (magnitude <= static_cast<uint64_t>(INT64_MAX)) {
            const long long value = static_cast<long long>(magnitude);
            EXPECT_EQ(lm::Int64ToString(value), std::to_wstring(value));
            EXPECT_EQ(lm::Int64ToString(-value), std::to_wstring(-value));
        }
    }
}

struct DoubleTextCase {
    double value;
    const wchar_t* text;
};

// The plain form holds for decimal exponents from -4 to 15: 1e15 is written out with its sixteen
// digits, while 1e16 and 1e-7 take an exponent of at least two digits. The widened 0.1f shows the
// float's own error, because sixteen digits are more than a float holds.
TEST(DoubleToString, SixteenSignificantDigits)
{
    const DoubleTextCase cases[] = {
        {0.1, L"0.1"},
        {1.0 / 3.0, L"0.3333333333333333"},
        {1e20, L"1e+20"},
        {100.0, L"100"},
        {-0.0, L"-0"},
        {1e-7, L"1e-07"},
        {0.0001, L"0.0001"},
        {1e15, L"1000000000000000"},
        {1e16, L"1e+16"},
        {static_cast<double>(0.1f), L"0.1000000014901161"},
        {DBL_MAX, L"1.797693134862316e+308"},
        {-2.5, L"-2.5"},
    };
    for (const DoubleTextCase& c : cases)
        EXPECT_EQ(lm::DoubleToString(c.value), c.text) << c.value;
}

// A NaN's text depends on its bits. With the top fraction bit clear it is signalling and reads the
// same for both signs; the negative quiet NaN with no other fraction bit set has a text of its
// own.
TEST(DoubleToString, SpecialNumbersFromTheirBits)
{
    const DoubleTextCase cases[] = {
        {HUGE_VAL, L"inf"},
        {-HUGE_VAL, L"-inf"},
        {std::numeric_limits<double>::quiet_NaN(), L"nan"},
        {DoubleFromBits(0xFFF8000000000000ULL), L"-nan(ind)"},
        {DoubleFromBits(0x7FF0000000000001ULL), L"nan(snan)"},
        {DoubleFromBits(0xFFF0000000000001ULL), L"nan(snan)"},
    };
    for (const DoubleTextCase& c : cases)
        EXPECT_EQ(lm::DoubleToString(c.value), c.text);

    // Volatile makes the division happen at run time; a constant folded by the compiler could
    // carry another sign.
    volatile double zero = 0.0;
    EXPECT_EQ(lm::DoubleToString(zero / zero), L"-nan(ind)") << "x86 invalid operations give the indefinite NaN";
}

// The float nearest to 123456789 is 123456792, which rounds to 1.234568e+08 at seven digits.
TEST(FloatToString, SevenSignificantDigits)
{
    EXPECT_EQ(lm::FloatToString(0.1f), L"0.1");
    EXPECT_EQ(lm::FloatToString(123456789.0f), L"1.234568e+08");
    EXPECT_EQ(lm::FloatToString(-HUGE_VALF), L"-inf");
}

// Zero counts as one digit, so a buffer sized by the count has room for its "0".
TEST(CountDigits, ByBisection)
{
    EXPECT_EQ(lm::CountDigits(0), 1);
    EXPECT_EQ(lm::CountDigits(9), 1);
    EXPECT_EQ(lm::CountDigits(10), 2);
    EXPECT_EQ(lm::CountDigits(UINT64_MAX), 20);
    EXPECT_EQ(lm::CountHexDigits(0xF), 1);
    EXPECT_EQ(lm::CountHexDigits(0x10), 2);
    EXPECT_EQ(lm::CountHexDigits(UINT64_MAX), 16);
}

// The first argument is a power of ten; a power without a letter, such as 1, gives the empty text.
// The flag picks the micro sign instead of "u" for -6.
TEST(SIPrefix, LettersByPower)
{
    EXPECT_EQ(lm::SIPrefix(3, false), L"k");
    EXPECT_EQ(lm::SIPrefix(-6, false), L"u");
    EXPECT_EQ(lm::SIPrefix(-6, true), L"\u00B5");
    EXPECT_EQ(lm::SIPrefix(24, false), L"Y");
    EXPECT_EQ(lm::SIPrefix(1, false), L"");
    EXPECT_EQ(lm::SIPrefix(0, false), L"");
}

// The flag allows a negative number to be cut to the asked digits, but only if its sign survives.
// Cut to two digits, -1 is ff, whereas -200 would become 38, which reads as 56, so all sixteen
// digits are written. A count of 3 also falls back to sixteen digits.
TEST(HexText, FixedDigits)
{
    EXPECT_EQ(lm::FormatHexFixed(255, 4, false), L"0x00ff");
    EXPECT_EQ(lm::FormatHexFixed(-1, 2, true), L"0xff");
    EXPECT_EQ(lm::FormatHexFixed(-1, 2, false), L"0xffffffffffffffff");
    EXPECT_EQ(lm::FormatHexFixed(-200, 2, true), L"0xffffffffffffff38") << "does not fit two digits";
    EXPECT_EQ(lm::FormatHexFixed(1, 3, false), L"0x0000000000000001");
    EXPECT_EQ(lm::FormatSignedWithHex(255, 2), L"255 (0xff)");
    EXPECT_EQ(lm::FormatSignedWithHex(-1, 4), L"-1 (0xffff)");
    EXPECT_EQ(lm::FormatUnsignedWithHex(255, 4), L"255 (0x00ff)");
    EXPECT_EQ(lm::CutToHexDigits(4, -1), 0xFFFF);
    EXPECT_EQ(lm::CutToHexDigits(16, -1), -1);
    EXPECT_EQ(lm::CutToHexDigits(2, 0x7F), 0x7F);
}

// The plus sign is left out for zero, and a group size of 0 turns grouping off. INT64_MIN has no
// positive counterpart in its type, so its digits have to come from an unsigned magnitude.
TEST(DecimalWriters, SignsAndGrouping)
{
    EXPECT_EQ(lm::FormatSignedDecimal(-1234567, 0, 3, L","), L"-1,234,567");
    EXPECT_EQ(lm::FormatSignedDecimal(1234, lm::kFormatPlusSign, 3, L"'"), L"+1'234");
    EXPECT_EQ(lm::FormatSignedDecimal(0, lm::kFormatPlusSign, 3, L","), L"0");
    EXPECT_EQ(lm::FormatSignedDecimal(INT64_MIN, 0, 0, L","), L"-9223372036854775808");
    EXPECT_EQ(lm::FormatSignedDecimal(123, 0, 3, L","), L"123");
    EXPECT_EQ(lm::FormatUnsignedDecimal(UINT64_MAX, 0, 3, L"."), L"18.446.744.073.709.551.615");
}

// The second argument is the least number of digits, the third the least width of the whole text.
// That width counts separators and sign: nine places hold 0000_0001, and five hold +001a, with the
// zeros filled in after the sign.
TEST(HexWriters, FlagsWidthAndGrouping)
{
    EXPECT_EQ(lm::FormatUnsignedHex(0xABC, 4, 0, 0, 0, L""), L"0abc");
    EXPECT_EQ(lm::FormatUnsignedHex(0xABC, 0, 6, lm::kFormatUpperCase, 0, L""), L"   ABC");
    EXPECT_EQ(lm::FormatUnsignedHex(0xABC, 0, 6, lm::kFormatZeroFill, 0, L""), L"000abc");
    EXPECT_EQ(lm::FormatUnsignedHex(0x12345678, 0, 0, 0, 4, L"_"), L"1234_5678");
    EXPECT_EQ(lm::FormatUnsignedHex(0x1, 0, 9, lm::kFormatZeroFill, 4, L"_"), L"0000_0001");
    EXPECT_EQ(lm::FormatSignedHex(-1, -2, 0, lm::kFormatSignedMagnitude, 0, L""), L"-01");
    EXPECT_EQ(lm::FormatSignedHex(-1, 2, 0, lm::kFormatCutNegative, 0, L""), L"ff");
    EXPECT_EQ(lm::FormatSignedHex(-1, 2, 0, 0, 0, L""), L"ffffffffffffffff");
    EXPECT_EQ(lm::FormatSignedHex(26, 0, 5, lm::kFormatPlusSign | lm::kFormatZeroFill, 0, L""), L"+001a");
}

// Rounding works on the magnitude, so -1.5 becomes -2, and a result of zero loses its minus sign.
// Groups are counted from the point in both directions, which splits the decimals 1250 into "125
// 0". A count of -1 gives nine decimals, and the last argument is a letter written in front of the
// decimal point.
TEST(WriteFixed, RoundingTrimmingAndGrouping)
{
    EXPECT_EQ(lm::WriteFixed(2.345, 2, 0), L"2.35");
    EXPECT_EQ(lm::WriteFixed(-1.5, 0, 0), L"-2") << "magnitude rounded half up";
    EXPECT_EQ(lm::WriteFixed(1.5, 3, lm::kFormatPlusSign), L"+1.500");
    EXPECT_EQ(lm::WriteFixed(1.5, 3, lm::kFormatTrimZeros), L"1.5");
    EXPECT_EQ(lm::WriteFixed(2.0, 3, lm::kFormatTrimZeros), L"2");
    EXPECT_EQ(lm::WriteFixed(2.0, 3, lm::kFormatTrimZeros | lm::kFormatKeepPoint), L"2.");
    EXPECT_EQ(lm::WriteFixed(-0.0001, 2, 0), L"0.00");
    EXPECT_EQ(lm::WriteFixed(1234567.125, 4, 0, 3, L" "), L"1 234 567.125 0");
    EXPECT_EQ(lm::WriteFixed(0.5, -1, 0), L"0.500000000");
    EXPECT_EQ(lm::WriteFixed(3.25, 2, 0, 0, L"", L",", L'm'), L"3m,25");
}

// The full form always has a sign and at least three digits; the compact form drops the plus sign
// and the leading zeros.
TEST(FormatExponent, FullAndCompact)
{
    EXPECT_EQ(lm::FormatExponent(123, false), L"+123");
    EXPECT_EQ(lm::FormatExponent(123, true), L"123");
    EXPECT_EQ(lm::FormatExponent(-5, false), L"-005");
    EXPECT_EQ(lm::FormatExponent(-5, true), L"-5");
    EXPECT_EQ(lm::FormatExponent(5, false), L"+005");
    EXPECT_EQ(lm::FormatExponent(-12, true), L"-12");
}

// A small precision counts decimals, -1 writes only the digits needed, and 104 asks for four
// significant digits, so 123.456 becomes 123.5. The number 1e-320 lies below the smallest normal
// double and is written as zero. Replacement texts for infinity still get their sign.
TEST(FormatReal, PrecisionModes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(lm::FormatReal(nan, 2, 0), L"nan");
    EXPECT_EQ(lm::FormatReal(HUGE_VAL, 2, lm::kFormatPlusSign, 0, L"", L"NaN", L"Inf"), L"+Inf");
    EXPECT_EQ(lm::FormatReal(-HUGE_VAL, 2, 0, 0, L"", L"NaN", L"Inf"), L"-Inf");
    EXPECT_EQ(lm::FormatReal(3.14159, 2, 0), L"3.14");
    EXPECT_EQ(lm::FormatReal(0.1, -1, 0), L"0.1");
    EXPECT_EQ(lm::FormatReal(123.456, 104, 0), L"123.5") << "four significant digits";
    EXPECT_EQ(lm::FormatReal(0.0, 3, 0), L"0.000");
    EXPECT_EQ(lm::FormatReal(0.0, -1, 0), L"0");
    EXPECT_EQ(lm::FormatReal(1e-320, 104, 0), L"0.0");
    EXPECT_EQ(lm::FormatReal(0.0, 104, lm::kFormatZeroWithThreeDecimals), L"0.000");
    EXPECT_EQ(lm::FormatReal(-0.001, 2, 0), L"0.00");
    EXPECT_EQ(lm::FormatReal(2.5, 1, lm::kFormatWithExponent), L"2.5e+000");
    EXPECT_EQ(lm::FormatReal(2.5, 1, lm::kFormatWithExponent | lm::kFormatUpperCase | lm::kFormatCompactExponent |
                                          lm::kFormatBlankBeforeExponent),
              L"2.5 E0");
    EXPECT_EQ(lm::FormatReal(2.5, 1, lm::kFormatWithExponent | lm::kFormatTimesTenExponent), L"2.5\u00B710^+000");
}

// Seconds must be rounded before they are split: 59.999 with two decimals is 60.00 and has to
// become a full minute. 3723.5 is 3600 + 120 + 3.5, hence 1:02:03.5. Whole days are cut toward
// zero, so -100 seconds are 0 days, and a negative duration carries one sign in front of
// everything.
TEST(Durations, HoursMinutesSeconds)
{
    EXPECT_EQ(lm::FormatHms(3723.5, 1, 0), L"1:02:03.5");
    EXPECT_EQ(lm::FormatHms(3723.5, -1, 0), L"1:02:03.5");
    EXPECT_EQ(lm::FormatHms(59.999, 2, 0), L"0:01:00.00") << "the carry reaches the minutes";
    EXPECT_EQ(lm::FormatHms(-90, 0, 0), L"-0:01:30");
    EXPECT_EQ(lm::FormatHms(90, 0, lm::kFormatPlusSign), L"+0:01:30");
    EXPECT_EQ(lm::FormatHms(-0.0004, 3, 0), L"0:00:00.000");
    EXPECT_EQ(lm::FormatHms(36000000, 0, 0, 3, L","), L"10,000:00:00");
    EXPECT_EQ(lm::FormatHms(std::numeric_limits<double>::quiet_NaN(), 0, 0), L"nan");
    EXPECT_EQ(lm::FormatHms(-HUGE_VAL, 0, 0), L"-inf");
    EXPECT_EQ(lm::FormatDays(86400 * 3 + 5, 0), L"3");
    EXPECT_EQ(lm::FormatDays(-86400 * 2, 0), L"-2");
    EXPECT_EQ(lm::FormatDays(-100, 0), L"0");
    EXPECT_EQ(lm::FormatDaysHms(86400 + 3661, 0, 0), L"1d 1:01:01");
    EXPECT_EQ(lm::FormatDaysHms(-(86400 + 61), 0, 0), L"-1d 0:01:01");
}

// Dates count seconds from 1970-01-01, and 1709164800 is 19782 whole days. Times before that must
// round down to the day: -1 belongs to 1969-12-31, where cutting toward zero would give
// 1970-01-01.
TEST(Dates, CalendarTexts)
{
    EXPECT_EQ(lm::FormatDate(0), L"1970-01-01");
    EXPECT_EQ(lm::FormatDate(1709164800), L"2024-02-29");
    EXPECT_EQ(lm::FormatDate(-1), L"1969-12-31");
    EXPECT_EQ(lm::FormatDate(std::numeric_limits<double>::quiet_NaN()), L"NaN");
    EXPECT_EQ(lm::FormatDate(HUGE_VAL), L"Inf");
    EXPECT_EQ(lm::FormatDate(-HUGE_VAL), L"-Inf");
    EXPECT_EQ(lm::FormatDate(1e300), L"invalid");
    EXPECT_EQ(lm::FormatDateTime(1709208000, 0, 0), L"2024-02-29 12:00:00");
    EXPECT_EQ(lm::FormatDateTime(1709164805.25, 2, 0), L"2024-02-29 00:00:05.25");
    EXPECT_EQ(lm::FormatDateTime(-1, 0, 0), L"1969-12-31 23:59:59");
    EXPECT_EQ(lm::FormatDateTime(-0.5, 1, 0), L"1969-12-31 23:59:59.5") << "date and time of day agree";
}

// The width includes the prefix, a null text stays empty whatever the width, and the padded result
// ends at 255 characters. Splitting leaves the minus sign in the text before the number and
// accepts a comma as the decimal point even when no digits follow.
TEST(TextHelpers, PaddingAndNumberParts)
{
    EXPECT_EQ(lm::PadText(L"42", L"0x", true, 6), L"  0x42");
    EXPECT_EQ(lm::PadText(L"42", L"0x", false, -3), L"42");
    EXPECT_EQ(lm::PadText(nullptr, L"0x", true, 6), L"");
    EXPECT_EQ(lm::PadText(L"x", nullptr, false, 1000).size(), 255u);
    EXPECT_EQ(lm::PadLeft(4, 0, L"ab"), L"  ab");
    EXPECT_EQ(lm::PadLeft(4, L'%', L"ab"), L"   ab");

    const lm::NumberTextParts parts = lm::SplitNumberText(L"U = -12.50 V");
    EXPECT_EQ(parts.before, L"U = -");
    EXPECT_EQ(parts.integerDigits, L"12");
    EXPECT_EQ(parts.decimalPoint, L".");
    EXPECT_EQ(parts.fractionDigits, L"50");
    EXPECT_EQ(parts.after, L" V");
    EXPECT_EQ(lm::SplitNumberText(L"none").before, L"none");
    EXPECT_EQ(lm::SplitNumberText(L"7,").decimalPoint, L",");
    EXPECT_EQ(lm::SplitNumberText(L"7,").after, L"");
}

// Rounding to an unsigned integer saturates: negative numbers and NaN give 0, 1e30 gives the
// maximum. A plain cast would be undefined for these.
TEST(TextHelpers, RoundingAndDigits)
{
    EXPECT_EQ(lm::RoundToUInt64(2.5), 3u);
    EXPECT_EQ(lm::RoundToUInt64(-0.6), 0u);
    EXPECT_EQ(lm::RoundToUInt64(1e30), UINT64_MAX);
    EXPECT_EQ(lm::RoundToUInt64(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_TRUE(lm::IsHexDigit(L'f'));
    EXPECT_FALSE(lm::IsHexDigit(L'g'));
    EXPECT_EQ(lm::HexDigitChar(11, true, L'?'), L'B');
    EXPECT_EQ(lm::HexDigitChar(11, false, L'?'), L'b');
    EXPECT_EQ(lm::HexDigitChar(16, false, L'?'), L'?');
    EXPECT_EQ(lm::MapFormatCode(2), 5);
    EXPECT_EQ(lm::MapFormatCode(3), 4);
    EXPECT_EQ(lm::MapFormatCode(7), 7);
    EXPECT_TRUE(lm::IsBelowSmallestNormal(-DBL_MIN / 2));
    EXPECT_EQ(lm::SelectText(false, L"a", L"b"), L"b");
}

// The "C" locale defines no thousands separator, so the comma comes from the function's own
// fallback.
TEST(LocaleConventions, CLocaleFallbacks)
{
    EXPECT_EQ(lm::GetDecimalPoint(), L".");
    EXPECT_EQ(lm::GetThousandsSeparator(), L",");
}

} // namespace
