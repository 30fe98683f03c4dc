// What the bar graph, gauge and status items have in common: the errors
// they report instead of building their windows, and a screen that shows
// all three on one document, connected and disconnected.
#include "tests/src/cockpit/displayitems_support.h"

#include "src/cockpit/controlitembargraph.h"
#include "src/cockpit/controlitemgauge.h"
#include "src/cockpit/controlitemstatus.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxbargraph.h"
#include "common.wx/lmxroundmeter.h"

namespace {

using lmtest::DisplayItemTest;
using lmtest::Settle;

// Builds bar graph, gauge and status items from attribute maps and checks what they do with bad
// input and with a working document. The first test runs a table of missing documents and
// parameters: an item with an error text stays uncreated and has no child windows, yet still has
// to take notifications, scaling and destruction. The second places the three side by side, then
// changes values through Report, which stores and notifies, and cuts the connection, which takes a
// notification of its own.
TEST_F(DisplayItemTest, WithoutDocumentOrParameterTheItemsReportAnErrorAndBuildNothing)
{
    Add(0x30010, 25);
    struct Case {
        const wxChar* key;
        bool withDocument;
        bool withStateWord;
        lmx::PropertyMap attributes;
        const wchar_t* error;
    };
    const lmx::PropertyMap known = With({{L"paramobjid", Id(0x30010)}});
    const lmx::PropertyMap unknown = With({{L"paramobjid", lm::Variant(L"0x30099")}});
    const Case cases[] = {
        {wxT("BarGraph"), false, true, known, L"E1007 No document for control item!"},
        {wxT("Gauge"), false, true, known, L"E1007 No document for control item!"},
        {wxT("Status"), false, true, known, L"E1007 No document for control item!"},
        {wxT("BarGraph"), true, true, unknown, L"E1008 Unknown parameter '0x30099'!"},
        {wxT("Gauge"), true, true, unknown, L"E1008 Unknown parameter '0x30099'!"},
        {wxT("BarGraph"), true, true, lmx::PropertyMap(), L"E1008 Unknown parameter '-'!"},
        // The status item only needs the state word, whatever it names.
        {wxT("Status"), true, true, unknown, L""},
        {wxT("Status"), true, false, unknown, L"E1008 Unknown parameter '0x30099'!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.key) + wxT(" ") + c.error);
        // The state word is added or removed in each pass, because the cases share one document
        // and the last case takes the word away.
        if (c.withStateWord)
            Add(0x70058, 2, L"", 0);
        else
            doc->GetParameterVector()->Remove(0x70058);
        ControlItem* item = Make(c.key, c.attributes, c.withDocument ? doc.get() : nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetErrorText(), c.error);
        // Being created and having children must go together with an empty error text; in the
        // table that is only the status item with both a document and the state word.
        EXPECT_EQ(item->IsCreated(), wxString(c.error).empty());
        EXPECT_EQ(item->GetChildren().empty(), !wxString(c.error).empty());
        // Such an item ignores notifications and scales only its own window.
        Notify(0x30010);
        item->ApplyScale(0.5, 0, 0);
        item->Destroy();
        Settle();
    }
}

TEST_F(DisplayItemTest, AScreenOfTheThreeInstrumentsFollowsTheDrive)
{
    Add(0x30010, 25, L"A", 1);
    Add(0x20040, 200, L"A", 0);
    Add(0x30011, 40, L"Hz", 1);
    Report(0x30011, wxT("scale_hi"), lm::Variant(100.0));
    Add(0x70058, 2, L"", 0);
    // Set before the items are made, so they start in their connected look.
    doc->answers.connected = true;
    auto* bar = dynamic_cast<ControlItemBarGraph*>(
        Make(wxT("BarGraph"), With({{L"paramobjid", Id(0x30010)}, {L"maxValueID", Id(0x20040)}, {L"x", Long(20)},
                                    {L"y", Long(20)}, {L"width", Long(120)}, {L"height", Long(220)}})));
    auto* meter = dynamic_cast<ControlItemGauge*>(
        Make(wxT("Gauge"), With({{L"paramobjid", Id(0x30011)}, {L"x", Long(160)}, {L"y", Long(20)},
                                 {L"width", Long(220)}, {L"height", Long(220)}})));
    auto* status = dynamic_cast<ControlItemStatus*>(
        Make(wxT("Status"), With({{L"x", Long(400)}, {L"y", Long(20)}, {L"width", Long(180)}, {L"height", Long(30)}})));
    ASSERT_TRUE(bar && meter && status);
    for (ControlItem* item : std::initializer_list<ControlItem*>{bar, meter, status})
        item->ApplyScale(1.0, panel->ClientToScreen(wxPoint(0, 0)).x, panel->ClientToScreen(wxPoint(0, 0)).y);
    lmtest::SaveScreenshot(frame, wxT("displayitems_connected"));

    Report(0x30010, lmx::kKeyValue, lm::Variant(150.0));
    Report(0x30011, lmx::kKeyValue, lm::Variant(80.0));
    Report(0x70058, lmx::kKeyValue, lm::Variant(5.0));
    // The flag alone tells the items nothing; the notification on the next line makes them look at
    // the document again.
    doc->answers.connected = false;
    Notify(InverterDocument::kIdConnectionChanged);
    // The bar counts in ten-thousandths of its maximum: 150 of the 200 in 0x20040 gives 0.75, or
    // 7500.
    EXPECT_EQ(bar->GetBarControl()->GetValue(), 7500);
    // The last value, 80, stays on display while the pointer takes the inactive colour.
    EXPECT_EQ(meter->GetMeter()->GetProperties().GetDouble(wxT("display value"), 0), 80.0);
    EXPECT_EQ(meter->GetMeter()->GetProperties().GetULong(wxT("color pointer"), 0), gauge::kInactive);
    EXPECT_EQ(status->GetTextField()->GetValue(), wxT("State 5"));
    lmtest::SaveScreenshot(frame, wxT("displayitems_disconnected"));
}

} // namespace
