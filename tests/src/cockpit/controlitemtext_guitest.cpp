// The text item on a test document: fixed labels, live property values
// with the parameter's precision and unit, and text that grows around its anchor.
#include "tests/src/cockpit/displayitems_support.h"

#include "src/cockpit/controlitemtext.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxled.h"

namespace {

using lmtest::DisplayItemTest;

class TextItemTest : public DisplayItemTest {
protected:
    ControlItemText* MakeText(const wchar_t* label, lmx::PropertyMap attributes = lmx::PropertyMap(),
                              InverterDocument* document = nullptr)
    {
        // The map is taken by value, so the caller's attributes stay untouched, and a "label"
        // among them is overridden by the argument.
        attributes.Set(wxT("label"), lm::Variant(label), kAssign);
        // A null document means the fixture's own, so this helper cannot make an item without a
        // document; the test that needs one calls CreateControlItem directly.
        return dynamic_cast<ControlItemText*>(Make(wxT("Text"), attributes, document ? document : doc.get()));
    }
};

TEST(TextItemReference, ReadsTheIdInCNotationAndTheKeyAfterIt)
{
    struct Case {
        const char* rest;
        bool valid;
        lmx::ParameterId id;
        const char* key;
    };
    // The id follows C notation: 458840 is 0x70058 in decimal, and "010" is octal, giving 8. Only
    // the first colon separates, so "0x2000A:a:b" yields the key "a:b", and with no colon the key
    // is "value". A sign, trailing letters as in "12abc", or 0x100000000, one past the largest
    // 32-bit id, refuse the whole reference.
    const Case cases[] = {
        {"0x70058", true, 0x70058, "value"},
        {"458840", true, 0x70058, "value"},
        {"010", true, 8, "value"},
        {"0x2000A:limit_hi", true, 0x2000A, "limit_hi"},
        {"0x2000A:a:b", true, 0x2000A, "a:b"},
        {"abc", false, 0, ""},
        {"", false, 0, ""},
        {"-1", false, 0, ""},
        {"0x100000000", false, 0, ""},
        {"12abc", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        lmx::ParameterId id = 0;
        wxString key;
        EXPECT_EQ(controlitemtext::ParseParameterReference(c.rest, id, key), c.valid);
        // For a refused reference only the return value is checked; what is left in id and key is
        // not pinned down here.
        if (c.valid) {
            EXPECT_EQ(id, c.id);
            EXPECT_EQ(key, wxString(c.key));
        }
    }
}

TEST_F(TextItemTest, ShowsPropertiesOfTheNamedParameter)
{
    // With an empty unit and precision 0 the text must be a bare "7", without decimals or a
    // trailing space.
    Add(0x70058, 7.0, L"", 0);
    doc->GetParameterVector()->SetProperty(0x70058, lmx::kKeyValue, lm::Variant(static_cast<uint32_t>(7)), kAssign,
                                           nullptr);
    Add(0x2000A, 12.5, L"V", 1);
    // A second property on the same parameter: it is shown as "400.0 V", so the parameter's
    // precision and unit apply to its limit as well as to its value.
    doc->GetParameterVector()->SetProperty(0x2000A, lmx::kKeyLimitHi, lm::Variant(400.0), kAssign, nullptr);
    // Whole numbers: a voltage names its unit; a flag and a value-table number do not.
    const struct {
        lmx::ParameterId id;
        lm::Variant value;
        bool valueTable;
    } wholeNumbers[] = {
        {0x20007, lm::Variant(int32_t{400}), false},
        {0x20008, lm::Variant(true), false},
        {0x20009, lm::Variant(int32_t{2}), true},
    };
    for (const auto& number : wholeNumbers) {
        Add(number.id, 0.0, L"V", 0);
        // Assigning keeps a property's type: the fractional value goes first.
        InverterParameterObjectVector& vector = *doc->GetParameterVector();
        vector.SetProperty(number.id, lmx::kKeyValue, lm::Variant(), lmx::PropertyMap::SetMode::Remove, nullptr);
        vector.SetProperty(number.id, lmx::kKeyValue, number.value, kAssign, nullptr);
        // The table is set for 0x20009 alone. All three parameters have the unit "V", so its
        // presence is what separates "2" here from "400 V" for 0x20007.
        if (number.valueTable)
            vector.SetProperty(number.id, wxT("value_table"), lm::Variant(L"1=A;2=B"), kAssign, nullptr);
    }
    struct Case {
        const wchar_t* label;
        const wchar_t* shown;
    };
    // The unit depends on the property as well as the parameter: 0x20007 shows "400 V" for its
    // value but a plain "0" for its "prec". A label without the "parameter:" prefix is shown word
    // for word.
    const Case cases[] = {
        {L"parameter:0x70058", L"7"},
        {L"parameter:458840", L"7"},
        {L"parameter:0x2000A", L"12.5 V"},
        {L"parameter:0x2000A:limit_hi", L"400.0 V"},
        {L"parameter:0x20007", L"400 V"},
        {L"parameter:0x20007:prec", L"0"},
        {L"parameter:0x20008", L"1"},
        {L"parameter:0x20009", L"2"},
        {L"Pump speed", L"Pump speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ControlItemText* item = MakeText(c.label);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->IsCreated()) << item->GetErrorText();
        EXPECT_EQ(item->GetShownText(), c.shown);
        EXPECT_FALSE(item->NeedsUpdate());
        EXPECT_FALSE(item->AcceptsFocus());
    }
    ControlItemText* live = MakeText(L"parameter:0x2000A");
    // With one decimal, 230.26 must round to 230.3; cutting the digits off would give 230.2. The
    // item was made while the value was still 12.5, so the new text can only come from the report.
    Report(0x2000A, lmx::kKeyValue, lm::Variant(230.26));
    EXPECT_EQ(live->GetShownText(), wxT("230.3 V"));
    lmtest::SaveScreenshot(frame, wxT("controlitemtext"));
}

TEST_F(TextItemTest, LabelsThatNameNothingAreRefused)
{
    // This parameter has to exist so that "parameter:0x2000A:nothing" fails on its key alone,
    // while 0x99999 fails because no such parameter was added.
    Add(0x2000A, 12.5, L"V", 1);
    struct Case {
        const wchar_t* label;
        const wchar_t* error;
    };
    const Case cases[] = {
        {L"parameter:abc", L"E1006 Control 'Text' has invalid value for attribute 'label': 'parameter:abc'!"},
        {L"", L"E1006 Control 'Text' has invalid value for attribute 'label': ''!"},
        {L"parameter:0x2000A:nothing",
         L"E1006 Control 'Text' has invalid value for attribute 'label': 'parameter:0x2000A:nothing'!"},
        {L"parameter:0x99999", L"E1006 Control 'Text' has invalid value for attribute 'label': 'parameter:0x99999'!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ControlItemText* item = MakeText(c.label);
        // A refused label still yields an item: the failure is read from IsCreated() and the error
        // text, not from a null pointer.
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->IsCreated());
        EXPECT_EQ(item->GetErrorText(), c.error);
        // The item is a window on the panel even when refused, so it is removed before the next
        // case makes its own.
        item->Destroy();
    }
    // Without a document a parameter text stays empty, and says nothing.
    auto* orphan = dynamic_cast<ControlItemText*>(
        CreateControlItem(wxT("Text"), With({{L"label", lm::Variant(L"parameter:0x2000A")}}), nullptr, panel,
                          wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxT("ControlItem")));
    ASSERT_NE(orphan, nullptr);
    // Not created and yet without an error text: an empty text alone therefore does not mean that
    // an item was created.
    EXPECT_FALSE(orphan->IsCreated());
    EXPECT_TRUE(orphan->GetErrorText().empty());
}

TEST_F(TextItemTest, ATextAnchoredRightGrowsToTheLeft)
{
    Add(0x2000A, 1.0, L"V", 1);
    ControlItemText* item =
        MakeText(L"parameter:0x2000A", With({{L"x", Long(300)}, {L"y", Long(40)}, {L"anchor", lm::Variant(L"right")}}));
    ASSERT_TRUE(item->IsCreated());
    const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
    // A factor of 1.0 leaves the sizes alone but places the item, so it has to come before the
    // right edge is measured.
    item->ApplyScale(1.0, origin.x, origin.y);
    const int right = item->GetRect().GetRight();
    const int width = item->GetSize().x;
    Report(0x2000A, lmx::kKeyValue, lm::Variant(123456.0));
    EXPECT_EQ(item->GetShownText(), wxT("123456.0 V"));
    // Guards the check that follows: if "123456.0 V" did not widen the item from "1.0 V", the
    // right edge would stay put without the anchor doing anything.
    EXPECT_GT(item->GetSize().x, width);
    EXPECT_EQ(item->GetRect().GetRight(), right);
}

TEST_F(TextItemTest, FontsFollowTheAttributesAndTheScale)
{
    ControlItemText* item = MakeText(L"Label", With({{L"fontsize", Long(8)}, {L"fontweight", lm::Variant(L"bold")},
                                                      {L"fontstyle", lm::Variant(L"italic")}}));
    ASSERT_TRUE(item->IsCreated());
    wxFont font = item->GetTextWindow()->GetFont();
    EXPECT_EQ(font.GetPointSize(), 8);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_ITALIC);
    item->ApplyScale(2.0, 0, 0);
    // The attribute's size is the base for scaling, 8 * 2.0 = 16, and the scaled font must keep
    // the bold weight.
    EXPECT_EQ(item->GetTextWindow()->GetFont().GetPointSize(), 16);
    EXPECT_EQ(item->GetTextWindow()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);

    // The comparison is exact: "Bold" keeps the weight; "scaling" "no" keeps the size.
    ControlItemText* plain =
        MakeText(L"Label", With({{L"fontweight", lm::Variant(L"Bold")}, {L"scaling", lm::Variant(L"no")}}));
    // No "fontsize" is given, so the size comes from the platform's font and is measured instead
    // of written as a number.
    const int size = plain->GetTextWindow()->GetFont().GetPointSize();
    EXPECT_EQ(plain->GetTextWindow()->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    plain->ApplyScale(2.0, 0, 0);
    EXPECT_EQ(plain->GetTextWindow()->GetFont().GetPointSize(), size);

    // Small scales stop at seven tenths of the item's own size; huge sizes from a file stay drawable.
    ControlItemText* small = MakeText(L"Label");
    const int own = small->GetTextWindow()->GetFont().GetPointSize();
    small->ApplyScale(0.1, 0, 0);
    // The product is cut to a whole number, not rounded: an own size of 9 gives 6.3 and so 6,
    // where the factor 0.1 itself would leave less than one point.
    EXPECT_EQ(small->GetTextWindow()->GetFont().GetPointSize(), static_cast<int>(0.7 * own));
    ControlItemText* huge = MakeText(L"Label", With({{L"fontsize", Long(2000000000)}}));
    // The limit must hold twice, when the font is made from the attribute and again after scaling.
    // 2000000000 still fits a signed 32-bit integer, but ten times that does not, so the size has
    // to be bounded before it is converted back to one.
    EXPECT_LE(huge->GetTextWindow()->GetFont().GetPointSize(), 1000);
    huge->ApplyScale(10.0, 0, 0);
    EXPECT_LE(huge->GetTextWindow()->GetFont().GetPointSize(), 1000);
}

} // namespace
