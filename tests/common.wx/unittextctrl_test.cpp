/*
 * Tables for the free functions behind the unit controls, run without a window: building the unit
 * text, writing hexadecimal and reading it back.
 */
#include "common.wx/lmxunittextctrl.h"

#include <gtest/gtest.h>

namespace {

TEST(UnitText, BracketsOnlyAUnitThatBeginsWithADigit)
{
    const struct {
        const wchar_t* unit;
        const wchar_t* expected;
    } cases[] = {
        {L"mA", L" mA "},
        {L"2x", L" [2x] "},
        {L"0.1 V", L" [0.1 V] "},
        {L"", L" "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmx::MakeUnitText(c.unit), c.expected) << c.unit;
}

TEST(HexWithSuffix, PadsToTheDigitsAndSignExtendsNegatives)
{
    EXPECT_EQ(lmx::FormatHexWithSuffix(255, -1), "FFh");
    EXPECT_EQ(lmx::FormatHexWithSuffix(255, 4), "00FFh");
    // The cast keeps the bits of -1, giving sixteen F; -1 as digit count means no padding.
    EXPECT_EQ(lmx::FormatHexWithSuffix(static_cast<uint64_t>(int64_t{-1}), -1), "FFFFFFFFFFFFFFFFh");
    EXPECT_EQ(lmx::FormatHexWithSuffix(0, -1), "0h");
}

TEST(ParseWholeInteger, AcceptsOnlyTheWholeTextInItsBase)
{
    // A hexadecimal text is read as a 64-bit pattern, so sixteen F give -1 and a seventeenth digit
    // overflows. Base 0 follows the prefix: "010" is octal 8, and "09" fails because 9 is no octal
    // digit.
    const struct {
        const wchar_t* text;
        int base;
        bool ok;
        int64_t value;
    } cases[] = {
        {L"42", 10, true, 42},
        {L"-17", 10, true, -17},
        {L"FF", 16, true, 255},
        {L"FFh", 16, true, 255},
        {L"ffH", 16, true, 255},
        {L"12h", 10, false, 0},
        {L"", 10, false, 0},
        {L"h", 16, false, 0},
        {L"0x1F", 16, true, 31},
        {L"FFFFFFFFFFFFFFFFh", 16, true, -1},
        {L"10000000000000000h", 16, false, 0},
        {L"-FF", 16, false, 0},
        {L"0xFFh", 16, false, 0},
        {L"4x", 10, false, 0},
        {L" 4", 10, false, 0},
        {L"99999999999999999999", 10, false, 0},
        {L"010", 0, true, 8},
        {L"0x1F", 0, true, 31},
        {L"09", 0, false, 0},
    };
    for (const auto& c : cases) {
        int64_t value = 0;
        EXPECT_EQ(lmx::ParseWholeInteger(c.text, c.base, value), c.ok) << c.text;
        // For a refused text the table makes no promise about the output value.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace
