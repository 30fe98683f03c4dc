// The registry of item kinds and the choice of a kind for a parameter.
#include "src/cockpit/controlitemfactory.h"

#include "src/base/appservices.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/parameterput.h"

#include "common.wx/lmxparameterkeys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {


// Looks for an exact match, so case and trailing spaces count.
bool IsRegistered(const wxString& key)
{
    const std::vector<wxString> keys = GetControlItemKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Fills a test document with parameters, then asks ChooseParameterControlItem which kind fits
// them. The access level is global to the process and takes part in that choice, so it is put at 2
// before a test and again after it. A test that raises the level therefore doesn't affect the next
// one.
class ParameterKindTest : public testing::Test {
protected:
    ParameterKindTest() { SetAccessLevel(2); }
    ~ParameterKindTest() override { SetAccessLevel(2); }

    void Set(lmx::ParameterId id, const wxString& key, const lm::Variant& value)
    {
        lmtest::PutProperty(doc, id, key, value);
    }
    // A parameter readable at every level and writable from level 2 on.
    void Add(lmx::ParameterId id, const lm::Variant& value)
    {
        Set(id, lmx::kKeyValue, value);
        Set(id, wxT("pwl_rd"), lm::Variant(static_cast<int32_t>(0)));
        Set(id, wxT("pwl_wr"), lm::Variant(static_cast<int32_t>(2)));
    }

    lmtest::TestFamilyDocument doc;
};

// A kind missing from the linked program would be missing from the registry too, and the first
// loop would report it. The near misses in the second loop include EditWithLabel, which differs
// from the registered EditwithLabel in one letter's case.
TEST(ControlItemFactory, RegisteredKindsSurviveLinkingAndKeysAreCaseSensitive)
{
    // Every kind linked into the program so far.
    for (const wchar_t* key : {L"Dummy", L"Spacer", L"ChoiceWithLabel", L"EditwithLabel", L"ItemWithLed"})
        EXPECT_TRUE(IsRegistered(key)) << key;
    for (const wchar_t* key : {L"dummy", L"spacer", L"DUMMY", L"", L"Dummy ", L"EditWithLabel", L"choiceWithLabel"})
        EXPECT_FALSE(IsRegistered(key)) << key;
    // An unknown key gives null, so a caller has to test the result before using it.
    EXPECT_EQ(CreateControlItem(wxT("dummy"), lmx::PropertyMap(), nullptr, nullptr, wxID_ANY, wxDefaultPosition,
                                wxDefaultSize, 0, wxT("ControlItem")),
              nullptr);
}

// Particular ids come first, then value tables, then the type of the value. Parameters that
// satisfy two rules prove the order: 0x70077 has a value table but must get the error list, and
// 0x30001 is a bool with a table and must get the choice.
TEST_F(ParameterKindTest, TheFirstMatchingRuleChoosesTheKind)
{
    const lm::Variant number(1.5);
    const lm::Variant flag(true);
    Add(0xD005B, number);
    Add(0xD005E, flag);
    Add(0xD005D, number);
    Add(0xD005C, flag);
    Add(0x70077, number);
    Set(0x70077, wxT("value_table"), lm::Variant(L"0=off;1=on"));
    Add(0x7008D, number);
    Add(0x30001, flag);
    Set(0x30001, wxT("value_table"), lm::Variant(L"0=off;1=on"));
    Add(0x30002, flag);
    Add(0x30003, number);
    Add(0x30004, lm::Variant(static_cast<int32_t>(-3)));
    Add(0x30005, lm::Variant(static_cast<uint32_t>(3)));
    Add(0x30006, lm::Variant(L"text"));
    Add(0x30007, lm::Variant(static_cast<int64_t>(3)));
    // Setting a unit alone makes the parameter exist without a value, which is a different case
    // from the missing 0x30009.
    Set(0x30008, lmx::kKeyUnit, lm::Variant(L"Hz"));

    // An empty key means that no kind fits. setsReadOnly is expected to be true for the choice and
    // edit kinds and false for the others.
    const struct {
        lmx::ParameterId id;
        const wchar_t* key;
        bool setsReadOnly;
    } cases[] = {
        {0xD005B, L"ItemSetpointController", false},
        {0xD005E, L"ItemPCOnOff", false},
        {0xD005D, L"CtrlItemPCSetpoint", false},
        {0xD005C, L"ControlItemPushButton", false},
        {0x70077, L"ListCtrlError", false}, // error words before value tables
        {0x7008D, L"ListCtrlError", false},
        {0x30001, L"ChoiceWithLabel", true}, // value tables before bool
        {0x30002, L"ItemWithLed", false},
        {0x30003, L"EditwithLabel", true},
        {0x30004, L"EditwithLabel", true},
        {0x30005, L"EditwithLabel", true},
        {0x30006, L"EditwithLabel", true},
        {0x30007, L"", false}, // a 64-bit value has no kind
        {0x30008, L"", false}, // no value at all
        {0x30009, L"", false}, // missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format(wxT("%X"), c.id));
        const ParameterItemChoice choice = ChooseParameterControlItem(doc, c.id);
        EXPECT_EQ(choice.key, wxString(c.key));
        EXPECT_EQ(choice.setsReadOnly, c.setsReadOnly);
        // The parameter and property have a meaning just for a chosen kind, so they are not
        // compared for an empty key.
        if (!choice.key.empty()) {
            EXPECT_EQ(choice.parameterId, c.id);
            EXPECT_EQ(choice.displayedProperty, wxT("value"));
        }
    }
}

// A level equal to the limit is enough. At level 2, a write limit of 3 makes 0x30003 read-only and
// a read limit of 3 leaves 0x30004 without a kind. At level 3 both restrictions are gone.
TEST_F(ParameterKindTest, AccessLevelsDecideReadableAndReadOnly)
{
    Add(0x30003, lm::Variant(1.5));
    Set(0x30003, wxT("pwl_wr"), lm::Variant(static_cast<int32_t>(3)));
    Add(0x30004, lm::Variant(1.5));
    Set(0x30004, wxT("pwl_rd"), lm::Variant(static_cast<int32_t>(3)));

    EXPECT_TRUE(ChooseParameterControlItem(doc, 0x30003).readOnly);
    EXPECT_EQ(ChooseParameterControlItem(doc, 0x30004).key, wxString());
    SetAccessLevel(3);
    EXPECT_FALSE(ChooseParameterControlItem(doc, 0x30003).readOnly);
    EXPECT_EQ(ChooseParameterControlItem(doc, 0x30004).key, wxT("EditwithLabel"));
}

// The id 0x100005 has no parameter of its own. It stands for the second value of 0x20005, so the
// choice must name 0x20005 as the parameter and value_2 as the property to show.
TEST_F(ParameterKindTest, ASecondDataSetIdShowsValue2OfItsParameterWhenTheDeviceKeepsTwoSets)
{
    Add(0x20005, lm::Variant(1.5));
    Set(0x20005, wxT("value_2"), lm::Variant(2.5));
    // While the selector is 0, the second set's id gets no kind, even though value_2 is already
    // there.
    Add(InverterDocument::kIdDataSetSelector, lm::Variant(static_cast<int32_t>(0)));
    EXPECT_EQ(ChooseParameterControlItem(doc, 0x100005).key, wxString());

    Set(InverterDocument::kIdDataSetSelector, lmx::kKeyValue, lm::Variant(static_cast<int32_t>(1)));
    ParameterItemChoice choice = ChooseParameterControlItem(doc, 0x100005);
    EXPECT_EQ(choice.key, wxT("EditwithLabel"));
    EXPECT_EQ(choice.parameterId, 0x20005u);
    EXPECT_EQ(choice.displayedProperty, wxT("value_2"));

    // This flag takes the parameter out of the two sets, so the same id loses its kind although
    // the selector is still 1.
    Set(0x20005, wxT("no_data_set"), lm::Variant(true));
    EXPECT_EQ(ChooseParameterControlItem(doc, 0x100005).key, wxString());
}

} // namespace
