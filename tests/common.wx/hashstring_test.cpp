/*
 * Pins the text hash to fixed numbers and checks that its call forms, with a string, a pointer, or
 * a pointer and a length, agree.
 */
#include "common.wx/lmxhashstring.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

TEST(HashString, IsComputedOverUtf16CodeUnits)
{
    // Each step multiplies the sum by 65599 and adds the next unit, so "ab" gives 97 * 65599 + 98
    // = 6363201.
    const struct {
        const wchar_t* text;
        int32_t expected;
    } cases[] = {
        {L"", 0},
        {L"a", 97},
        {L"ab", 97 * 65599 + 98},
        {L"limit_hi", 875667493},
        {L"value_table", 1686574720},
        // A character outside the Basic Multilingual Plane counts as its two surrogates; the
        // wrapped sum reads as a negative number.
        {L"\U0001F600", -663546621},
        {L"x\U0001F600y", 679937470},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lmx::HashString(wxString(c.text)), c.expected) << wxString(c.text).utf8_string();
        EXPECT_EQ(lmx::HashString(c.text), c.expected) << wxString(c.text).utf8_string();
        EXPECT_EQ(lmx::HashString(c.text, std::wcslen(c.text)), c.expected) << wxString(c.text).utf8_string();
    }
}

// The zero ends the text even when the full length of 5 is passed. A null pointer hashes like an
// empty text, to 0.
TEST(HashString, StopsAtTheFirstZeroUnit)
{
    wxString text = wxT("ab");
    text += wxUniChar(0);
    text += wxT("cd");
    EXPECT_EQ(lmx::HashString(text), lmx::HashString(wxT("ab")));
    EXPECT_EQ(lmx::HashString(static_cast<const wchar_t*>(nullptr)), 0);
    EXPECT_EQ(lmx::HashString(text.wc_str(), text.length()), lmx::HashString(wxT("ab")));
}

TEST(HashString, CountsOnlyTheGivenUnits)
{
    EXPECT_EQ(lmx::HashString(L"abcd", 2), lmx::HashString(L"ab"));
    EXPECT_EQ(lmx::HashString(L"abcd", 0), 0);
}

} // namespace
