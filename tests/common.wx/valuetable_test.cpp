/*
 * Tests ValueTable, a map from int32_t values to texts, and the free function RoundToInt. The text
 * form is a list of "value:text" items joined by U+001F, which Items builds so that the control
 * character stays out of the expected strings. The checks go from parsing and writing to editing,
 * lookup and display patterns, mostly as local arrays of cases run in one loop. ToString serves as
 * the main probe, because it shows both the content and the ascending order of the entries.
 */
#include "common.wx/lmxvaluetable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using lmx::ValueTable;

// Items joined by U+001F.
wxString Items(std::initializer_list<const wchar_t*> items)
{
    wxString text;
    for (const wchar_t* item : items) {
        // The separator is written only once there is text, so an empty first item would vanish
        // without a separator. The cases below use empty items in the middle or at the end, where
        // they do leave one.
        if (!text.empty())
            text += ValueTable::kItemSeparator;
        text += item;
    }
    return text;
}

TEST(ValueTable, ParsesTextFormsIntoSortedEntries)
{
    // Parsing stops at the first bad item but keeps what came before: "1:A", "x:y", "2:C" leaves
    // only 1:A. The text begins after the first colon, so "5:a:b" gives "a:b". A text of "-"
    // deletes the entry and does no harm if there is none, and a repeated value takes the later
    // text. A blank is accepted before the number but not between number and colon, and the number
    // must fit into int32_t.
    const struct {
        wxString text;
        bool ok;
        wxString table; // ToString afterwards, with "|" for U+001F
    } cases[] = {
        {Items({L"1:On", L"0:Off"}), true, wxT("0:Off|1:On")},
        {wxT("5:"), true, wxT("5:")},
        {wxT("5:a:b"), true, wxT("5:a:b")},
        {Items({L"1:A", L"1:-"}), true, wxT("")},
        {Items({L"1:A", L"2:-"}), true, wxT("1:A")},
        {Items({L"1:A", L"1:B"}), true, wxT("1:B")},
        {Items({L"1:A", L""}), true, wxT("1:A")}, // separator after the last item
        {Items({L"3:c", L"-2:m", L" +7:p"}), true, wxT("-2:m|3:c|7:p")},
        {wxT(""), true, wxT("")},
        {Items({L"1:A", L":B"}), false, wxT("1:A")},
        {Items({L"1:A", L"x:y", L"2:C"}), false, wxT("1:A")},
        {Items({L"1:A", L"2 :B"}), false, wxT("1:A")},
        {Items({L"1:A", L"noColon"}), false, wxT("1:A")},
        {wxT("2147483648:big"), false, wxT("")},
        {wxT("-2147483648:low"), true, wxT("-2147483648:low")},
        {Items({L"1:A", L"", L"2:B"}), false, wxT("1:A")}, // an empty item in the middle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.utf8_string());
        ValueTable table;
        EXPECT_EQ(table.Parse(c.text), c.ok);
        EXPECT_EQ(table.HasParseError(), !c.ok);
        EXPECT_EQ(ValueTable::IsValid(c.text), c.ok);
        wxString written = table.ToString();
        // The swap to "|" happens in the written text only; the parser gets the real separator.
        written.Replace(wxString(ValueTable::kItemSeparator), wxT("|"));
        EXPECT_EQ(written, c.table);
        // The constructor has no return value, so HasParseError is the way to learn that its text
        // was bad.
        EXPECT_EQ(ValueTable(c.text).HasParseError(), !c.ok);
    }
}

TEST(ValueTable, ToStringWritesTheSeparatorBetweenItems)
{
    EXPECT_EQ(ValueTable(Items({L"1:On", L"0:Off"})).ToString(), Items({L"0:Off", L"1:On"}));
    EXPECT_EQ(ValueTable().ToString(), wxString());
}

TEST(ValueTable, ParsingMergesIntoAFilledTableAndClearResetsTheError)
{
    // "x" has no colon, so the table starts empty with the error set. The next successful Parse
    // has to clear that flag.
    ValueTable table(wxT("x"));
    EXPECT_TRUE(table.HasParseError());
    table.Set(4, wxT("four"));
    // 4 exists and gets the new text, 5 is added; Parse does not empty the table first.
    EXPECT_TRUE(table.Parse(Items({L"4:vier", L"5:fuenf"})));
    EXPECT_FALSE(table.HasParseError());
    EXPECT_EQ(table.GetText(4, wxString()), wxT("vier"));
    // Sets the error again, so that Clear has both a flag and two entries to reset.
    table.Parse(wxT("bad"));
    table.Clear();
    EXPECT_FALSE(table.HasParseError());
    EXPECT_EQ(table.GetCount(), 0u);
}

TEST(ValueTable, SetAddRemoveAndRanges)
{
    ValueTable table;
    EXPECT_TRUE(table.Set(5, wxT("five")));
    // The result tells whether the value was new, not whether the call worked: the text is
    // replaced although Set returns false. Add also returns false for 5 but leaves "FIVE" in
    // place.
    EXPECT_FALSE(table.Set(5, wxT("FIVE")));
    EXPECT_FALSE(table.Add(5, wxT("other")));
    EXPECT_TRUE(table.Add(1, wxT("one")));
    EXPECT_EQ(table.GetText(5, wxString()), wxT("FIVE"));
    // Both ends belong to the range, and the entries get empty texts. The existing 5 loses "FIVE"
    // as well.
    table.AddRange(4, 6);
    EXPECT_EQ(table.ToString(), Items({L"1:one", L"4:", L"5:", L"6:"}));
    // A range whose end lies below its start adds nothing.
    table.AddRange(9, 8);
    EXPECT_EQ(table.GetCount(), 4u);
    EXPECT_TRUE(table.Remove(4));
    EXPECT_FALSE(table.Remove(4));

    // The range ends at the largest int32_t. A 32-bit counter stepped past that end would
    // overflow, so this checks that filling stops after the two values.
    const ValueTable top(std::numeric_limits<int32_t>::max() - 1, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(top.GetCount(), 2u);
    EXPECT_EQ(ValueTable(3, 1).GetCount(), 0u);
}

TEST(ValueTable, LimitKeepsTheRange)
{
    // Limit returns the number of entries it dropped. For 0..5 these are -1 and 8, so the result
    // is 2 and 0 and 3 stay. With min above max, as in 10..5, nothing is removed.
    const struct {
        int32_t min, max;
        int removed;
        wxString left;
    } cases[] = {
        {10, 5, 0, Items({L"-1:a", L"0:b", L"3:c", L"8:d"})},
        {0, 0, 3, wxT("0:b")},
        {0, 5, 2, Items({L"0:b", L"3:c"})},
        {-10, 10, 0, Items({L"-1:a", L"0:b", L"3:c", L"8:d"})},
    };
    for (const auto& c : cases) {
        ValueTable table(Items({L"-1:a", L"0:b", L"3:c", L"8:d"}));
        EXPECT_EQ(table.Limit(c.min, c.max), c.removed) << c.min << ".." << c.max;
        EXPECT_EQ(table.ToString(), c.left) << c.min << ".." << c.max;
    }
}

TEST(ValueTable, LookupsAndTheirDefaults)
{
    const ValueTable table(Items({L"2:b", L"7:g", L"9:b"}));
    EXPECT_EQ(table.GetIndex(7), 1);
    // A missing value gives 0, which is also the position of the first entry. Use HasValue to tell
    // the two apart.
    EXPECT_EQ(table.GetIndex(3), 0);
    // GetValue takes a position, not a value: position 2 holds 9. Positions past the end give 0.
    EXPECT_EQ(table.GetValue(2), 9);
    EXPECT_EQ(table.GetValue(3), 0);
    EXPECT_EQ(table.GetValue(100), 0);
    EXPECT_EQ(table.GetText(3, wxT("none")), wxT("none"));
    EXPECT_EQ(table.GetTextAt(0, wxT("none")), wxT("b"));
    EXPECT_EQ(table.GetTextAt(3, wxT("none")), wxT("none"));
    EXPECT_TRUE(table.HasText(wxT("g")));
    EXPECT_FALSE(table.HasText(wxT("G")));
    EXPECT_TRUE(table.HasValue(9));
    EXPECT_FALSE(table.HasValue(8));
}

TEST(ValueTable, DisplayPattern)
{
    // "#" stands for the value and "$" for the text, and an empty pattern gives "3: Run". An
    // underscore in the text or pattern comes out as a blank, but with an empty text the blank is
    // dropped, so "#_#" gives "1212". Placeholders inside the inserted text are not expanded
    // again, as "a#$b" shows.
    const struct {
        int32_t value;
        const wchar_t* text;
        const wchar_t* pattern;
        const wchar_t* expected;
    } cases[] = {
        {3, L"Run", L"", L"3: Run"},
        {3, L"", L"", L"3:"},
        {3, L"", L"$", L""},
        {3, L"FAST_MODE", L"", L"3: FAST MODE"},
        {-4, L"a#$b", L"[#] $", L"[-4] a#$b"},
        {12, L"x", L"#_#", L"12 12"},
        {12, L"", L"#_#", L"1212"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueTable::FormatEntry(c.value, c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;

    const ValueTable table(Items({L"1:On", L"0:Off"}));
    // 5 is not in the table and is formatted with an empty text, so "$" alone yields nothing.
    EXPECT_EQ(table.GetDisplayText(5, wxT("$")), wxT(""));
    EXPECT_EQ(table.GetDisplayText(1, wxString()), wxT("1: On"));
    wxArrayString texts;
    texts.Add(wxT("kept"));
    // The texts are appended in value order; the element already in the array stays at index 0.
    table.GetDisplayTexts(texts, wxT("$ (#)"));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], wxT("Off (0)"));
    EXPECT_EQ(texts[2], wxT("On (1)"));
}

TEST(RoundToInt, HalvesAwayFromZeroAndGuardedEnds)
{
    // NaN becomes 0, and values beyond the int range end at the nearest limit, since converting
    // them directly would be undefined behaviour.
    const struct {
        double x;
        int expected;
    } cases[] = {
        {2.5, 3}, {-2.5, -3}, {2.4, 2}, {-2.4, -2}, {0.0, 0},
        {std::nan(""), 0}, {1e300, std::numeric_limits<int>::max()}, {-1e300, std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmx::RoundToInt(c.x), c.expected) << c.x;
}

} // namespace
