/*
 * These tests check the PROFINET naming rules without any window, through tables of names and the
 * message or result each must give. The full check returns the message of the first rule a name
 * breaks and an empty text for a valid name. The label check is also tested by itself, as is the
 * helper that accepts an empty text or a whole number.
 */
#include "src/kit/profinetnamedialog.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    // This matters only for the empty name, which is valid or invalid depending on it.
    bool emptyAllowed;
    // The expected message; "" for a valid name.
    wxString expected;
};

wxString Repeat(char c, size_t count)
{
    return wxString(wxUniChar(c), count);
}

TEST(ProfinetNameRules, FirstBrokenRuleGivesTheMessage)
{
    const wxString invalidName = g_textProfinetInvalidName.GetText();
    const wxString invalidSubstring = g_textProfinetInvalidSubstring.GetText();
    // Character positions in messages count from 1, so "a_b" reports 2. "port-" is refused with
    // exactly three digits, alone or followed by a dash and five digits; one digit more or fewer
    // is allowed. Four groups of one to three digits count as an address even when they exceed
    // 255, while "1234.1.1.1" does not. Four labels are the limit.
    const NameCase cases[] = {
        {"abc", false, ""},
        {"drive-1.hall-2", false, ""},
        {"Abc", false, g_textProfinetInvalidChar.Format(wxT("1"))},
        {"a_b", false, g_textProfinetInvalidChar.Format(wxT("2"))},
        {"ab c", false, g_textProfinetInvalidChar.Format(wxT("3"))},
        {"-abc", false, g_textProfinetInvalidFirstChar.GetText()},
        {".abc", false, g_textProfinetInvalidFirstChar.GetText()},
        {"abc.", false, g_textProfinetInvalidLastChar.GetText()},
        {"abc-", false, g_textProfinetInvalidLastChar.GetText()},
        {"port-123", false, invalidName},
        {"port-123-45678", false, invalidName},
        {"port-12", false, ""},
        {"port-1234", false, ""},
        {"port-123-4567", false, ""},
        {"port-12a", false, ""},
        {"192.168.0.1", false, invalidName},
        {"999.1.1.1", false, invalidName},
        {"192.168.0", false, ""},
        {"1234.1.1.1", false, ""},
        {"a.b.c.d", false, ""},
        {"a.b.c.d.e", false, invalidName},
        {"a..b", false, invalidSubstring},
        {"a.b..c", false, invalidSubstring},
        {"a.-b", false, invalidSubstring},
        {"a-.b", false, invalidSubstring},
        {"a.b-.c", false, invalidSubstring},
        {"a.b.-c", false, invalidSubstring},
        {"a.b.c.-d", false, invalidSubstring},
        {"", false, invalidName},
        {"", true, ""},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(GetProfinetNameError(wxString::FromUTF8(c.name), c.emptyAllowed), c.expected) << c.name;
}

TEST(ProfinetNameRules, LengthsOfNameAndLabels)
{
    const wxString tooLong = g_textProfinetTooLong.GetText();
    const wxString subTooLong = g_textProfinetSubTooLong.GetText();
    struct LengthCase {
        wxString name;
        wxString expected;
    };
    // The limits depend on the label's place: 63 characters for the first and fourth, 55 for the
    // second and 56 for the third. Each limit is tested at its last valid length and one above,
    // except that 55 for the second label appears inside a longer name of 60 + 1 + 55 + 2 = 118
    // characters.
    const LengthCase cases[] = {
        {Repeat('a', 63), ""},
        {Repeat('a', 64), subTooLong},
        // The length rule comes before every other, even the character rule.
        {Repeat('A', 128), tooLong},
        {Repeat('a', 60) + wxT(".") + Repeat('b', 55) + wxT(".c"), ""},
        // The drive keeps 55 characters for the second label and 56 for the
        // third: a longer one would be cut when written, so it is refused.
        {wxT("a.") + Repeat('b', 56), subTooLong},
        {wxT("a.b.") + Repeat('c', 56), ""},
        {wxT("a.b.") + Repeat('c', 57), subTooLong},
        {wxT("a.b.c.") + Repeat('d', 63), ""},
        {wxT("a.b.c.") + Repeat('d', 64), subTooLong},
    };
    for (const LengthCase& c : cases)
        EXPECT_EQ(GetProfinetNameError(c.name, false), c.expected) << c.name.length();
}

TEST(ProfinetNameRules, LabelCheckResults)
{
    struct LabelCase {
        const char* name;
        ProfinetLabelCheck expected;
    };
    // Called directly, the label check reports "-a" as an invalid substring. The full check gives
    // a name such as "-abc" the first-character message, because that rule comes earlier.
    const LabelCase cases[] = {
        {"a", ProfinetLabelCheck::Valid},
        {"a.b.c.d.e", ProfinetLabelCheck::InvalidName},
        {"", ProfinetLabelCheck::InvalidName},
        {"a..b", ProfinetLabelCheck::InvalidSubstring},
        {"-a", ProfinetLabelCheck::InvalidSubstring},
        {"a.b.c.d-", ProfinetLabelCheck::InvalidSubstring},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(CheckProfinetNameLabels(wxString::FromUTF8(c.name)), c.expected) << c.name;
}

TEST(ProfinetNameRules, EmptyOrNumber)
{
    // One leading sign is allowed but needs a digit after it, so "-" fails. Spaces, letters and
    // decimal points are refused.
    const std::pair<const char*, bool> cases[] = {{"", true},     {"12", true},  {"-12", true}, {"+7", true},
                                                  {"-", false},   {"1a", false}, {" 1", false}, {"1.5", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsEmptyOrNumber(wxString::FromUTF8(c.first)), c.second) << c.first;
}

} // namespace
