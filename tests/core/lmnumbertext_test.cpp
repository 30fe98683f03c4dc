/*
 * Checks the functions that write a number's text into a caller's buffer against independent
 * sources: fixed texts, the variant's own ToString, swprintf and std::to_wstring. A table covers
 * the variant's types and special values, a long pseudo-random run covers doubles of all
 * magnitudes, and a short list covers integers around sign and digit-count changes. The returned
 * length and the terminating zero are checked as well.
 */
#include "core/lmnumbertext.h"

#include "core/lmformat.h"
#include "core/lmvariant.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

namespace {

using V = lm::Variant;

double DoubleFromBits(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Stores the number under an explicitly given type, which the constructors would otherwise choose
// from the C++ type of their argument.
V Typed(double number, V::Type type)
{
    V value;
    value.SetDouble(number, type);
    return value;
}

V TypedInt(int64_t number, V::Type type)
{
    V value;
    value.SetInt64(number, type);
    return value;
}

// A number's text in the buffer is ToString's text for every type, extremes
// and special numbers included; null and text values write the empty text.
TEST(NumberToText, EveryTypeGivesToStringsText)
{
    // Some values sit next to a change of form. 9.9999999999999995e-5 stays just below 0.0001 at
    // sixteen digits and so keeps its exponent, and the literal 0.99999999999999999 is already 1.0
    // as a double.
    const struct {
        V value;
        const wchar_t* text;
    } cases[] = {
        {V(true), L"1"},
        {V(false), L"0"},
        {V(static_cast<int8_t>(INT8_MIN)), L"-128"},
        {V(static_cast<uint8_t>(UINT8_MAX)), L"255"},
        {V(static_cast<int16_t>(INT16_MIN)), L"-32768"},
        {V(static_cast<uint16_t>(UINT16_MAX)), L"65535"},
        {V(INT32_MIN), L"-2147483648"},
        {V(UINT32_MAX), L"4294967295"},
        {V(INT64_MIN), L"-9223372036854775808"},
        {V(INT64_MAX), L"9223372036854775807"},
        {V(UINT64_MAX), L"18446744073709551615"},
        {V(uint64_t{0}), L"0"},
        {TypedInt(-1, V::kError), L"-1"},
        {V(0.1f), L"0.1000000014901161"},
        {V(FLT_MAX), L"3.402823466385289e+38"},
        {V(-FLT_MIN), L"-1.175494350822288e-38"},
        {Typed(2.5, V::kFloat), L"2.5"},
        {V(0.1), L"0.1"},
        {V(1.0 / 3.0), L"0.3333333333333333"},
        {V(-2.0 / 3.0), L"-0.6666666666666666"},
        {V(0.0), L"0"},
        {V(-0.0), L"-0"},
        {V(100.0), L"100"},
        {V(1e15), L"1000000000000000"},
        {V(1e16), L"1e+16"},
        {V(123456789012345678.0), L"1.234567890123457e+17"},
        {V(0.0001), L"0.0001"},
        {V(1e-5), L"1e-05"},
        {V(9.9999999999999995e-5), L"9.999999999999999e-05"},
        {V(0.99999999999999999), L"1"},
        {V(DBL_MAX), L"1.797693134862316e+308"},
        {V(-DBL_MAX), L"-1.797693134862316e+308"},
        {V(DBL_MIN), L"2.225073858507201e-308"},
        {V(std::numeric_limits<double>::denorm_min()), L"4.940656458412465e-324"},
        {V(HUGE_VAL), L"inf"},
        {V(-HUGE_VAL), L"-inf"},
        {V(std::numeric_limits<double>::quiet_NaN()), L"nan"},
        {V(DoubleFromBits(0xFFF8000000000000ULL)), L"-nan(ind)"},
        {V(DoubleFromBits(0x7FF0000000000001ULL)), L"nan(snan)"},
        {V(), L""},
        {V(L"text"), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << V::TypeName(c.value.GetType()) << " " << c.text);
        lm::NumberTextBuffer buffer;
        // With the buffer filled beforehand, a missing terminator shows up as trailing #
        // characters.
        std::wmemset(buffer, L'#', lm::kNumberTextRoom);
        const size_t length = lm::NumberToText(c.value, buffer);
        EXPECT_EQ(std::wstring(buffer), c.text) << "zero-terminated";
        EXPECT_EQ(length, std::wcslen(c.text));
        // For a text value ToString gives the text itself, while the buffer stays empty, so the
        // two are not compared.
        if (c.value.GetKind() != V::kKindText) {
            EXPECT_EQ(c.value.ToString(), c.text);
        }
    }
}

// In the C locale doubles take a faster way than swprintf: it must give
// "%.16g"'s text for numbers of every size and digit pattern.
TEST(NumberToText, DoublesMatchPrintfAcrossTheRange)
{
    // A fixed start and a multiplication that wraps at 64 bits give the same numbers in every run.
    // Taken as the bits of a double, they spread over all exponents and both signs.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 100000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double value = DoubleFromBits(state);
        if (std::isnan(value) || std::isinf(value))
            continue;
        // Short decimals too, whose digits run out before the sixteenth.
        const double shortDecimal = static_cast<double>(static_cast<int64_t>(state >> 44)) / 1000.0;
        // The second number is made of the top 20 bits divided by 1000, so it lies between 0 and
        // 1048.575.
        for (const double number : {value, shortDecimal}) {
            wchar_t expected[64];
            std::swprintf(expected, 64, L"%.16g", number);
            lm::NumberTextBuffer buffer;
            lm::DoubleToText(number, buffer);
            // The printed state is enough to rebuild both numbers of the failing round.
            ASSERT_STREQ(buffer, expected) << std::hex << state;
        }
    }
}

TEST(NumberToText, IntegersMatchTheStringForms)
{
    for (const int64_t value : {INT64_MIN, INT64_MIN + 1, int64_t{-10}, int64_t{-9}, int64_t{0}, int64_t{9},
                                int64_t{10}, INT64_MAX}) {
        lm::NumberTextBuffer buffer;
        // The string is built after the call has filled the buffer and takes only the returned
        // length, so a wrong length changes the text.
        EXPECT_EQ(std::wstring(buffer, lm::Int64ToText(value, buffer)), std::to_wstring(value));
        // Negative values wrap around here: -9 becomes 18446744073709551607, which tests twenty
        // digits.
        const auto magnitude = static_cast<uint64_t>(value);
        EXPECT_EQ(std::wstring(buffer, lm::UInt64ToText(magnitude, buffer)),
                  std::to_wstring(static_cast<unsigned long long>(magnitude)));
    }
}

} // namespace
