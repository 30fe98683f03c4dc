/*
 * Checks the text that lmx makes from a typed value and the display properties stored beside it.
 * Most tests are tables of a value, a property list and the expected text, run through
 * FormatValueForDisplay; others set the fields of a DisplayFormat directly or look a value up by
 * its property name. Together they fix the rules for hex, precision, units and NaN, and the
 * precedence of a value table over a choice list.
 */
#include "common.wx/lmxdisplayformat.h"
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxvaluetable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using lm::Variant;
using lmx::PropertyMap;

// A property list from "key=value" pairs; values are texts unless given as a Variant.
struct Prop {
    // Only the pointer is held, so the key's characters must outlive the Prop; the tests pass
    // literals.
    const wchar_t* key;
    Variant value;
};

PropertyMap Props(std::initializer_list<Prop> props)
{
    PropertyMap map;
    for (const Prop& p : props)
        map.Add(p.key, p.value);
    return map;
}

// Integers show a unit only with "display int unit", while doubles show theirs without it. With no
// prefix given, a double puts "1/min" in brackets, as in 2.5[1/min], but appends V directly; a
// given prefix replaces the brackets, as in "--- 1/min". An empty value and a text ignore the
// unit.
TEST(DisplayFormat, ValuesByTypeAndDisplayKeys)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Hex precision is a minimum number of digits: 255 gives FFH, and 00FFH with precision 4. The
    // int32 value -1 shows its 32 bits as eight digits, while int8 and int64 values stay decimal
    // despite the hex flag. "prec" works both as a number and as a text. Each row carries its
    // source line, so a failure in the shared loop points to its row.
    const struct {
        int line;
        Variant value;
        PropertyMap properties;
        const wchar_t* expected;
    } cases[] = {
        {__LINE__, Variant(int32_t(255)), Props({}), L"255"},
        {__LINE__, Variant(int32_t(255)), Props({{L"display int as hex", Variant(true)}}), L"FFH"},
        {__LINE__, Variant(int32_t(255)),
         Props({{L"display int as hex", Variant(true)}, {L"display int precision", Variant(int32_t(4))}}), L"00FFH"},
        {__LINE__, Variant(int32_t(-1)), Props({{L"display int as hex", Variant(true)}}), L"FFFFFFFFH"},
        {__LINE__, Variant(uint32_t(0xABCD)),
         Props({{L"display int as hex", Variant(true)},
                {L"display hex base prefix", Variant(L"0x")},
                {L"display hex base suffix", Variant(L"")}}),
         L"0xABCD"},
        {__LINE__, Variant(uint32_t(4000000000u)), Props({}), L"4000000000"},
        // 64-bit integers take their own text form: no hex, no unit.
        {__LINE__, Variant(int64_t(300)),
         Props({{L"display int as hex", Variant(true)}, {L"display int unit", Variant(true)}, {L"unit", Variant(L"V")}}),
         L"300"},
        {__LINE__, Variant(int32_t(5)),
         Props({{L"unit", Variant(L"V")}, {L"display unit prefix", Variant(L" ")}, {L"display int unit", Variant(true)}}),
         L"5 V"},
        {__LINE__, Variant(int32_t(5)), Props({{L"unit", Variant(L"V")}, {L"display unit prefix", Variant(L" ")}}),
         L"5"},
        {__LINE__, Variant(int32_t(5)), Props({{L"unit", Variant(L"1/min")}, {L"display int unit", Variant(true)}}),
         L"51/min"},
        {__LINE__, Variant(nan), Props({}), L""},
        {__LINE__, Variant(nan), Props({{L"display NAN text", Variant(L"---")}}), L"---"},
        {__LINE__, Variant(nan),
         Props({{L"display NAN text", Variant(L"---")}, {L"unit", Variant(L"1/min")}, {L"display unit prefix", Variant(L" ")}}),
         L"--- 1/min"},
        {__LINE__, Variant(2.5), Props({{L"prec", Variant(int32_t(2))}}), L"2.50"},
        {__LINE__, Variant(2.5), Props({{L"prec", Variant(int32_t(1))}, {L"unit", Variant(L"1/min")}}), L"2.5[1/min]"},
        {__LINE__, Variant(2.5), Props({{L"prec", Variant(L"1")}, {L"unit", Variant(L"V")}}), L"2.5V"},
        {__LINE__, Variant(true), Props({}), L"1"},
        {__LINE__, Variant(false), Props({}), L"0"},
        {__LINE__, Variant(), Props({{L"unit", Variant(L"V")}}), L""},
        {__LINE__, Variant(L"text"), Props({{L"unit", Variant(L"V")}}), L"text"},
        {__LINE__, Variant(int8_t(-5)), Props({{L"display int as hex", Variant(true)}}), L"-5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmx::FormatValueForDisplay(c.value, c.properties), c.expected) << "line " << c.line;
}

// A precision from the data larger than any format needs is held to the
// longest one: the text stays short and is made at once.
TEST(DisplayFormat, AHugeHexPrecisionIsHeldToTheLongestFormat)
{
    // FF supplies two of the kMaxFormatDecimals digits and zeros fill the rest; the suffix H comes
    // on top of the limit.
    const std::wstring held = std::wstring(lmx::kMaxFormatDecimals - 2, L'0') + L"FFH";
    const Variant huge(int32_t(1000000));
    // Signed and unsigned values are both tried, so the limit has to hold for either type.
    const struct {
        const char* what;
        Variant value;
    } cases[] = {{"signed", Variant(int32_t(255))}, {"unsigned", Variant(uint32_t(255))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PropertyMap props = Props({{L"display int as hex", Variant(true)}, {L"display int precision", huge}});
        EXPECT_EQ(lmx::FormatValueForDisplay(c.value, props), held);
    }
}

TEST(DisplayFormat, DefaultsAndFieldsChangedByTheUser)
{
    // Starts from the defaults and then changes single fields; each change takes effect at the
    // next Format call on the same object.
    lmx::DisplayFormat format;
    EXPECT_EQ(format.hexSuffix, wxT("H"));
    EXPECT_EQ(format.timeFormat, wxT("%x %X"));
    EXPECT_EQ(format.FormatBool(true), wxT("1"));
    format.trueText = wxT("on");
    EXPECT_EQ(format.FormatBool(true), wxT("on"));
    format.intAsHex = true;
    // Called directly, FormatInt64 does follow intAsHex and shows -1 as sixteen digits, whereas
    // FormatValueForDisplay keeps an int64 decimal.
    EXPECT_EQ(format.FormatInt64(-1), wxT("FFFFFFFFFFFFFFFFH"));
    format.timeFormat = wxT("%Y-%m-%d %H:%M");
    EXPECT_EQ(format.FormatTime(wxDateTime(5, wxDateTime::Mar, 2024, 7, 8)), wxT("2024-03-05 07:08"));
}

TEST(FormatValueForDisplay, ValueTableBeforeChoiceList)
{
    // Joined with the table's own separator constant, so the test does not depend on which
    // character that is. Each item is a number, a colon and its text.
    const wxString table = wxString(wxT("0:Off")) + lmx::ValueTable::kItemSeparator + wxT("1:On");
    // A match shows as "1: On", and the template "$" reduces it to the text alone; a template that
    // is not a text is ignored. A table that is not a text leaves just the number and colon, as in
    // "5:". Choice lists are indexed from zero and quotes protect a comma, so "a,b",c has two
    // entries: 0 gives a,b and 1 gives c, while 2 and -1 give an empty text.
    const struct {
        int line;
        Variant value;
        PropertyMap properties;
        const wchar_t* expected;
    } cases[] = {
        {__LINE__, Variant(int32_t(1)), Props({{L"value_table", Variant(table.wc_str())}}), L"1: On"},
        {__LINE__, Variant(int32_t(1)),
         Props({{L"choice_list", Variant(L"x,y")}, {L"value_table", Variant(table.wc_str())}}), L"1: On"},
        {__LINE__, Variant(int32_t(0)),
         Props({{L"value_table", Variant(table.wc_str())}, {L"value_table_generate_template", Variant(L"$")}}),
         L"Off"},
        {__LINE__, Variant(int32_t(0)),
         Props({{L"value_table", Variant(table.wc_str())}, {L"value_table_generate_template", Variant(int32_t(1))}}),
         L"0: Off"},
        {__LINE__, Variant(int32_t(5)), Props({{L"value_table", Variant(int32_t(3))}}), L"5:"},
        {__LINE__, Variant(int32_t(0)), Props({{L"choice_list", Variant(L"\"a,b\",c")}}), L"a,b"},
        {__LINE__, Variant(int32_t(1)), Props({{L"choice_list", Variant(L"\"a,b\",c")}}), L"c"},
        {__LINE__, Variant(int32_t(2)), Props({{L"choice_list", Variant(L"\"a,b\",c")}}), L""},
        {__LINE__, Variant(int32_t(-1)), Props({{L"choice_list", Variant(L"\"a,b\",c")}}), L""},
        {__LINE__, Variant(int32_t(0)), Props({{L"choice_list", Variant(int32_t(7))}}), L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmx::FormatValueForDisplay(c.value, c.properties), c.expected) << "line " << c.line;

    // Here the value sits in the same list as its table and is found by name.
    PropertyMap properties = Props({{L"value", Variant(int32_t(1))}, {L"value_table", Variant(table.wc_str())}});
    EXPECT_EQ(lmx::FormatPropertyForDisplay(properties, wxT("value")), wxT("1: On"));
    // A name not in the list still goes through the table and shows the entry for 0, not an empty
    // text.
    EXPECT_EQ(lmx::FormatPropertyForDisplay(properties, wxT("missing")), wxT("0: Off"));
}

} // namespace
