/*
 * Checks the number, date and duration parsers of lm with tables of texts, each row stating the
 * value, the error flag and whether the whole text was used. The plain integer and double parsers
 * are called with a fallback other than 0 (7, 9 or -7.0), so a row tells an error, which returns
 * the fallback, from a text that holds no number, which returns 0 without an error. Decimal
 * integers are also compared with wcstoll and wcstoull at run time. The time parsers share one
 * helper that runs each row through the narrow and the wide overload. The remaining tests cover
 * the digit, keyword, calendar, locale and clock helpers.
 */
#include "core/lmparse.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <limits>

namespace {

// The consumed count runs from the start of the text and includes leading blanks, so "  42" gives
// 4. It falls back to 0 when no digit follows, even after three blanks.
struct Int64Case {
    const wchar_t* text;
    int radix;
    int64_t value;
    size_t consumed;
    bool error;
    bool complete;
};

TEST(ParseInt64, Cases)
{
    // Base 16 accepts any pattern of 64 bits and reads it as signed: sixteen F digits give -1. A
    // seventeenth digit no longer fits, so that row expects the fallback 7, yet its digits still
    // count as consumed and the text as complete.
    const Int64Case cases[] = {
        {L"  42", 10, 42, 4, false, true},
        {L"42 ", 10, 42, 2, false, false},
        {L"-42", 10, -42, 3, false, true},
        {L"abc", 10, 0, 0, false, false},
        {L"", 10, 0, 0, false, false},
        {L"   ", 10, 0, 0, false, false},
        {L"99999999999999999999", 10, 7, 20, true, true},
        {L"-9223372036854775808", 10, INT64_MIN, 20, false, true},
        {L"ff", 16, 255, 2, false, true},
        {L"-ff", 16, -255, 3, false, true},
        {L"FFFFFFFFFFFFFFFF", 16, -1, 16, false, true},
        {L"1FFFFFFFFFFFFFFFF", 16, 7, 17, true, true},
        {L"0x10", 0, 16, 4, false, true},
        {L"010", 0, 8, 3, false, true},
        {L"12abc", 10, 12, 2, false, false},
    };
    for (const Int64Case& c : cases) {
        const lm::Int64ParseResult r = lm::ParseInt64(c.text, c.radix, 7);
        EXPECT_EQ(r.value, c.value) << "'" << c.text << "'";
        EXPECT_EQ(r.consumed, c.consumed) << "'" << c.text << "'";
        EXPECT_EQ(r.error, c.error) << "'" << c.text << "'";
        EXPECT_EQ(r.complete, c.complete) << "'" << c.text << "'";
        // The result repeats the radix that was asked for. The rows with radix 0 therefore expect
        // 0 here, not the 16 or 8 that the prefix selected.
        EXPECT_EQ(r.radix, c.radix);
    }
    // A null text is an error and returns the fallback, unlike the empty text in the table, which
    // returns 0 without an error.
    const lm::Int64ParseResult missing = lm::ParseInt64(static_cast<const wchar_t*>(nullptr), 10, 3);
    EXPECT_TRUE(missing.error);
    EXPECT_EQ(missing.value, 3);
}

TEST(ParseInt64, LeavesTheErrorNumberAsItWas)
{
    // EDOM is not what an overflowing conversion sets (that is ERANGE), so both a leaked ERANGE
    // and an errno reset to 0 would show in the comparison.
    errno = EDOM;
    lm::ParseInt64(L"99999999999999999999", 10, 0);
    EXPECT_EQ(errno, EDOM);
}

// Decimals are read exactly as the C library reads them, whatever path the
// reader takes for them.
TEST(ParseInt64, DecimalsAreReadAsTheCLibraryReadsThem)
{
    // The lengths cluster around 18 and 19 digits because 18 digits fit in 64 signed bits whatever
    // they are, while 19 may not: 9223372036854775807 is the last value that fits. The other rows
    // try doubled signs, trailing characters, leading zeros and a digit outside ASCII.
    const wchar_t* const texts[] = {
        L"0", L"-0", L"+7", L"007", L"123456789012345678", L"-123456789012345678", L"999999999999999999",
        L"1234567890123456789", L"-9223372036854775808", L"9223372036854775807", L"9223372036854775808",
        L"00000000000000000000001", L"5x", L"5-", L" \t5", L"\n-5 ", L"12 ", L"-", L"+", L"--5", L"+-5",
        L"1.5", L"1e3", L"\u0663", L"5\u0663", L"", L"x",
    };
    for (const wchar_t* text : texts) {
        const wchar_t* start = text;
        while (std::iswspace(static_cast<wint_t>(*start)))
            ++start;
        wchar_t* end = nullptr;
        // The C library sets errno on overflow but does not clear it on success, so it has to be
        // zeroed before each reference call.
        errno = 0;
        const long long expected = std::wcstoll(start, &end, 10);
        const bool overflow = errno != 0;
        // Without digits wcstoll sets end to the pointer it was given, here start. Testing for
        // that keeps skipped blanks from being counted as consumed.
        const size_t consumed = end == start ? 0 : static_cast<size_t>(end - text);
        const lm::Int64ParseResult r = lm::ParseInt64(text, 10, 7);
        EXPECT_EQ(r.value, overflow ? 7 : expected) << "'" << text << "'";
        EXPECT_EQ(r.consumed, consumed) << "'" << text << "'";
        EXPECT_EQ(r.error, overflow) << "'" << text << "'";
        EXPECT_EQ(r.complete, consumed > 0 && text[consumed] == 0) << "'" << text << "'";

        errno = 0;
        // This call gets the unskipped text, so end equals text when nothing converts and the
        // difference below is 0 without a special case. A minus sign is accepted and wraps modulo
        // 2^64. None of the texts begins with # or 0x, which ParseUInt64 would read as hexadecimal
        // even with radix 10.
        const unsigned long long expectedUnsigned = std::wcstoull(text, &end, 10);
        const bool overflowUnsigned = errno != 0;
        const lm::UInt64ParseResult u = lm::ParseUInt64(text, 10, 9);
        EXPECT_EQ(u.value, overflowUnsigned ? 9 : expectedUnsigned) << "'" << text << "'";
        EXPECT_EQ(u.consumed, static_cast<size_t>(end - text)) << "'" << text << "'";
        EXPECT_EQ(u.error, overflowUnsigned) << "'" << text << "'";
    }
}

// For a text with a prefix the consumed count starts after the prefix: "0x1A" expects 2, whereas
// ParseInt64 with radix 0 counts all four characters of "0x10".
struct UInt64Case {
    const wchar_t* text;
    int radix;
    uint64_t value;
    size_t consumed;
    bool error;
    bool complete;
};

TEST(ParseUInt64, PrefixesAndWrapping)
{
    // A leading # or 0x overrides the radix 10 passed in: 1A is read as 1 * 16 + 10 = 26. A bare
    // "0x" has no digits after it and yields 0 with nothing consumed. "-1" wraps to the largest
    // value, and one more than that value overflows to the fallback 9.
    const UInt64Case cases[] = {
        {L"#1A", 10, 26, 2, false, true},
        {L"0x1A", 10, 26, 2, false, true},
        {L"0X1a", 10, 26, 2, false, true},
        {L"-1", 10, UINT64_MAX, 2, false, true},
        {L"18446744073709551615", 10, UINT64_MAX, 20, false, true},
        {L"18446744073709551616", 10, 9, 20, true, true},
        {L" #1A", 10, 0, 0, false, false},  // the prefix counts only as the very first characters
        {L"0x", 10, 0, 0, false, false},
        {L"12 ", 10, 12, 2, false, false},
    };
    for (const UInt64Case& c : cases) {
        const lm::UInt64ParseResult r = lm::ParseUInt64(c.text, c.radix, 9);
        EXPECT_EQ(r.value, c.value) << "'" << c.text << "'";
        EXPECT_EQ(r.consumed, c.consumed) << "'" << c.text << "'";
        EXPECT_EQ(r.error, c.error) << "'" << c.text << "'";
        EXPECT_EQ(r.complete, c.complete) << "'" << c.text << "'";
    }
}

// The options are bits. Bit 4 admits the "1.#INF" forms: with 6 the text is infinite, with 2
// reading stops after "1." and yields 1.0. Bit 8 admits unit prefixes: "3k" is 3000 with 8, but 3
// and incomplete with 6.
struct DoubleCase {
    const wchar_t* text;
    unsigned options;
    double value; // NaN means any NaN
    bool error;
    bool complete;
};

TEST(ParseDouble, WordsHashWordsAndPrefixes)
{
    const double inf = HUGE_VAL;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Out of range counts in both directions: 1e999 and 1e-999 each report an error and return the
    // fallback -7.0, with the text still complete. In "2da" both letters belong to the prefix for
    // ten, giving 2 * 10 = 20; stopping at the d would give another factor and leave the a unread.
    const DoubleCase cases[] = {
        {L"-inf", 6, -inf, false, true},
        {L"+Infinity", 6, inf, false, true},
        {L"INF", 6, inf, false, true},
        {L"nan(ind)", 6, nan, false, true},
        {L"-nan(ind)", 6, nan, false, true},
        {L"nan(snan)", 6, nan, false, true},
        {L"nan123", 6, nan, false, true},
        {L"qnan", 6, nan, false, true},
        {L"1.#QNAN", 6, nan, false, true},
        {L"1.#INF", 6, inf, false, true},
        {L"-1.#INF", 6, -inf, false, true},
        {L"-1.#IND", 6, nan, false, true},
        {L"1.#INF", 2, 1.0, false, false},
        {L"12.5", 6, 12.5, false, true},
        {L"  12.5", 6, 12.5, false, true},
        {L"12.5 ", 6, 12.5, false, false},
        {L"abc", 6, 0.0, false, false},
        {L"1e999", 6, -7.0, true, true},
        {L"-1e999", 6, -7.0, true, true},
        {L"1e-999", 6, -7.0, true, true},
        {L"3k", 8, 3000.0, false, true},
        {L"2da", 8, 20.0, false, true},
        {L"5\u00B5", 8, 5e-6, false, true},
        {L"3k", 6, 3.0, false, false},
        {L"1.5", 1, 1.5, false, true},
    };
    for (const DoubleCase& c : cases) {
        const lm::DoubleParseResult r = lm::ParseDouble(c.text, -7.0, c.options);
        // NaN compares unequal to itself, so these rows need isnan. The sign and payload of the
        // NaN are not compared.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(r.value)) << "'" << c.text << "'";
        } else {
            EXPECT_DOUBLE_EQ(r.value, c.value) << "'" << c.text << "'";
        }
        EXPECT_EQ(r.error, c.error) << "'" << c.text << "'";
        EXPECT_EQ(r.complete, c.complete) << "'" << c.text << "'";
    }
}

TEST(RadixNotation, BadTextsAreClearedAndNeverMatch)
{
    // An empty text, one of 16 characters and a single null character each leave a notation
    // without a radix, although 16 was passed in.
    EXPECT_FALSE(lm::RadixNotation(L"", 16, 0).HasRadix());
    EXPECT_FALSE(lm::RadixNotation(std::wstring(16, L'x'), 16, 0).HasRadix());
    EXPECT_FALSE(lm::RadixNotation(L'\0', 16, 0).HasRadix());
    const lm::RadixNotation two(L'0', L'x', 16, lm::RadixNotation::kPrefix);
    EXPECT_EQ(two.Text(), L"0x");
    EXPECT_TRUE(two.IsPrefix());
    EXPECT_TRUE(lm::RadixNotation(L'h', 16, lm::RadixNotation::kSuffix).IsSuffix());
    // Set number 3 yields an empty list rather than an error.
    EXPECT_EQ(lm::RadixNotationList(3).Items().size(), 0u);

    // Add appends the items of another list, so notations of set 0 and set 1 can be recognised
    // together.
    lm::RadixNotationList list(0);
    list.Add(lm::RadixNotationList(1));
    EXPECT_EQ(list.Items().size(), 8u);
}

TEST(ParseWithNotation, PrefixesSuffixesAndBitWidth)
{
    // The set picks the notations tried: the rows of set 0 use prefixes such as 0x, those of set 1
    // suffixes such as h, those of set 2 the prefix #x.
    struct Case {
        int set;
        const wchar_t* text;
        int hexBitWidth;
        int64_t value;
        bool error;
        bool complete;
    };
    // With a width of 8, FF has its top bit set and becomes 255 - 256 = -1, while 7F stays 127.
    // 1FF does not fit in 8 bits: the row expects an error but still the value 511, not the
    // fallback 99. Width 0 leaves the full 64 bits in use, so sixteen F digits give -1.
    const Case cases[] = {
        {1, L"FFh", 0, 255, false, true},
        {1, L"101b", 0, 5, false, true},
        {1, L"17o", 0, 15, false, true},
        {1, L"-10h", 0, -16, false, true},
        {1, L"123", 0, 123, false, true},
        {1, L"12z", 0, 12, false, false},
        {0, L"0x10", 0, 16, false, true},
        {0, L"0B101", 0, 5, false, true},
        {0, L"  +0o17 ", 0, 15, false, false},
        {2, L"#xFF", 8, -1, false, true},
        {2, L"#x7F", 8, 127, false, true},
        {2, L"#x1FF", 8, 511, true, true},
        {2, L"#xFFFFFFFFFFFFFFFF", 0, -1, false, true},
    };
    for (const Case& c : cases) {
        const lm::Int64ParseResult r =
            lm::ParseInt64WithNotation(c.text, lm::RadixNotationList(c.set), c.hexBitWidth, 99);
        EXPECT_EQ(r.value, c.value) << "'" << c.text << "'";
        EXPECT_EQ(r.error, c.error) << "'" << c.text << "'";
        EXPECT_EQ(r.complete, c.complete) << "'" << c.text << "'";
    }
    // A null text still reports radix 10 next to the error and the fallback.
    const lm::Int64ParseResult missing = lm::ParseInt64WithNotation(nullptr, lm::RadixNotationList(0), 0, 4);
    EXPECT_TRUE(missing.error);
    EXPECT_EQ(missing.value, 4);
    EXPECT_EQ(missing.radix, 10);
}

TEST(ParseWithNotation, UnsignedTakesOnlyAPlusSign)
{
    const lm::RadixNotationList hex(0);
    EXPECT_EQ(lm::ParseUInt64WithNotation(L"+0xFFFFFFFFFFFFFFFF", hex, 1).value, UINT64_MAX);
    // The minus sign is not accepted here, so nothing is read: 0, incomplete, and not the fallback
    // 1. ParseUInt64 differs, as it wraps "-1" to the largest value.
    const lm::UInt64ParseResult negative = lm::ParseUInt64WithNotation(L"-5", hex, 1);
    EXPECT_EQ(negative.value, 0u);
    EXPECT_FALSE(negative.complete);
    const lm::UInt64ParseResult overflow = lm::ParseUInt64WithNotation(L"0x1FFFFFFFFFFFFFFFF", hex, 1);
    EXPECT_TRUE(overflow.error);
    EXPECT_EQ(overflow.value, 1u);
}

TEST(ClassifyNumberText, SyntaxClasses)
{
    // The expected class is 5 for a finite number without a minus sign, 6 for one with it, 1 for
    // infinity, 4 for NaN and 0 for no number. A separator of 0 on entry lets the text decide
    // between point and comma.
    struct Case {
        const wchar_t* text;
        wchar_t separator;
        int expected;
        size_t end;
        wchar_t separatorAfter;
    };
    // Once a separator is given, the other character ends the number: "1,5" with a point stops
    // after 1 character. "1e" is class 0 with end at the start, so an exponent without digits
    // rejects the whole text instead of leaving the 1.
    const Case cases[] = {
        {L"12.5", 0, 5, 4, L'.'},
        {L"-12,5x", 0, 6, 5, L','},
        {L",5", 0, 5, 2, L','},
        {L".", 0, 0, 0, 0},
        {L"1e", 0, 0, 0, 0},
        {L"1e-3", 0, 5, 4, 0},
        {L"inf", 0, 1, 3, 0},
        {L"-NaN", 0, 4, 4, 0},
        {L"1.#INF", L'.', 1, 6, L'.'},
        {L"-1.#IND", L'.', 4, 7, L'.'},
        {L"1,5", L'.', 5, 1, L'.'},
        {L"x", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The separator is read and written by the call, so each row needs its own copy.
        wchar_t separator = c.separator;
        const wchar_t* end = nullptr;
        EXPECT_EQ(lm::ClassifyNumberText(c.text, separator, &end), c.expected) << "'" << c.text << "'";
        // The end pointer is set even when no number is found. It then equals the start of the
        // text, which is why this subtraction works for the rows of class 0.
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.end) << "'" << c.text << "'";
        EXPECT_EQ(separator, c.separatorAfter) << "'" << c.text << "'";
    }
    char narrowSeparator = 0;
    // The narrow overload also accepts a null end pointer.
    EXPECT_EQ(lm::ClassifyNumberText("-3.5", narrowSeparator, nullptr), 6);
}

// Value and complete matter only in rows without an error; in the others they are fillers that the
// helper does not compare.
struct TimeCase {
    const char* text;
    double value;
    bool error;
    bool complete;
};

void ExpectTimeCases(const TimeCase* cases, size_t count, lm::DoubleParseResult (*narrow)(const char*),
                     lm::DoubleParseResult (*wide)(const wchar_t*))
{
    for (size_t i = 0; i < count; ++i) {
        const TimeCase& c = cases[i];
        // Widening character by character is enough because the tables hold plain ASCII.
        const std::wstring wideText(c.text, c.text + std::strlen(c.text));
        for (const lm::DoubleParseResult& r : {narrow(c.text), wide(wideText.c_str())}) {
            EXPECT_EQ(r.error, c.error) << "'" << c.text << "'";
            if (!c.error) {
                EXPECT_DOUBLE_EQ(r.value, c.value) << "'" << c.text << "'";
                EXPECT_EQ(r.complete, c.complete) << "'" << c.text << "'";
            }
        }
    }
}

TEST(ParseDuration, MinutesSecondsAndHours)
{
    // Two fields are minutes and seconds, three are hours, minutes and seconds: 1:02:03.5 is 3600
    // + 120 + 3.5 = 3723.5. The leading field may exceed 59, as in 100:00, but seconds of 60 are
    // an error, and so is a single field without a colon.
    const TimeCase cases[] = {
        {"1:30", 90, false, true},
        {"1:02:03.5", 3723.5, false, true},
        {" -1:30", -90, false, true},
        {"100:00", 6000, false, true},
        {"0:00.", 0, false, true},
        {"1:30 ", 90, false, false},
        {"1:60", 0, true, false},
        {"1:00:60", 0, true, false},
        {"90", 0, true, false},
        {"1:2:3:4", 0, true, false},
        {"1::3", 0, true, false},
        {"", 0, true, false},
    };
    // ParseDuration is overloaded; the type of each parameter selects the narrow or the wide
    // function, so the same name is passed twice.
    ExpectTimeCases(cases, std::size(cases), &lm::ParseDuration, &lm::ParseDuration);
}

TEST(ParseDate, CalendarDaysAndTimes)
{
    // Dates become seconds since 1970-01-01: 2024-02-29 is day 19782, and 19782 * 86400 =
    // 1709164800. A time with two fields is read as minutes and seconds, so "12:00" adds 720 and
    // not 43200. Letters directly after the day are ignored, whereas a further digit, a point or a
    // blank makes the text an error. The first dash may stand alone, the second may not.
    const TimeCase cases[] = {
        {"2024-02-29", 1709164800, false, true},
        {"20240229", 1709164800, false, true},
        {"2024-0229", 1709164800, false, true},
        {"2024-02-29T12:00:00", 1709208000, false, true},
        {"2024-02-29 12:00", 1709164800 + 720, false, true},
        {"1970-01-01", 0, false, true},
        {"1969-12-31", -86400, false, true},
        {"2024-02-29xyz", 1709164800, false, true},
        {"202402-29", 0, true, false},
        {"2024-13-01", 0, true, false},
        {"2024-00-01", 0, true, false},
        {"2023-02-29", 0, true, false},
        {"2024-04-31", 0, true, false},
        {"2501-01-01", 0, true, false},
        {"2024-02-291", 0, true, false},
        {"2024-02-29.5", 0, true, false},
        {"2024-02-29 ", 0, true, false},
        {"2024-02-29T24:00:00", 0, true, false},
        {"24-02-29", 0, true, false},
    };
    ExpectTimeCases(cases, std::size(cases), &lm::ParseDate, &lm::ParseDate);
}

TEST(ParseDays, WholeDaysAndTimeOfDay)
{
    // A time of day that is out of range, as in "3d25:00:00", does not spoil the days: 3 * 86400
    // is returned without an error and only complete turns false. An unknown letter after the days
    // is an error.
    const TimeCase cases[] = {
        {"3", 3 * 86400, false, true},
        {" 2", 2 * 86400, false, true},
        {"3d1:00", 3 * 86400 + 60, false, true},
        {"3d12:00:00", 3 * 86400 + 43200, false, true},
        {"3d", 3 * 86400, false, false},
        {"3d25:00:00", 3 * 86400, false, false},
        {"3x", 0, true, false},
    };
    ExpectTimeCases(cases, std::size(cases), &lm::ParseDaysDuration, &lm::ParseDaysDuration);

    EXPECT_DOUBLE_EQ(lm::ParseDays(L"0x10").value, 16 * 86400.0) << "automatic radix in the wide form";
    EXPECT_TRUE(lm::ParseDays(L"99999999999999999999").error);
    EXPECT_DOUBLE_EQ(lm::ParseDays("010").value, 10 * 86400.0) << "decimal in the narrow form";
    // The narrow form clamps a huge count to the largest signed 32-bit value and reports no error,
    // while the wide form above reports one.
    const lm::DoubleParseResult narrowHuge = lm::ParseDays("99999999999999999999");
    EXPECT_FALSE(narrowHuge.error);
    EXPECT_DOUBLE_EQ(narrowHuge.value, 2147483647.0 * 86400.0);
}

TEST(WideHelpers, DigitsKeywordsAndCalendar)
{
    EXPECT_EQ(lm::DigitValue(L'7'), 7);
    EXPECT_EQ(lm::DigitValue(L'z'), 35);
    EXPECT_EQ(lm::DigitValue(L'-'), -1);
    EXPECT_EQ(lm::HexDigitValueOr(L'g', -5), -5);
    EXPECT_EQ(lm::HexDigitValueOr(L'F', -5), 15);
    const wchar_t* text = L"1012x";
    // In radix 2 the digits 1, 0 and 1 are skipped and the 2 ends the run. Radix 37 has no digit
    // set, as digit values end at 35 for z, and yields null.
    EXPECT_EQ(lm::SkipDigits(text, 2), text + 3);
    EXPECT_EQ(lm::SkipDigits(text, 37), nullptr);
    EXPECT_TRUE(lm::StartsWithWordNoCase(L"INFinity", L"inf", 3));
    EXPECT_TRUE(lm::StartsWithWordNoCase(L"x", L"abc", 0));
    EXPECT_FALSE(lm::StartsWithWordNoCase(L"in", L"inf", 3));
    // The result is the length matched, with 0 for no match. The longer word has to win: stopping
    // at "inf" would give 3 instead of 8, and "nan" would give 3 instead of 4 for NANQ.
    EXPECT_EQ(lm::MatchKeyword(lm::kInfinityWords, 2, L"Infinity!"), 8u);
    EXPECT_EQ(lm::MatchKeyword(lm::kNaNWords, 7, L"NANQ"), 4u);
    EXPECT_EQ(lm::MatchKeyword(lm::kNaNWordsNarrow, 7, "none"), 0u);
    EXPECT_EQ(lm::TextLength(static_cast<const wchar_t*>(nullptr)), 0u);
    EXPECT_EQ(lm::DaysFromCivil(1970, 1, 1), 0);
    // Thirty years of 365 days plus 7 leap days make 10957; January and the leap February of 2000
    // add 60.
    EXPECT_EQ(lm::DaysFromCivil(2000, 3, 1), 11017);
    EXPECT_EQ(lm::DaysFromCivil(1601, 1, 1), -134774);
    // The length starts at 9 so that the check below proves it is written even when no prefix
    // matches. The factor is then 1.0, which leaves a product unchanged.
    size_t length = 9;
    EXPECT_EQ(lm::ParseUnitPrefix(L"x", length), 1.0);
    EXPECT_EQ(length, 0u);
}

TEST(LocaleTexts, CLocale)
{
    // Holds while the process is in the "C" locale, which is where a C or C++ program starts until
    // setlocale changes it.
    EXPECT_EQ(lm::DecimalPoint(), L".");
    EXPECT_EQ(lm::ThousandsSeparator(), L"");
}

TEST(FileTime, CountsFrom1601InHundredNanoseconds)
{
    const uint64_t before = static_cast<uint64_t>(std::time(nullptr));
    const uint64_t fileTime = lm::GetCurrentFileTime();
    const uint64_t after = static_cast<uint64_t>(std::time(nullptr));
    // There are 10000000 units of 100 ns in a second, and 134774 days * 86400 = 11644473600
    // seconds between 1601 and 1970. The division drops the fraction, so the result can be
    // compared with the whole seconds read before and after.
    const uint64_t seconds = fileTime / 10000000ULL - 11644473600ULL;
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
}

} // namespace
