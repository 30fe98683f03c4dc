/*
 * Checks the functions that read numbers from text and the helpers for digits, separators and
 * string lists. The integer readers differ in how they treat number bases, ranges and failures,
 * and the tables set these differences side by side. Results that depend on the decimal point are
 * tested with a fixture that runs each test in the C locale and in a decimal-comma locale. Special
 * floating-point values are compared by their bit patterns, since NaN does not equal itself.
 */
#include "common.wx/lmxnumberparse.h"
#include "tests/common.wx/threadlocale_support.h"
#include "core/lmvariant.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Builds a text with a zero character inside. A C string literal cannot carry it, since the
// conversion to wxString stops at the first zero.
wxString WithNul(const char* before, const char* after)
{
    wxString text = before;
    text += wxUniChar(0);
    text += after;
    return text;
}

TEST(GetNumberBase, RecognisesTheHexadecimalMarksAndRemovesThem)
{
    // The mark is looked for at the very beginning or end, so "-0x10" counts as decimal.
    // Hexadecimal digits come back in upper case; a decimal text is left as it was. "H" alone is
    // hexadecimal with no digits left, which ParseULong then refuses.
    const struct {
        const char* text;
        int base;
        const char* rest;
    } cases[] = {
        {"#ff", 16, "FF"}, {"0xfF", 16, "FF"}, {"0XfF", 16, "FF"}, {"ffh", 16, "FF"},
        {"H", 16, ""},     {"010", 10, "010"}, {"", 10, ""},       {"-0x10", 10, "-0x10"},
    };
    for (const auto& c : cases) {
        // The function changes its argument, so each row works on its own copy.
        wxString text = c.text;
        EXPECT_EQ(lmx::GetNumberBase(text), c.base) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(ParseULong, ReadsDecimalAndMarkedHexadecimalTexts)
{
    const struct {
        // A wxString and not a C string, because the last row holds a zero character.
        wxString text;
        uint32_t expected;
        bool error;
    } cases[] = {
        {"0", 0, false},
        {"12", 12, false},
        {" 12", 12, false},
        {"+12", 12, false},
        {"#ff", 255, false},
        {"0xFF", 255, false},
        {"0XfF", 255, false},
        {"ffh", 255, false},
        {"010", 10, false},
        {"4294967295", 4294967295u, false},
        {"#FFFFFFFF", 4294967295u, false},
        // A leading minus negates modulo 2^32.
        {"-1", 4294967295u, false},
        {"-4294967295", 1, false},
        // Failures give the default.
        {"12 ", 7, true},
        {"0x", 7, true},
        {"H", 7, true},
        {"#", 7, true},
        {"", 7, true},
        {"abc", 7, true},
        {"1.5", 7, true},
        {"- 1", 7, true},
        {"4294967296", 7, true},
        {"#100000000", 7, true},
        {"-4294967296", 7, true},
        {"99999999999999999999999", 7, true},
        {WithNul("12", "34"), 7, true},
    };
    for (const auto& c : cases) {
        // Set anew for each row, because ParseULong does not clear it.
        bool error = false;
        EXPECT_EQ(lmx::ParseULong(c.text, 7, &error), c.expected) << c.text.utf8_string();
        EXPECT_EQ(error, c.error) << c.text.utf8_string();
    }
}

TEST(ParseULong, NeverClearsTheErrorFlagAndAllowsNone)
{
    // Since success leaves the flag alone, one flag can collect the failures of several calls; the
    // caller has to clear it before the first.
    bool error = true;
    EXPECT_EQ(lmx::ParseULong("5", 0, &error), 5u);
    EXPECT_TRUE(error);
    EXPECT_EQ(lmx::ParseULong("x", 3, nullptr), 3u);
}

TEST(ParseLong, ReadsSigned32BitValuesAndGivesZeroOtherwise)
{
    // "#FFFFFFFF" is read as 4294967295, which is out of range and gives 0, not -1. A failure
    // cannot be told from the text "0" by the result.
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"-5", -5},          {"0x10", 16},         {"#7FFFFFFF", 2147483647}, {"-2147483648", INT32_MIN},
        {"#FFFFFFFF", 0},    {"2147483648", 0},    {"abc", 0},                {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmx::ParseLong(c.text), c.expected) << c.text;
}

TEST(ParseUInt16, RefusesValuesAbove65535)
{
    // "-1" is an error here, although ParseULong turns it into 4294967295. A failure gives 0, so
    // only the flag tells it from a text that holds 0.
    const struct {
        const char* text;
        uint16_t expected;
        bool error;
    } cases[] = {
        {"65535", 65535, false}, {"#FFFF", 65535, false}, {"0x10", 16, false},
        {"65536", 0, true},      {"-1", 0, true},         {"x", 0, true},
    };
    for (const auto& c : cases) {
        bool error = false;
        EXPECT_EQ(lmx::ParseUInt16(c.text, &error), c.expected) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    EXPECT_EQ(lmx::ParseUInt16("65536", nullptr), 0);
}

TEST(ConvertToInt32, FollowsTheBaseRules)
{
    // Base 0 takes the base from the prefix as strtol does: "010" is octal 8, whereas ParseULong
    // reads 10, and "09" fails because 9 is no octal digit.
    const struct {
        const char* text;
        int base;
        bool ok;
        int32_t expected;
    } cases[] = {
        {"0x10", 0, true, 16}, {"010", 0, true, 8},  {"09", 0, false, 0},          {"-7", 10, true, -7},
        {"ff", 16, true, 255}, {"7f", 10, false, 0}, {"2147483648", 10, false, 0}, {" -2", 10, true, -2},
    };
    for (const auto& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(lmx::ConvertToInt32(c.text, c.base, value), c.ok) << c.text;
        // On failure only the return value is checked; the rows promise nothing about the output
        // then.
        if (c.ok) {
            EXPECT_EQ(value, c.expected) << c.text;
        }
    }
}

// Copies the bytes, because a cast of the pointer would break the aliasing rules. The bits show
// the sign and payload of a NaN, which a comparison of values cannot.
uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(TextToDouble, ReadsTheSpecialTextsOfOtherPlatforms)
{
    // An exponent with all bits set and a zero fraction is infinity; a fraction other than zero is
    // NaN, with its top bit set for a quiet one. The SNAN rows expect that bit set too and differ
    // from QNAN in the lowest bit.
    const struct {
        const char* text;
        uint64_t doubleBits;
        uint32_t floatBits;
    } cases[] = {
        {"1.#INF", 0x7FF0000000000000ULL, 0x7F800000U},
        {"-1.#INF", 0xFFF0000000000000ULL, 0xFF800000U},
        {"-1.#IND", 0xFFF8000000000000ULL, 0xFFC00000U},
        {"1.#QNAN", 0x7FF8000000000000ULL, 0x7FC00000U},
        {"1.#SNAN", 0x7FF8000000000001ULL, 0x7FC00001U},
        {"-1.#snan", 0xFFF8000000000001ULL, 0xFFC00001U},
        {"", 0x7FF8000000000000ULL, 0x7FC00000U},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(Bits(lmx::TextToDouble(c.text, &ok)), c.doubleBits) << c.text;
        EXPECT_TRUE(ok) << c.text;
        // Reset so that the second call has to set the flag itself.
        ok = false;
        EXPECT_EQ(Bits(lmx::TextToFloat(c.text, &ok)), c.floatBits) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
}

TEST(TextToDouble, ReadsOrdinaryNumbersAndReportsFailures)
{
    bool ok = false;
    EXPECT_EQ(lmx::TextToDouble("2.5", &ok), 2.5);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::isnan(lmx::TextToDouble("abc", &ok)));
    // Unlike the error flag of ParseULong, this one is written on success and on failure, so it
    // can be reused without a reset.
    EXPECT_FALSE(ok);
    EXPECT_FLOAT_EQ(lmx::TextToFloat("0.1", &ok), 0.1f);
    EXPECT_TRUE(ok);
    // An exponent mark without digits makes the whole text fail; the "1" before it is not taken.
    EXPECT_TRUE(std::isnan(lmx::TextToFloat("1e", nullptr)));
}

class ParseInLocale : public testing::TestWithParam<lmtest::NumberLocale> {
protected:
    void SetUp() override { ASSERT_TRUE(m_locale.IsOk()) << GetParam().name << " is not installed"; }
    // Goes through FromUTF8 because the helper returns bytes, while the tests here compare
    // wxString values.
    wxString Localised(const char* text) const { return wxString::FromUTF8(lmtest::WithDecimalPoint(text, GetParam())); }
    bool IsComma() const { return GetParam().decimalPoint[0] == ','; }

private:
    lmtest::ThreadLocale m_locale{GetParam().name};
};

TEST_P(ParseInLocale, ParseDoubleAcceptsOnlyTheLocalesDecimalPoint)
{
    EXPECT_EQ(lmx::ParseDouble(Localised("1.5"), -1), 1.5);
    // Uses the decimal point of the other locale. Reading must not stop there and return 1; the
    // whole text is refused and gives the default.
    EXPECT_EQ(lmx::ParseDouble(IsComma() ? "1.5" : "1,5", -1), -1);
    EXPECT_EQ(lmx::ParseDouble("", -1), -1);
    // A number too large for a double gives the default and not infinity.
    EXPECT_EQ(lmx::ParseDouble("1e999", -1), -1);
    EXPECT_EQ(lmx::ParseDouble("2 ", -1), -1);
}

TEST_P(ParseInLocale, DecimalPointMovesBetweenDotAndLocale)
{
    wxString text = "1.5.6";
    lmx::DecimalPointToLocale(text);
    // Only the first point is converted. The rest is added outside Localised, so it stays ".6" in
    // both locales.
    EXPECT_EQ(text, Localised("1.5") + ".6");
    text = Localised("1.5") + ",6";
    lmx::DecimalPointFromLocale(text);
    EXPECT_EQ(text, "1.5,6");
}

TEST_P(ParseInLocale, GroupDigitsSplitsBothSidesOfTheDecimalPoint)
{
    // Groups are counted from the decimal point outwards, so the incomplete group is the first of
    // the integer part and the last of the fraction. A sign or leading blanks do not count as
    // digits, and size 0 turns grouping off.
    const struct {
        const char* text;
        const char* integerSeparator;
        const char* fractionSeparator;
        unsigned groupSize;
        const char* expected;
    } cases[] = {
        {"1234567.1234567", " ", " ", 3, "1 234 567.123 456 7"},
        {"-1234", "'", "", 3, "-1'234"},
        {"   1234", " ", "", 3, "   1 234"},
        {"12345678", "'", "", 4, "1234'5678"},
        {"1234.5678", " ", " ", 0, "1234.5678"},
        {"0.123456", "", "--", 2, "0.12--34--56"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lmx::GroupDigits(Localised(c.text), c.integerSeparator, c.fractionSeparator, c.groupSize),
                  Localised(c.expected))
            << c.text;
    }
    // A separator equal to the decimal point is not used.
    const wxString point = Localised(".");
    // A separator like that would make the number ambiguous, so the integer part stays in one
    // piece while the fraction is still grouped.
    EXPECT_EQ(lmx::GroupDigits(Localised("1234.5678"), point, " ", 3), Localised("1234.567 8"));
}

TEST_P(ParseInLocale, TrimTrailingZerosCutsOnlyTheFraction)
{
    // The decimal point goes together with the last zero unless one zero is to be kept. "100" has
    // no fraction, so its zeros are part of the value and stay.
    const struct {
        const char* text;
        bool keepOneZero;
        const char* expected;
    } cases[] = {
        {"12.000", true, "12.0"}, {"12.000", false, "12"}, {"1.50", false, "1.5"}, {"100", false, "100"},
        {"12.", true, "12."},     {"0.0", false, "0"},     {"1.2.00", false, "1.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmx::TrimTrailingZeros(Localised(c.text), c.keepOneZero), Localised(c.expected)) << c.text;
    // A text without the locale's decimal point is no number with a fraction.
    EXPECT_EQ(lmx::TrimTrailingZeros(IsComma() ? "12.500" : "12,500", false), IsComma() ? "12.500" : "12,500");
}

INSTANTIATE_TEST_SUITE_P(Locales, ParseInLocale, testing::Values(lmtest::CLocale, lmtest::DecimalCommaLocale),
                         [](const testing::TestParamInfo<lmtest::NumberLocale>& info) {
                             return std::string(info.param.decimalPoint[0] == '.' ? "DecimalPoint" : "DecimalComma");
                         });

TEST(HexDigitValue, MapsBothCasesAndGivesTheDefaultOtherwise)
{
    // The default 99 cannot be a digit value, so a refused character stands out. 'g' and 'G' are
    // the first letters behind the valid range.
    const struct {
        wchar_t ch;
        unsigned char expected;
    } cases[] = {{L'0', 0}, {L'9', 9}, {L'A', 10}, {L'f', 15}, {L'g', 99}, {L'G', 99}, {L' ', 99}};
    for (const auto& c : cases)
        EXPECT_EQ(lmx::HexDigitValue(c.ch, 99), c.expected) << static_cast<int>(c.ch);
}

TEST(GetSystemErrorText, GivesTheSystemsMessageOrNothing)
{
    EXPECT_EQ(lmx::GetSystemErrorText(ENOENT), "No such file or directory");
    // Many C libraries give a text such as "Unknown error" for unknown numbers; here the result
    // has to be empty.
    EXPECT_EQ(lmx::GetSystemErrorText(99999), "");
    // This code does not fit into a signed int, the type in which errno values are kept.
    EXPECT_EQ(lmx::GetSystemErrorText(0x80000001u), "");
}

TEST(TextUtilities, AppendCharsIfNotEmpty)
{
    wxString text;
    EXPECT_FALSE(lmx::AppendCharsIfNotEmpty(text, L'0', 3));
    EXPECT_EQ(text, "");
    text = "1.";
    EXPECT_TRUE(lmx::AppendCharsIfNotEmpty(text, L'0', 3));
    EXPECT_EQ(text, "1.000");
}

wxArrayString Items(std::initializer_list<const char*> texts)
{
    wxArrayString items;
    for (const char* text : texts)
        items.Add(text);
    return items;
}

TEST(TextUtilities, JoinAndSplitLists)
{
    EXPECT_EQ(lmx::JoinStrings(", ", Items({"a", "b", "c"})), "a, b, c");
    EXPECT_EQ(lmx::JoinStrings(", ", Items({})), "");

    // Each character of the delimiters separates on its own, and neighbouring or trailing ones
    // give empty tokens: "a," gives "a" and "". An empty text gives no token at all, not one empty
    // token.
    const struct {
        const char* text;
        const char* delimiters;
        wxArrayString tokens;
    } cases[] = {
        {"a,,b", ",", Items({"a", "", "b"})},
        {"a;b,c", ";,", Items({"a", "b", "c"})},
        {"a,", ",", Items({"a", ""})},
        {",", ",", Items({"", ""})},
        {"", ",", Items({})},
    };
    for (const auto& c : cases) {
        // The array begins with an item to show that tokens are added behind existing content,
        // while the returned count covers just the new ones.
        wxArrayString items = Items({"kept"});
        EXPECT_EQ(lmx::SplitString(items, c.text, c.delimiters), static_cast<int>(c.tokens.size())) << c.text;
        wxArrayString expected = Items({"kept"});
        for (const wxString& token : c.tokens)
            expected.Add(token);
        EXPECT_EQ(items, expected) << c.text;
    }
}

TEST(TextUtilities, CountPopAndRemovePrefix)
{
    const wxArrayString items = Items({"Abc", "abc", "ABC", "ab"});
    // The last argument switches case sensitivity: "abc" matches one item exactly and three
    // without regard to case; "ab" does not match, since whole items are compared.
    EXPECT_EQ(lmx::CountEqual(items, "abc", true), 1);
    EXPECT_EQ(lmx::CountEqual(items, "abc", false), 3);

    wxArrayString list = Items({"a", "b"});
    EXPECT_EQ(lmx::PopLast(list), "b");
    EXPECT_EQ(list, Items({"a"}));
    wxArrayString empty;
    // An empty list gives an empty text, so a caller who must tell this from an empty last item
    // has to check the size first.
    EXPECT_EQ(lmx::PopLast(empty), "");

    EXPECT_EQ(lmx::RemovePrefix("ParamX", "param", false), "X");
    EXPECT_EQ(lmx::RemovePrefix("ParamX", "param", true), "ParamX");
    // A text shorter than the prefix is returned whole, although it matches as far as it goes.
    EXPECT_EQ(lmx::RemovePrefix("ab", "abc", false), "ab");
}

TEST(EqualAsLong, ComparesBothValuesAsSigned32BitIntegersWithDefaultZero)
{
    // The unsigned 4294967295 is out of range and is not reinterpreted as -1: it counts as 0, so
    // it differs from -1 and equals 0. Equality therefore does not mean that the original values
    // are the same, as "abc" and "xyz" show.
    const struct {
        lm::Variant a;
        lm::Variant b;
        bool equal;
    } cases[] = {
        {lm::Variant(int32_t(5)), lm::Variant(uint32_t(5)), true},
        {lm::Variant(int32_t(1)), lm::Variant(int32_t(2)), false},
        {lm::Variant(int32_t(-1)), lm::Variant(uint32_t(4294967295u)), false},
        // Values that cannot be read as 32-bit integers count as 0.
        {lm::Variant(L"abc"), lm::Variant(L"xyz"), true},
        {lm::Variant(uint32_t(4294967295u)), lm::Variant(int32_t(0)), true},
        {lm::Variant(), lm::Variant(int32_t(0)), true},
        {lm::Variant(), lm::Variant(int32_t(3)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmx::EqualAsLong(c.a, c.b), c.equal) << c.a.ToString(L"null") << " / " << c.b.ToString(L"null");
}

} // namespace
