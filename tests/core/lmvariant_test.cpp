/*
 * Checks lm::Variant, a value that holds null, a number or a text together with a type code and a
 * flag word. Setters and conversions return a Status and note in the flags what they changed;
 * getters take a default and return it when the stored value does not fit the type asked for. Many
 * tests walk a table of rows, and Show puts the failing value into the message. Texts can be read
 * strictly, as a whole, or leniently, by their leading part. The shared null V::s_null refuses
 * every change, which has a test of its own.
 */
#include "core/lmvariant.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using V = lm::Variant;

const double kInf = HUGE_VAL;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives "type:text" for failure messages. Each wide character is cut to one char, so texts outside
// ASCII look garbled in a message; the comparisons themselves use the wide text.
std::string Show(const V& v)
{
    const std::wstring text = V::TypeName(v.GetType()) + L":" + v.ToString(L"<null>");
    return std::string(text.begin(), text.end());
}

// ---- Types ----------------------------------------------------------------

struct TypeRow {
    V::Type type;
    int32_t code;
    const wchar_t* name;
    V::Kind kind;
    // The limits as ToString(L"<null>") prints them; "<null>" stands for types whose MinValue and
    // MaxValue are null.
    const wchar_t* minText;
    const wchar_t* maxText;
    // For the sized integers this is the number of decimal digits that always fit: int8 ends at
    // 127, so 99 fits and 999 does not, which gives 2.
    int digits10;
    int hexDigits;
    int bitWidth;
    // One separate bit for each type, so that a set of types can be written as an OR of these
    // bits.
    uint32_t typeBit;
};

// The low byte of a code goes with the kind: 1 signed, 2 unsigned, 3 floating, 4 text, as in 514 =
// 0x202 for uint8. Codes must stay unique, since the lookups below are keyed by them. Floating
// limits are printed with 16 significant digits, so the text for DBL_MAX is rounded up and is not
// the exact number.
const TypeRow kTypeTable[] = {
    {V::kNull, 0, L"null", V::kKindNull, L"<null>", L"<null>", 0, 0, 0, 0x2},
    {V::kInt64, 1, L"int64", V::kKindSigned, L"-9223372036854775808", L"9223372036854775807", 18, 16, 64, 0x80},
    {V::kUInt64, 2, L"uint64", V::kKindUnsigned, L"0", L"18446744073709551615", 19, 16, 64, 0x800},
    {V::kDouble, 3, L"double", V::kKindFloating, L"-1.797693134862316e+308", L"1.797693134862316e+308", 15, 0, 64,
     0x2000},
    {V::kString, 4, L"string", V::kKindText, L"<null>", L"<null>", 0, 0, 0, 0x4},
    {V::kBool, 257, L"bool", V::kKindSigned, L"0", L"1", 0, 0, 1, 0x8},
    {V::kInt8, 513, L"int8", V::kKindSigned, L"-128", L"127", 2, 2, 8, 0x10},
    {V::kUInt8, 514, L"uint8", V::kKindUnsigned, L"0", L"255", 2, 2, 8, 0x100},
    {V::kInt16, 769, L"int16", V::kKindSigned, L"-32768", L"32767", 4, 4, 16, 0x20},
    {V::kUInt16, 770, L"uint16", V::kKindUnsigned, L"0", L"65535", 4, 4, 16, 0x200},
    {V::kLong, 1025, L"long", V::kKindSigned, L"-2147483648", L"2147483647", 9, 8, 32, 0x40},
    {V::kULong, 1026, L"ulong", V::kKindUnsigned, L"0", L"4294967295", 9, 8, 32, 0x400},
    {V::kFloat, 1027, L"float", V::kKindFloating, L"-3.402823466385289e+38", L"3.402823466385289e+38", 6, 0, 32,
     0x1000},
    {V::kError, 4097, L"error", V::kKindSigned, L"<null>", L"<null>", 19, 16, 64, 0x4000},
};

TEST(VariantTypes, TableOfTheFourteenTypes)
{
    for (const TypeRow& row : kTypeTable) {
        SCOPED_TRACE(std::string(row.name, row.name + std::wcslen(row.name)));
        EXPECT_EQ(static_cast<int32_t>(row.type), row.code);
        EXPECT_EQ(V::TypeName(row.type), row.name);
        EXPECT_EQ(V::KindOf(row.type), row.kind);
        EXPECT_EQ(V::Digits10(row.type), row.digits10);
        EXPECT_EQ(V::HexDigits(row.type), row.hexDigits);
        EXPECT_EQ(V::BitWidth(row.type), row.bitWidth);
        EXPECT_EQ(V::TypeBit(row.type), row.typeBit);
        // The extra bit 0x1 belongs to codes outside the table and must not disturb the answer.
        // The next check uses a set of all bits but the type's own.
        EXPECT_TRUE(V::IsTypeInSet(row.type, row.typeBit | 0x1));
        EXPECT_FALSE(V::IsTypeInSet(row.type, ~row.typeBit));
        const V lowest = V::MinValue(row.type);
        const V highest = V::MaxValue(row.type);
        EXPECT_EQ(lowest.ToString(L"<null>"), row.minText);
        EXPECT_EQ(highest.ToString(L"<null>"), row.maxText);
        // Null, string and error have no limits and give a null value, whose type is not the row's
        // type.
        if (!lowest.IsNull()) {
            EXPECT_EQ(lowest.GetType(), row.type);
        }

        bool notFound = false;
        // The lookup ignores case, shown by asking for the upper-case form of each name, once as
        // an owned string and once as a pointer.
        std::wstring upper = row.name;
        for (wchar_t& c : upper)
            c = static_cast<wchar_t>(std::towupper(c));
        EXPECT_EQ(V::TypeFromName(upper, &notFound), row.type);
        EXPECT_FALSE(notFound) << "\"null\" gives 0 without the not-found mark";
        EXPECT_EQ(V::TypeFromName(upper.c_str(), &notFound), row.type);
        EXPECT_EQ(std::wstring(V::TypeNameText(row.type)), V::TypeName(row.type));
    }
}

TEST(VariantTypes, CodesOutsideTheTable)
{
    // An unknown code is answered with neutral values: bit 1, an empty name, zero sizes and a null
    // limit. No lookup fails hard on it.
    const V::Type unknown = static_cast<V::Type>(0x999);
    EXPECT_EQ(V::TypeBit(unknown), 1u);
    EXPECT_EQ(V::TypeName(unknown), L"");
    EXPECT_STREQ(V::TypeNameText(unknown), L"");
    EXPECT_EQ(V::Digits10(unknown), 0);
    EXPECT_EQ(V::HexDigits(unknown), 0);
    EXPECT_EQ(V::BitWidth(unknown), 0);
    EXPECT_TRUE(V::MinValue(unknown).IsNull());

    bool notFound = false;
    // kNull is also the proper answer for the name "null", so only the not-found mark tells the
    // two apart. The mark may be left out or passed as null, and a trailing blank makes a name
    // unknown.
    EXPECT_EQ(V::TypeFromName(L"integer", &notFound), V::kNull);
    EXPECT_TRUE(notFound);
    EXPECT_EQ(V::TypeFromName(L"int", nullptr), V::kNull);
    EXPECT_EQ(V::TypeFromName(L"int16 "), V::kNull);

    EXPECT_EQ(V::MinPositive(V::kFloat), 1.1754943508222875e-38);
    // Types that are not floating get the limit of double here; only kFloat has the narrower one.
    EXPECT_EQ(V::MinPositive(V::kInt8), 2.2250738585072014e-308);
    EXPECT_EQ(V::Epsilon(V::kFloat), 1.1920928955078125e-07);
    EXPECT_EQ(V::Epsilon(V::kDouble), 2.220446049250313e-16);
}

// ---- Construction ---------------------------------------------------------

struct ConstructRow {
    // Also used for the text tests further down. The text column is what ToString gives with
    // "<null>" as its default.
    V value;
    V::Type type;
    const wchar_t* text;
};

TEST(VariantConstruction, EachArgumentTypeGivesItsType)
{
    // The argument's C++ type alone picks the type code; the size of the number plays no part, so
    // int64_t(-5) stays an int64. 0.1f is printed as the double it widens to, which shows the
    // float's rounding. A null pointer makes a string value without text, not a null value, and so
    // it prints as empty.
    const ConstructRow rows[] = {
        {V(), V::kNull, L"<null>"},
        {V(true), V::kBool, L"1"},
        {V(int8_t(-5)), V::kInt8, L"-5"},
        {V(int16_t(-300)), V::kInt16, L"-300"},
        {V(int32_t(-70000)), V::kLong, L"-70000"},
        {V(int64_t(-5)), V::kInt64, L"-5"},
        {V(-5LL), V::kInt64, L"-5"},
        {V(uint8_t(200)), V::kUInt8, L"200"},
        {V(uint16_t(60000)), V::kUInt16, L"60000"},
        {V(uint32_t(4000000000u)), V::kULong, L"4000000000"},
        {V(uint64_t(1) << 63), V::kUInt64, L"9223372036854775808"},
        {V(5ULL), V::kUInt64, L"5"},
        {V(0.1f), V::kFloat, L"0.1000000014901161"},
        {V(0.1), V::kDouble, L"0.1"},
        {V(std::wstring(L"abc")), V::kString, L"abc"},
        {V(L"xyz"), V::kString, L"xyz"},
        {V(static_cast<const wchar_t*>(nullptr)), V::kString, L""},
    };
    for (const ConstructRow& row : rows) {
        EXPECT_EQ(row.value.GetType(), row.type) << Show(row.value);
        EXPECT_EQ(row.value.ToString(L"<null>"), row.text) << Show(row.value);
        EXPECT_EQ(row.value.GetFlags(), 0u);
    }
}

TEST(VariantConstruction, CopiesKeepOrReplaceTheFlagWord)
{
    V value(int32_t(7));
    value.SetFlags(0x10001);
    // A plain copy takes the flag word along, while the second constructor argument replaces it.
    EXPECT_EQ(V(value).GetFlags(), 0x10001u);
    EXPECT_EQ(V(value, 0x5).GetFlags(), 0x5u);
    EXPECT_EQ(V(std::wstring(L"t"), 0x42).GetFlags(), 0x42u);
    V assigned;
    assigned = value;
    // IsIdentical compares type, value and flags, so it shows that assignment copies the flags
    // too.
    EXPECT_TRUE(assigned.IsIdentical(value));

    V text(L"abc");
    V copy(text);
    text.SetText(L"changed");
    EXPECT_EQ(copy.ToString(), L"abc") << "every value owns its text";
}

// ---- Comparison -----------------------------------------------------------

struct CompareRow {
    V left;
    V right;
    int expected;
};

TEST(VariantCompare, AcrossKinds)
{
    // Null equals only null, and a text is never comparable with a number, even "5" with 5.
    // Integers of different sign kinds compare by value. Floating numbers use the tolerances, so
    // 16777217 equals 16777216.0f. Texts compare by character code, which puts "B" before "a", and
    // a shorter text comes before a longer one that begins with it.
    const CompareRow rows[] = {
        {V(), V(), 0},
        {V(), V(int32_t(0)), lm::kNotComparable},
        {V(int32_t(0)), V(), lm::kNotComparable},
        {V(L"5"), V(int32_t(5)), lm::kNotComparable},
        {V(int32_t(5)), V(L"5"), lm::kNotComparable},
        {V(int32_t(5)), V(5.0), 0},
        {V(5.0), V(int32_t(5)), 0},
        {V(100.0), V(100.00000000000001), 0},
        {V(1.0), V(1.1), -1},
        {V(int64_t(5)), V(uint64_t(5)), 0},
        {V(int64_t(-1)), V(uint64_t(0)), -1},
        {V(int64_t(-1)), V(UINT64_MAX), -1},
        {V(uint64_t(0)), V(int64_t(-1)), 1},
        {V(UINT64_MAX), V(INT64_MAX), 1},
        {V(kInf), V(kInf), 0},
        {V(kInf), V(DBL_MAX), 1},
        {V(-kInf), V(-DBL_MAX), -1},
        {V(kNaN), V(kNaN), lm::kNotComparable},
        {V(kNaN), V(int32_t(1)), lm::kNotComparable},
        {V(0.1f), V(0.1f), 0},
        {V(0.1f), V(0.1), 1},
        {V(0.1), V(0.1f), -1},
        {V(int32_t(16777217)), V(16777216.0f), 0},
        {V(true), V(int32_t(1)), 0},
        {V(L"abc"), V(L"abd"), -1},
        {V(L"abd"), V(L"abc"), 1},
        {V(L"ab"), V(L"abc"), -1},
        {V(L"B"), V(L"a"), -1},
        {V(L""), V(static_cast<const wchar_t*>(nullptr)), 0},
        // U+FF21 is one 16-bit unit above the surrogates that encode U+1F600.
        {V(L"\U0001F600"), V(L"\uFF21"), -1},
        {V(L"\uFF21"), V(L"\U0001F600"), 1},
        {V(L"\U0001F600"), V(L"\U0001F601"), -1},
    };
    for (const CompareRow& row : rows)
        EXPECT_EQ(row.left.Compare(row.right), row.expected) << Show(row.left) << " vs " << Show(row.right);
}

TEST(VariantCompare, Operators)
{
    EXPECT_TRUE(V() == V());
    EXPECT_FALSE(V() == V(int32_t(0)));
    EXPECT_TRUE(V() != V(int32_t(0)));
    // Values that cannot be compared count as unequal, so != is true for a text and a number. The
    // ordering operators are all false in that case, as the NaN lines below show for <= and >=.
    EXPECT_TRUE(V(L"1") != V(int32_t(1)));
    EXPECT_TRUE(V(int32_t(5)) == V(5.0));
    EXPECT_TRUE(V(int64_t(-1)) < V(uint64_t(0)));
    EXPECT_TRUE(V(kInf) > V(DBL_MAX));
    EXPECT_TRUE(V(2.0) <= V(2.0));
    EXPECT_TRUE(V(3.0) >= V(2.0));
    EXPECT_FALSE(V(kNaN) <= V(1.0));
    EXPECT_FALSE(V(kNaN) >= V(1.0));

    V flagged(int32_t(5));
    flagged.SetFlags(0x1);
    // The operator looks at the value only, while IsIdentical also requires the same type and the
    // same flags.
    EXPECT_TRUE(flagged == V(int32_t(5)));
    EXPECT_FALSE(flagged.IsIdentical(V(int32_t(5)))) << "flags differ";
    EXPECT_FALSE(V(int32_t(5)).IsIdentical(V(int64_t(5)))) << "types differ";
}

// ---- Reading the value ----------------------------------------------------

TEST(VariantGetters, RoundingHalvesUpwardAndRangeTests)
{
    struct Row {
        V value;
        // No row holds the number -1, so an expected -1 means that the default was returned.
        int32_t expected;
    };
    // Halves go upward, also for negative numbers: -2.5 gives -2 and -3.5 gives -3.
    // 0.49999999999999994 must give 0, although adding 0.5 to it in double arithmetic yields
    // exactly 1. The range is tested after rounding, so 2147483647.5 becomes 2147483648 and fails.
    // A text may start with blanks or a sign but must be a decimal integer up to its end; "1.5" is
    // refused, not rounded.
    const Row rows[] = {
        {V(2.5), 3},
        {V(-2.5), -2},
        {V(-3.4), -3},
        {V(-3.5), -3},
        {V(0.49999999999999994), 0},
        {V(3e9), -1},
        {V(2147483647.0), 2147483647},
        {V(2147483647.5), -1},
        {V(-2147483648.0), -2147483648},
        {V(int64_t(3000000000)), -1},
        {V(uint32_t(4294967295u)), -1},
        {V(uint64_t(1) << 63), -1},
        {V(true), 1},
        {V(), -1},
        {V(L"12"), 12},
        {V(L" 12"), 12},
        {V(L"+12"), 12},
        {V(L"-12"), -12},
        {V(L"12 "), -1},
        {V(L"12abc"), -1},
        {V(L""), -1},
        {V(L"0x10"), -1},
        {V(L"3000000000"), -1},
        {V(L"99999999999999999999"), -1},
        {V(L"1.5"), -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.value.GetLong(-1), row.expected) << Show(row.value);
}

TEST(VariantGetters, UnsignedReadingsAndHexText)
{
    struct Row {
        V value;
        uint32_t expected;
    };
    // The default is 77. Unlike the signed getters, the unsigned ones accept hex text after "#" or
    // "0x", but only when the prefix is the very first character. -0.3 is refused although it
    // would round to 0, while -0.0 is zero and passes. 4294967295.4 rounds down to the largest
    // value and fits.
    const Row rows[] = {
        {V(int32_t(-1)), 77},
        {V(L"#FF"), 255},
        {V(L"0xff"), 255},
        {V(L"0XFF"), 255},
        {V(L"255"), 255},
        {V(L"4294967296"), 77},
        {V(L"-1"), 77},  // reads as 2^64 - 1: outside 32 bits
        {V(L" #FF"), 77},
        {V(-0.3), 77},
        {V(-0.0), 0},
        {V(4294967295.4), 4294967295u},
        {V(uint64_t(1) << 32), 77},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.value.GetUInt32(77), row.expected) << Show(row.value);

    // A text with a minus sign wraps round to 2^64 - 1, whereas the integer -1 two lines below is
    // refused and gives the default.
    EXPECT_EQ(V(L"-1").GetUInt64(0), UINT64_MAX);
    EXPECT_EQ(V(L"18446744073709551616").GetUInt64(5), 5u);
    EXPECT_EQ(V(int64_t(-1)).GetUInt64(5), 5u);
    // The largest uint64 has no exact double; the nearest one is 2^64 itself, so this bound must
    // be excluded and not included. The same holds for 2^63 and int64 in the next line.
    EXPECT_EQ(V(1.8446744073709552e19).GetUInt64(5), 5u) << "2^64 is outside";
    EXPECT_EQ(V(9.2233720368547758e18).GetInt64(5), 5) << "2^63 is outside";
    // NaN is the one unreadable number here that gives 0 and not the default, so a caller cannot
    // notice it by the default.
    EXPECT_EQ(V(kNaN).GetInt64(5), 0) << "NaN reads as 0";
}

TEST(VariantGetters, SmallIntegerGetters)
{
    EXPECT_EQ(V(L"-128").GetInt8(1), -128);
    EXPECT_EQ(V(L"128").GetInt8(1), 1);
    EXPECT_EQ(V(int32_t(32767)).GetInt16(1), 32767);
    EXPECT_EQ(V(int32_t(32768)).GetInt16(1), 1);
    EXPECT_EQ(V(int32_t(255)).GetUInt8(1), 255);
    // A number that does not fit gives the default and is never cut: 256 cut to eight bits would
    // have given 0.
    EXPECT_EQ(V(int32_t(256)).GetUInt8(1), 1);
    EXPECT_EQ(V(int32_t(65535)).GetUInt16(1), 65535);
    EXPECT_EQ(V(int32_t(0x41)).GetWChar(L'?'), L'A');
    // The limit is the 16-bit range of a wchar_t, so 65535 is the largest code that could be
    // returned.
    EXPECT_EQ(V(int32_t(65536)).GetWChar(L'?'), L'?');
    EXPECT_EQ(V(int32_t(-5)).GetInt(0), -5);
    EXPECT_EQ(V(int32_t(-5)).GetInt32(0), -5);
    EXPECT_EQ(V(uint8_t(5)).GetUInt(0), 5u);
    EXPECT_EQ(V(uint8_t(5)).GetULong(0), 5u);
}

TEST(VariantGetters, DoublesFromTexts)
{
    struct Row {
        const wchar_t* text;
        double expected; // NaN: any NaN
    };
    // Infinity and NaN are accepted in several spellings and in any case shown here. Numbers too
    // large or too small for a double both fail, as do a comma and trailing characters; these rows
    // give the default -7.
    const Row rows[] = {
        {L"INF", kInf},
        {L"-inf", -kInf},
        {L"infinity", kInf},
        {L"1.#INF", kInf},
        {L"-1.#INF", -kInf},
        {L"-1.#IND", kNaN},
        {L"1.#QNAN", kNaN},
        {L"nan(ind)", kNaN},
        {L"-nan(ind)", kNaN},
        {L"nan(snan)", kNaN},
        {L"nan", kNaN},
        {L"0.1", 0.1},
        {L"1e20", 1e20},
        {L"1e999", -7},
        {L"1e-999", -7},
        {L"1.5x", -7},
        {L"1,5", -7},
        {L"", -7},
    };
    for (const Row& row : rows) {
        const double value = V(row.text).GetDouble(-7);
        // NaN is unequal to itself, so an equality check would fail even for the right result.
        if (std::isnan(row.expected)) {
            EXPECT_TRUE(std::isnan(value)) << "'" << row.text << "'";
        } else {
            EXPECT_EQ(value, row.expected) << "'" << row.text << "'";
        }
    }
}

TEST(VariantGetters, FloatNarrowing)
{
    // A finite number beyond the float range gives the default, but a true infinity passes as
    // infinity, and so does NaN as NaN.
    EXPECT_EQ(V(1e39).GetFloat(-1.0f), -1.0f);
    EXPECT_EQ(V(3.4028234663852886e38).GetFloat(-1.0f), FLT_MAX);
    EXPECT_EQ(V(kInf).GetFloat(-1.0f), HUGE_VALF);
    EXPECT_TRUE(std::isnan(V(kNaN).GetFloat(-1.0f)));
    EXPECT_EQ(V(L"0.5").GetFloat(-1.0f), 0.5f);
    EXPECT_EQ(V(int32_t(3)).GetFloat(-1.0f), 3.0f);
}

TEST(VariantGetters, BoolReadings)
{
    struct Row {
        V value;
        bool expected;
    };
    // DBL_MIN still counts as zero because it lies within the default absolute tolerance; twice
    // that does not. Of the texts only numbers are read, so "false" leaves the default in place.
    const Row rows[] = {
        {V(int8_t(0)), false},     {V(int32_t(-1)), true},   {V(0.0), false},
        {V(DBL_MIN), false},       {V(2 * DBL_MIN), true},   {V(kNaN), true},
        {V(L"1"), true},           {V(L"0"), false},         {V(L"true"), true},
        {V(L"false"), true},       {V(uint8_t(0)), false},   {V(UINT64_MAX), true},
        {V(), true},
    };
    // The default true shows where a reading fails: "true", "false", a huge unsigned and null.
    for (const Row& row : rows)
        EXPECT_EQ(row.value.GetBool(true), row.expected) << Show(row.value);
    EXPECT_FALSE(V(L"true").GetBool(false));
}

TEST(VariantGetters, Signs)
{
    struct Row {
        V value;
        int expected;
    };
    // The default 9 appears for values without a sign: NaN, null and any text, even "-3". DBL_MIN
    // / 2 lies in the dead zone and has sign 0, while -1e-300 is small but still clearly negative.
    const Row rows[] = {
        {V(int32_t(-4)), -1}, {V(int8_t(0)), 0}, {V(uint8_t(3)), 1},  {V(uint8_t(0)), 0},
        {V(-1e-300), -1},     {V(DBL_MIN / 2), 0}, {V(kNaN), 9},       {V(), 9},
        {V(L"-3"), 9},        {V(-kInf), -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.value.GetSign(9), row.expected) << Show(row.value);
}

TEST(VariantConversions, StatusesOfTheLowLevelReaders)
{
    // The second argument asks for strict reading. Strictly, an empty text and one with a rest are
    // errors that yield 0; leniently, the leading number counts, "12abc" gives 12, and a text with
    // no number at all gives 0 with success. A number outside the range of double is an error in
    // both modes.
    V::Status status;
    EXPECT_EQ(V().ToInt64(status, true), 0);
    EXPECT_EQ(status, V::kSourceNull);
    EXPECT_EQ(V(L"").ToInt64(status, true), 0);
    EXPECT_EQ(status, V::kEmptyText);
    EXPECT_EQ(V(L"").ToInt64(status, false), 0);
    EXPECT_EQ(status, V::kSuccess);
    EXPECT_EQ(V(L"12abc").ToInt64(status, true), 0);
    EXPECT_EQ(status, V::kNotWholeText);
    EXPECT_EQ(V(L"12abc").ToInt64(status, false), 12);
    EXPECT_EQ(status, V::kSuccess);
    EXPECT_EQ(V(L"abc").ToDouble(status, false), 0.0);
    EXPECT_EQ(status, V::kSuccess);
    EXPECT_EQ(V(L"1e999").ToDouble(status, false), 0.0);
    EXPECT_EQ(status, V::kTextOutOfRange);
    // The returned number is not always 0 on failure: here the same 64 bits are read as signed and
    // give -1. A caller has to look at the status before using the result.
    EXPECT_EQ(V(UINT64_MAX).ToInt64(status, true), -1);
    EXPECT_EQ(status, V::kOutOfRange);
    EXPECT_EQ(V(1e30).ToInt64(status, true), 0);
    EXPECT_EQ(status, V::kOutOfRange);
    // A number that was read but lies outside the range is still returned, so that the caller can
    // keep it. A text that cannot be read gives 0 and its own status, before the range is looked
    // at.
    EXPECT_EQ(V(L"300").ToInt64InRange(status, 0, 255), 300);
    EXPECT_EQ(status, V::kOutOfRange);
    EXPECT_EQ(V(L"300x").ToUInt64InRange(status, 255), 0u);
    EXPECT_EQ(status, V::kNotWholeText);
}

// ---- Text form ------------------------------------------------------------

TEST(VariantText, ToStringByKind)
{
    // These two NaN are set by their bits, since their text form depends on them: the first has
    // the sign bit set, the second has the top fraction bit clear, which marks it as signalling.
    // Copying the bytes sets the pattern without any conversion of the number.
    double indefinite;
    const uint64_t indefiniteBits = 0xFFF8000000000000ULL;
    std::memcpy(&indefinite, &indefiniteBits, sizeof indefinite);
    double signalling;
    const uint64_t signallingBits = 0x7FF4000000000000ULL;
    std::memcpy(&signalling, &signallingBits, sizeof signalling);

    const ConstructRow rows[] = {
        {V(0.1), V::kDouble, L"0.1"},
        {V(1e20), V::kDouble, L"1e+20"},
        {V(2.0), V::kDouble, L"2"},
        {V(kInf), V::kDouble, L"inf"},
        {V(-kInf), V::kDouble, L"-inf"},
        {V(kNaN), V::kDouble, L"nan"},
        {V(indefinite), V::kDouble, L"-nan(ind)"},
        {V(signalling), V::kDouble, L"nan(snan)"},
        {V(INT64_MIN), V::kInt64, L"-9223372036854775808"},
        {V(false), V::kBool, L"0"},
    };
    for (const ConstructRow& row : rows)
        EXPECT_EQ(row.value.ToString(L"?"), row.text) << Show(row.value);

    // The default stands in for a null value only; a string value without text gives the empty
    // text.
    EXPECT_EQ(V().ToString(L"dflt"), L"dflt");
    EXPECT_EQ(V(static_cast<const wchar_t*>(nullptr)).ToString(L"dflt"), L"");

    V boolHoldingFive;
    boolHoldingFive.SetInt64(5, V::kBool);
    EXPECT_EQ(boolHoldingFive.ToString(), L"5") << "bool has no range test";
    EXPECT_TRUE(boolHoldingFive.GetBool(false));
}

// ---- Setters and change flags ---------------------------------------------

struct FlagRow {
    const char* what;
    V start;
    // Runs one setter on a copy of start; a lambda without captures converts to this pointer.
    V::Status (*apply)(V&);
    V::Status status;
    uint32_t flags;
};

TEST(VariantSetters, ChangeFlags)
{
    // 0x100 marks the value as modified, 0x200 as out of range, 0x400 says that the last setter
    // changed the value and 0x800 that it changed the type. So 0x500 is a new value of the same
    // type, 0xD00 a new type as well, and 0x700 a new value that does not fit. Numbers within the
    // tolerance and NaN over NaN count as no change, and so does an empty text over a missing one.
    const FlagRow rows[] = {
        {"same double", V(1.0), [](V& v) { return v.SetDouble(1.0, V::kDouble); }, V::kSuccess, 0},
        {"double within tolerance", V(1.0), [](V& v) { return v.SetDouble(1.0000000000000002, V::kDouble); },
         V::kSuccess, 0},
        {"other double", V(1.0), [](V& v) { return v.SetDouble(1.1, V::kDouble); }, V::kSuccess, 0x500},
        {"NaN over a number", V(1.0), [](V& v) { return v.SetDouble(kNaN, V::kDouble); }, V::kSuccess, 0x500},
        {"NaN over NaN", V(kNaN), [](V& v) { return v.SetDouble(kNaN, V::kDouble); }, V::kSuccess, 0},
        {"long on a double", V(1.0), [](V& v) { return v.SetInt64(1, V::kLong); }, V::kSuccess, 0xD00},
        {"same integer", V(int32_t(4)), [](V& v) { return v.SetInt64(4, V::kLong); }, V::kSuccess, 0},
        {"other integer", V(int32_t(4)), [](V& v) { return v.SetInt64(5, V::kLong); }, V::kSuccess, 0x500},
        {"long out of 32 bits", V(int32_t(4)), [](V& v) { return v.SetInt64(3000000000LL, V::kLong); },
         V::kOutOfRange, 0x700},
        {"ulong out of 32 bits", V(uint32_t(4)), [](V& v) { return v.SetUInt64(1ULL << 32, V::kULong); },
         V::kOutOfRange, 0x700},
        {"negative into uint8", V(uint8_t(4)), [](V& v) { return v.SetInt64(-1, V::kUInt8); }, V::kOutOfRange,
         0x700},
        {"float beyond its range", V(0.0f), [](V& v) { return v.SetDouble(1e39, V::kFloat); }, V::kOutOfRange,
         0x700},
        {"float NaN passes", V(0.0f), [](V& v) { return v.SetDouble(kNaN, V::kFloat); }, V::kSuccess, 0x500},
        {"null on a value", V(int32_t(4)), [](V& v) { return v.SetNull(); }, V::kSuccess, 0xD00},
        {"null on null", V(), [](V& v) { return v.SetNull(); }, V::kSuccess, 0},
        {"same text", V(L"a"), [](V& v) { return v.SetText(L"a"); }, V::kSuccess, 0},
        {"empty on no text", V(static_cast<const wchar_t*>(nullptr)), [](V& v) { return v.SetText(L""); },
         V::kSuccess, 0},
        {"other text", V(L"a"), [](V& v) { return v.SetText(L"b"); }, V::kSuccess, 0x500},
        {"text on a number", V(int32_t(1)), [](V& v) { return v.SetText(L"1"); }, V::kSuccess, 0xD00},
        {"number on a text", V(L"1"), [](V& v) { return v.SetUInt64(1, V::kUInt64); }, V::kSuccess, 0xD00},
    };
    for (const FlagRow& row : rows) {
        // The rows are constant and the setters change their object, so each row works on a copy.
        V value = row.start;
        value.SetFlags(0x10000); // an owner's bit survives every setter
        EXPECT_EQ(row.apply(value), row.status) << row.what;
        EXPECT_EQ(value.GetFlags(), row.flags | 0x10000) << row.what;
    }
}

TEST(VariantSetters, EverySetterStartsByClearingTheLastChange)
{
    V value(int32_t(1));
    value.SetInt64(300, V::kInt8);
    // All four marks at once: the type goes from long to int8, the number changes, and 300 is
    // above 127.
    EXPECT_EQ(value.GetFlags(), 0xF00u);
    value.SetInt64(5, V::kInt8);
    EXPECT_EQ(value.GetFlags(), 0x500u) << "0x200 cleared by a number that fits, 0x800 by the setter";
    value.SetInt64(5, V::kInt8);
    EXPECT_EQ(value.GetFlags(), 0x100u) << "modified stays until the flags are reset";
    EXPECT_EQ(value.GetPersistentFlags(), 0x100u);
}

TEST(VariantSetters, OutOfRangeNumberIsKept)
{
    V value(uint8_t(0));
    EXPECT_EQ(value.SetUInt64(300, V::kUInt8), V::kOutOfRange);
    EXPECT_EQ(value.ToString(), L"300");
    // The stored number is still 300, but it is outside the value's own type, so that type's
    // getter returns the default. A wider getter can still read it.
    EXPECT_EQ(value.GetUInt8(7), 7);
    EXPECT_EQ(value.GetUInt16(7), 300);
}

TEST(VariantSetters, NumbersAreStoredInTheKindOfTheirType)
{
    V value;
    // The target type decides how the number is stored: 3 becomes a floating 3.0 here, and 2.5 is
    // rounded to 3 for a long.
    EXPECT_EQ(value.SetInt64(3, V::kDouble), V::kSuccess);
    EXPECT_EQ(value.GetDouble(), 3.0);
    EXPECT_EQ(value.SetDouble(2.5, V::kLong), V::kSuccess);
    EXPECT_EQ(value.ToString(), L"3");
    EXPECT_EQ(value.SetDouble(1e30, V::kInt64), V::kOutOfRange);
    // A number setter does not produce texts. The refusal leaves the value as the previous call
    // made it, which is why the type is int64: that call had changed the type in spite of its
    // range error.
    EXPECT_EQ(value.SetInt64(3, V::kString), V::kNoConversion);
    EXPECT_EQ(value.GetType(), V::kInt64);
}

// ---- ChangeType -----------------------------------------------------------

struct ChangeRow {
    V source;
    V::Type target;
    V::Status status;
    const wchar_t* text;
    // Whether the out-of-range flag is expected. It is separate from the status, because not every
    // range error leaves a number that the flag could describe.
    bool outOfRange;
};

TEST(VariantChangeType, ConversionsBetweenKinds)
{
    // When the number can be stored but exceeds the narrower type, as 300 for int8, it is kept and
    // the flag is set. When the 64-bit or unsigned form cannot hold it, as 1e20 for int64 or -1.0
    // for ulong, the status alone reports it and the stored number is a substitute. Null turns
    // into a number with the status kSourceNull and the value 0, but into an empty text with
    // success.
    const ChangeRow rows[] = {
        {V(), V::kLong, V::kSourceNull, L"0", false},
        {V(), V::kString, V::kSuccess, L"", false},
        {V(), V::kDouble, V::kSourceNull, L"0", false},
        {V(int64_t(-1)), V::kUInt64, V::kOutOfRange, L"18446744073709551615", false},
        {V(UINT64_MAX), V::kInt64, V::kOutOfRange, L"-1", false},
        {V(300.0), V::kInt8, V::kOutOfRange, L"300", true},
        {V(2.5), V::kLong, V::kSuccess, L"3", false},
        {V(-2.5), V::kInt16, V::kSuccess, L"-2", false},
        {V(1e20), V::kInt64, V::kOutOfRange, L"0", false},
        {V(-1.0), V::kULong, V::kOutOfRange, L"0", false},
        {V(2.0), V::kString, V::kSuccess, L"2", false},
        {V(0.1f), V::kString, V::kSuccess, L"0.1000000014901161", false},
        {V(int32_t(-7)), V::kString, V::kSuccess, L"-7", false},
        {V(int32_t(-7)), V::kDouble, V::kSuccess, L"-7", false},
        {V(int32_t(7)), V::kNull, V::kSuccess, L"<null>", false},
        {V(L"300"), V::kUInt8, V::kOutOfRange, L"300", true},
        {V(L"#ff"), V::kUInt16, V::kSuccess, L"255", false},
        {V(L"0x10"), V::kLong, V::kNotWholeText, L"0", false},
        {V(L"abc"), V::kDouble, V::kNotWholeText, L"0", false},
        {V(L""), V::kDouble, V::kEmptyText, L"0", false},
        {V(L"1e999"), V::kDouble, V::kTextOutOfRange, L"0", false},
        {V(L"-1.#INF"), V::kDouble, V::kSuccess, L"-inf", false},
        {V(L"inf"), V::kFloat, V::kOutOfRange, L"inf", true},
        {V(L"1.5"), V::kFloat, V::kSuccess, L"1.5", false},
        {V(L"text"), V::kString, V::kSuccess, L"text", false},
    };
    for (const ChangeRow& row : rows) {
        V value = row.source;
        EXPECT_EQ(value.ChangeType(row.target), row.status) << Show(row.source) << " -> " << row.target;
        // The type changes even when the conversion reports an error, so a caller that must keep
        // the old value has to copy it first.
        EXPECT_EQ(value.GetType(), row.target) << Show(row.source) << " -> " << row.target;
        EXPECT_EQ(value.ToString(L"<null>"), row.text) << Show(row.source) << " -> " << row.target;
        EXPECT_EQ((value.GetFlags() & V::kFlagOutOfRange) != 0, row.outOfRange) << Show(row.source);
    }
}

TEST(VariantChangeType, TextOutOfRangeKeepsTheNumber)
{
    V value(L"300");
    EXPECT_EQ(value.ChangeType(V::kUInt8), V::kOutOfRange);
    EXPECT_EQ(value.GetFlags() & V::kFlagOutOfRange, V::kFlagOutOfRange);
    EXPECT_EQ(value.GetUInt8(9), 9);
    EXPECT_EQ(value.ToString(), L"300");
}

TEST(VariantChangeType, SameTypeChangesNothingAndUnknownTypesAreRefused)
{
    V value(int32_t(5));
    value.SetInt64(6, V::kLong);
    EXPECT_EQ(value.GetFlags(), 0x500u);
    // Asking for the type it already has leaves the number alone but still begins like a setter:
    // 0x400 goes and 0x100 stays.
    EXPECT_EQ(value.ChangeType(V::kLong), V::kSuccess);
    EXPECT_EQ(value.GetFlags(), 0x100u) << "only the last change is cleared";

    // An unknown target is refused before anything is touched, so type and number stay as they
    // were.
    EXPECT_EQ(value.ChangeType(static_cast<V::Type>(0x999)), V::kNoConversion);
    EXPECT_EQ(value.GetType(), V::kLong);
    EXPECT_EQ(value.ToString(), L"6");

    V flagged(int32_t(1));
    EXPECT_EQ(flagged.ChangeType(V::kDouble), V::kSuccess);
    EXPECT_EQ(flagged.GetFlags(), 0xD00u);
}

// ---- Reading from text and from other values ------------------------------

TEST(VariantFromText, TypeNameAndTextGiveAFreshValue)
{
    // Type names are matched without regard to case. The result is a new value, so its flags are 0
    // although a type and a number were just set.
    const V int16Value = V::FromTypeAndText(L"INT16", L"12");
    EXPECT_EQ(int16Value.GetType(), V::kInt16);
    EXPECT_EQ(int16Value.GetInt16(0), 12);
    EXPECT_EQ(int16Value.GetFlags(), 0u);

    // An unknown type name and the name "null" both give a null value, whatever the text says. For
    // a string the text is kept as it is, blanks included.
    EXPECT_TRUE(V::FromTypeAndText(L"int24", L"12").IsNull());
    EXPECT_TRUE(V::FromTypeAndText(L"null", L"12").IsNull());
    EXPECT_EQ(V::FromTypeAndText(L"String", L" a ").ToString(), L" a ");

    const V outOfRange = V::FromTypeAndText(L"long", L"3000000000");
    EXPECT_EQ(outOfRange.GetType(), V::kLong);
    EXPECT_EQ(outOfRange.GetFlags(), 0u) << "the flag word is reset even after a range error";

    // An unreadable text gives a valid zero of the asked type. GetDouble therefore returns 0 and
    // not its default, and the failure cannot be seen in the value.
    const V unreadable = V::FromTypeAndText(L"double", L"x");
    EXPECT_EQ(unreadable.GetType(), V::kDouble);
    EXPECT_EQ(unreadable.GetDouble(-1), 0.0);

    // The owned-text form reads alike; a null text reads as the empty one.
    const V fromOwned = V::FromTypeAndText(std::wstring(L"uint16"), std::wstring(L"65535"));
    EXPECT_EQ(fromOwned.GetType(), V::kUInt16);
    EXPECT_EQ(fromOwned.GetUInt16(0), 65535);
    EXPECT_TRUE(V::FromTypeAndText(nullptr, L"1").IsNull());
    const V emptyText = V::FromTypeAndText(L"string", nullptr);
    EXPECT_EQ(emptyText.GetType(), V::kString);
    EXPECT_TRUE(emptyText.IsEmptyText());
    EXPECT_EQ(V::FromTypeAndText(L"long", nullptr).GetType(), V::kLong);
}

TEST(VariantFromText, SetFromTextReadsStrictly)
{
    V value;
    EXPECT_EQ(value.SetFromText(V::kLong, L"12 "), V::kNotWholeText);
    EXPECT_EQ(value.GetType(), V::kLong);
    // The failed read has replaced the value by a long 0, so the getter has something to return
    // and does not use its default.
    EXPECT_EQ(value.GetLong(-1), 0);
    // Hex text is accepted because the type is unsigned; a signed type would refuse the same text.
    EXPECT_EQ(value.SetFromText(V::kUInt64, L"0x1F"), V::kSuccess);
    EXPECT_EQ(value.GetUInt64(), 31u);
    EXPECT_EQ(value.SetFromText(V::kString, L"x"), V::kSuccess);
    EXPECT_EQ(value.SetFromText(V::kNull, L"x"), V::kSuccess);
    EXPECT_TRUE(value.IsNull());
    value = V(int32_t(1));
    // Here an unknown type leaves a null behind, unlike ChangeType, which keeps the old value.
    EXPECT_EQ(value.SetFromText(static_cast<V::Type>(0x999), L"1"), V::kNoConversion);
    EXPECT_TRUE(value.IsNull());
}

// A reader's text is read in place; it must give exactly what a strict
// conversion of the same text as a text value gives.
TEST(VariantFromText, ReadsATextLikeAStrictConversionOfThatText)
{
    // Eleven number types against 23 texts. There are no written-out results: the strict
    // conversion of a text value is the measure for the direct reading, so a change to the reading
    // rules has to reach both ways.
    const V::Type types[] = {V::kBool,  V::kInt8,  V::kUInt8,  V::kInt16,  V::kUInt16, V::kLong,
                             V::kULong, V::kInt64, V::kUInt64, V::kFloat, V::kDouble};
    const wchar_t* const texts[] = {L"",     L"0",       L"12",      L"-12",    L"+7",
                                    L" 42",  L"42 ",     L"12abc",   L"0x1F",   L"#1f",
                                    L"300",  L"3000000000", L"-3000000000", L"99999999999999999999",
                                    L"1.5",  L"-2.5e3",  L".5",      L"nan",    L"-inf",
                                    L"1.#INF", L"ind",   L"x",       L"1e999"};
    for (const V::Type type : types) {
        for (const wchar_t* text : texts) {
            // Both values start as fresh nulls, so their flag words can be compared as well.
            V read;
            const V::Status readStatus = read.SetFromText(type, text);
            V converted;
            const V::Status convertedStatus = converted.SetConverted(type, V(text), true);
            EXPECT_EQ(readStatus, convertedStatus) << V::TypeName(type) << " '" << text << "'";
            EXPECT_EQ(read.GetType(), converted.GetType()) << V::TypeName(type) << " '" << text << "'";
            EXPECT_EQ(read.GetFlags(), converted.GetFlags()) << V::TypeName(type) << " '" << text << "'";
            EXPECT_EQ(read.ToString(), converted.ToString()) << V::TypeName(type) << " '" << text << "'";
        }
    }
}

TEST(VariantFromValue, StrictAndLenientReadings)
{
    V value(int32_t(0));
    EXPECT_EQ(value.SetValue(V(L"12abc")), V::kSuccess) << "takes the source's type";
    EXPECT_EQ(value.GetType(), V::kString);

    V number(int32_t(0));
    // Lenient reading takes the leading 12; the strict call after it fails and stores 0 while the
    // type stays long.
    EXPECT_EQ(number.SetValueKeepType(V(L"12abc"), false), V::kSuccess);
    EXPECT_EQ(number.GetLong(), 12);
    EXPECT_EQ(number.SetValueKeepType(V(L"12abc"), true), V::kNotWholeText);
    EXPECT_EQ(number.GetLong(-1), 0);
    EXPECT_EQ(number.SetValueKeepType(V(2.5), true), V::kSuccess);
    EXPECT_EQ(number.GetType(), V::kLong);
    EXPECT_EQ(number.GetLong(), 3);

    // Source and target may be the same object, so the number must be read before the type is
    // overwritten: 2.5 still arrives and is rounded to 3.
    V self(2.5);
    EXPECT_EQ(self.SetConverted(V::kLong, self, true), V::kSuccess);
    EXPECT_EQ(self.GetLong(), 3);
    V outOfRange;
    outOfRange.SetInt64(300, V::kInt8);
    EXPECT_EQ(outOfRange.SetConverted(V::kInt8, outOfRange, true), V::kSuccess) << "on itself it is ChangeType";
    // A copy as the source goes through the real conversion, which tests 300 against int8 again.
    // With the object itself as the source the type is already right and nothing is tested.
    EXPECT_EQ(outOfRange.SetConverted(V::kInt8, V(outOfRange), true), V::kOutOfRange);
}

TEST(VariantAssignWithMode, ModeWord)
{
    struct Row {
        const char* what;
        V target;
        V source;
        uint32_t mode;
        V::Status status;
        V::Type type;
        const wchar_t* text;
        uint32_t flags;
    };
    // The owner's bit in the source shows whether the flag word came along.
    V flaggedSource(2.5);
    flaggedSource.SetFlags(0x10000);
    // The kind says what happens to the type, and option bits are added to it. Keep and refuse
    // both leave the target alone, but only refuse reports it, and an unknown kind acts like
    // refuse. Reading is lenient unless the strict bit is set, so "7x" gives 7 or an error with 0.
    // Copying flags puts the source's word in place of the change marks, hence 0x10000 and not
    // 0xD00.
    const Row rows[] = {
        {"keep", V(int32_t(1)), V(2.5), V::kAssignKeep, V::kSuccess, V::kLong, L"1", 0},
        {"refuse", V(int32_t(1)), V(2.5), V::kAssignRefuse, V::kUnchangeable, V::kLong, L"1", 0},
        {"refuse too", V(int32_t(1)), V(2.5), V::kAssignRefuseToo, V::kUnchangeable, V::kLong, L"1", 0},
        {"source type", V(int32_t(1)), V(2.5), V::kAssignSourceType, V::kSuccess, V::kDouble, L"2.5", 0xD00},
        {"source type too", V(int32_t(1)), V(L"x"), V::kAssignSourceTypeToo, V::kSuccess, V::kString, L"x", 0xD00},
        {"own type", V(int32_t(1)), V(2.5), V::kAssignOwnType, V::kSuccess, V::kLong, L"3", 0x500},
        {"own type lenient", V(int32_t(1)), V(L"7x"), V::kAssignOwnType, V::kSuccess, V::kLong, L"7", 0x500},
        {"own type strict", V(int32_t(1)), V(L"7x"), V::kAssignOwnType | V::kAssignStrict, V::kNotWholeText,
         V::kLong, L"0", 0x500},
        {"same type required", V(int32_t(1)), V(2.5), V::kAssignSourceType | V::kAssignSameTypeOnly,
         V::kNoConversion, V::kLong, L"1", 0},
        {"copy flags", V(int32_t(1)), flaggedSource, V::kAssignSourceType | V::kAssignCopyFlags, V::kSuccess,
         V::kDouble, L"2.5", 0x10000},
        {"unknown kind", V(int32_t(1)), V(2.5), 0x700, V::kUnchangeable, V::kLong, L"1", 0},
    };
    for (const Row& row : rows) {
        V target = row.target;
        EXPECT_EQ(target.AssignWithMode(row.source, row.mode), row.status) << row.what;
        EXPECT_EQ(target.GetType(), row.type) << row.what;
        EXPECT_EQ(target.ToString(), row.text) << row.what;
        EXPECT_EQ(target.GetFlags(), row.flags) << row.what;
    }
    const uint32_t mode = V::kAssignOwnType | V::kAssignStrict | V::kAssignCopyFlags | V::kAssignSameTypeOnly;
    // The kind has to come out clean although three option bits are set next to it.
    EXPECT_EQ(V::AssignModeKind(mode), 5u);
    EXPECT_TRUE(V::AssignModeStrict(mode));
    EXPECT_TRUE(V::AssignModeCopiesFlags(mode));
    EXPECT_TRUE(V::AssignModeSameTypeOnly(mode));
}

// ---- The shared null ------------------------------------------------------

TEST(VariantSharedNull, CannotBeChanged)
{
    // A changeable reference, so that each changing method can be tried on it. Those with a status
    // answer kUnchangeable, those with a bool answer false.
    V& shared = V::s_null;
    EXPECT_TRUE(shared.IsSharedNull());
    EXPECT_EQ(shared.SetInt64(1, V::kLong), V::kUnchangeable);
    EXPECT_EQ(shared.SetUInt64(1, V::kULong), V::kUnchangeable);
    EXPECT_EQ(shared.SetDouble(1, V::kDouble), V::kUnchangeable);
    EXPECT_EQ(shared.SetText(L"x"), V::kUnchangeable);
    EXPECT_EQ(shared.SetNull(), V::kUnchangeable);
    EXPECT_EQ(shared.ChangeType(V::kLong), V::kUnchangeable);
    EXPECT_EQ(shared.SetFromText(V::kLong, L"1"), V::kUnchangeable);
    EXPECT_EQ(shared.SetConverted(V::kLong, V(int32_t(1)), true), V::kUnchangeable);
    EXPECT_EQ(shared.SetValue(V(int32_t(1))), V::kUnchangeable);
    EXPECT_EQ(shared.AssignWithMode(V(int32_t(1)), V::kAssignSourceType), V::kUnchangeable);
    EXPECT_FALSE(shared.SetFlags(1));
    EXPECT_FALSE(shared.ClearFlags(1));
    EXPECT_FALSE(shared.ToggleFlags(1));
    EXPECT_FALSE(shared.ResetFlags());
    EXPECT_FALSE(shared.ClearText());
    V other(int32_t(4));
    // Exchange and taking are refused in both directions, since each would write to the shared
    // object: a swap puts something in, and a move empties its source.
    EXPECT_FALSE(shared.Swap(other));
    EXPECT_FALSE(other.Swap(shared));
    EXPECT_FALSE(shared.MoveFrom(other));
    EXPECT_FALSE(other.MoveFrom(shared));
    int32_t variable = 9;
    EXPECT_FALSE(shared.Update(variable));
    // An assignment has no status to return, so it is dropped silently; the checks that follow
    // show that neither copying nor moving into the shared null had an effect.
    shared = other;
    shared = V(L"moved");
    EXPECT_TRUE(shared.IsNull());
    EXPECT_EQ(shared.GetFlags(), 0u);
    EXPECT_EQ(other.GetLong(), 4);

    V copy(shared);
    EXPECT_TRUE(copy.IsNotSharedNull());
    EXPECT_EQ(copy.SetInt64(1, V::kLong), V::kSuccess) << "a copy is an ordinary null";
    V moved(std::move(shared));
    EXPECT_TRUE(moved.IsNull());
    EXPECT_TRUE(shared.IsNull());
}

// ---- Other operations -----------------------------------------------------

TEST(VariantUpdate, ChainsIntoOneChangedIndicator)
{
    // Update writes the value into a variable and tells whether that changed it. The indicator is
    // only ever set to true, so one bool can collect the result of a whole row of calls.
    bool changed = false;
    int32_t number = 5;
    EXPECT_FALSE(V(int32_t(5)).Update(number, &changed));
    EXPECT_FALSE(changed);
    EXPECT_FALSE(V(L"junk").Update(number, &changed)) << "the variable is its own default";
    EXPECT_TRUE(V(2.5).Update(number, &changed));
    EXPECT_EQ(number, 3);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(V(int32_t(3)).Update(number, &changed));
    EXPECT_TRUE(changed) << "never set back to false";

    double d = kNaN;
    // The old and new value are compared for equality, and NaN is never equal to itself.
    EXPECT_TRUE(V(kNaN).Update(d)) << "a NaN always counts as a change";
    float f = 1.0f;
    EXPECT_FALSE(V(1.0).Update(f));
    std::wstring text = L"old";
    EXPECT_TRUE(V(int32_t(12)).Update(text));
    EXPECT_EQ(text, L"12");
    // A null leaves the text as it is, because the variable's own content serves as the default.
    EXPECT_FALSE(V().Update(text));
    wchar_t c = L'a';
    EXPECT_TRUE(V(int32_t(66)).Update(c));
    EXPECT_EQ(c, L'B');
    bool b = false;
    EXPECT_TRUE(V(L"1").Update(b));
    uint64_t big = 0;
    EXPECT_TRUE(V(L"#FFFFFFFFFFFFFFFF").Update(big));
    EXPECT_EQ(big, UINT64_MAX);
}

TEST(VariantTextQueries, EmptinessLengthAndEquality)
{
    EXPECT_TRUE(V(L"").IsEmptyText());
    EXPECT_TRUE(V(static_cast<const wchar_t*>(nullptr)).IsEmptyText());
    // Only a string value can be an empty text; a number is not, whatever it holds. In the same
    // way a number has length 0 and equals no text, since these queries do not convert it.
    EXPECT_FALSE(V(int32_t(0)).IsEmptyText());
    EXPECT_EQ(V(L"abc").GetTextLength(), 3u);
    // One unit for the letter and two for the surrogate pair that encodes U+1F600.
    EXPECT_EQ(V(L"a\U0001F600").GetTextLength(), 3u) << "counted in 16-bit units";
    EXPECT_EQ(V(int32_t(123)).GetTextLength(), 0u);
    EXPECT_TRUE(V(L"abc").EqualsText(L"abc"));
    EXPECT_FALSE(V(L"abc").EqualsText(L"ABC"));
    EXPECT_TRUE(V(static_cast<const wchar_t*>(nullptr)).EqualsText(L""));
    EXPECT_TRUE(V(L"abc").EqualsTextNoCase(L"ABC"));
    EXPECT_FALSE(V(L"abc").EqualsTextNoCase(L"AB"));
    EXPECT_FALSE(V(int32_t(1)).EqualsTextNoCase(L"1"));
}

TEST(VariantTextQueries, ClearText)
{
    V text(L"abc");
    // The result tells whether there was text to remove. The value stays a string, so the flags
    // show a changed value (0x500) and no changed type.
    EXPECT_TRUE(text.ClearText());
    EXPECT_EQ(text.GetFlags(), 0x500u);
    EXPECT_TRUE(text.IsEmptyText());
    EXPECT_FALSE(text.ClearText()) << "already empty";
    V number(int32_t(1));
    EXPECT_FALSE(number.ClearText());
    EXPECT_EQ(number.ToString(), L"1");
}

TEST(VariantFlags, Operations)
{
    V value(int32_t(1));
    EXPECT_FALSE(value.ResetFlags());
    // SetFlags adds bits and does not replace the word, so setting 0x1 after 0x3 changes nothing.
    // These methods return whether the word is different afterwards.
    EXPECT_TRUE(value.SetFlags(0x3));
    EXPECT_FALSE(value.SetFlags(0x1));
    EXPECT_TRUE(value.ClearFlags(0x1));
    EXPECT_FALSE(value.ClearFlags(0x1));
    // The word is 0x2 here, and 0x2 with 0x6 toggled gives 0x4.
    EXPECT_TRUE(value.ToggleFlags(0x6));
    EXPECT_EQ(value.GetFlags(), 0x4u);
    EXPECT_FALSE(value.ToggleFlags(0));
    value.SetFlags(0xF00);
    // From 0xF04 this removes 0x400 and 0x800, the marks of the last change, which leaves 0x304.
    // The persistent flags leave out 0x200 as well, which gives 0x104.
    value.ResetLastChange();
    EXPECT_EQ(value.GetFlags(), 0x304u);
    EXPECT_EQ(value.GetPersistentFlags(), 0x104u);
    EXPECT_TRUE(value.ResetFlags());
    EXPECT_EQ(value.GetFlags(), 0u);
}

TEST(VariantSwapAndMove, ExchangeAndTake)
{
    V a(L"text");
    a.SetFlags(0x1);
    V b(2.5);
    // Type, value and flags all change places. Swapping a value with itself is allowed and reports
    // success.
    EXPECT_TRUE(a.Swap(b));
    EXPECT_EQ(a.GetDouble(), 2.5);
    EXPECT_EQ(b.ToString(), L"text");
    EXPECT_EQ(b.GetFlags(), 0x1u);
    EXPECT_TRUE(a.Swap(a));

    V target;
    // The source ends up as an ordinary null with no flags, while its text and flag word move to
    // the target.
    EXPECT_TRUE(target.MoveFrom(b));
    EXPECT_EQ(target.ToString(), L"text");
    EXPECT_EQ(target.GetFlags(), 0x1u);
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(b.GetFlags(), 0u);

    V other(int32_t(3));
    other.SetFlags(0x2);
    // The second argument replaces the flag word that would have come from the source.
    EXPECT_TRUE(target.MoveFrom(other, 0x40));
    EXPECT_EQ(target.GetLong(), 3);
    EXPECT_EQ(target.GetFlags(), 0x40u);
    // Moving onto itself must not empty the value, as clearing the source afterwards would.
    EXPECT_TRUE(target.MoveFrom(target));
    EXPECT_EQ(target.GetLong(), 3);
}

TEST(VariantPayloadReaders, MissingValues)
{
    EXPECT_EQ(V::PayloadAsDouble(nullptr), 0.0);
    // A missing value reads as INT64_MIN in the signed form but as 0 in the unsigned and floating
    // ones.
    EXPECT_EQ(V::PayloadAsInt64(nullptr), INT64_MIN);
    EXPECT_EQ(V::PayloadAsUInt64(nullptr), 0u);
    EXPECT_EQ(V::TextOf(nullptr), nullptr);
    const V number(int64_t(-2));
    EXPECT_EQ(V::PayloadAsInt64(&number), -2);
    // No range test takes place here: the 64 bits of -2 are read as unsigned and give 2^64 - 2.
    EXPECT_EQ(V::PayloadAsUInt64(&number), UINT64_MAX - 1);
    const V text(L"t");
    EXPECT_STREQ(V::TextOf(&text), L"t");
}

} // namespace

// A value's own text, or a part of it, is a valid argument: it is copied before
// the old buffer goes.
TEST(VariantSetters, SetTextFromItsOwnText)
{
    // Offset 6 points at the terminator of "abcdef", so the new text is empty.
    const struct {
        size_t offset;
        const wchar_t* expected;
    } cases[] = {{0, L"abcdef"}, {1, L"bcdef"}, {5, L"f"}, {6, L""}};
    for (const auto& c : cases) {
        lm::Variant v(std::wstring(L"abcdef"));
        EXPECT_EQ(v.SetText(v.GetText() + c.offset), lm::Variant::kSuccess);
        // GetText may return null when there is no text, and a wstring must not be built from a
        // null pointer.
        EXPECT_EQ(std::wstring(v.GetText() ? v.GetText() : L""), c.expected) << c.offset;
    }
}
