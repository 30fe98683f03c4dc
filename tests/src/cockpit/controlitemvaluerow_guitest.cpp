// The choice, edit and LED items in real windows against a test document,
// driven as an operator drives them: the row they share, writing what is
// entered and reporting what the document or the drive refuses, the kinds of
// edit fields, outdated values, the LED's button and the manual-override box.
#include "src/base/appservices.h"
#include "src/cockpit/controlitemchoice.h"
#include "src/cockpit/controlitemedit.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemled.h"
#include "src/comm/deviceport.h"
#include "src/kit/sharedlook.h"
#include "tests/common.wx/popuptest_support.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/parameterput.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxled.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxunittextctrl.h"
#include "common.wx/lmxvaluetable.h"
#include "common.wx/lmxvalueeditpopup.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using valuerowtest::Click;
using valuerowtest::Pick;
using valuerowtest::Tick;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
// The time at which each test's clock starts, in milliseconds. Time stamps are written relative to
// it, so a value's age is exact and does not depend on how fast the test runs.
constexpr uint64_t kNow = 1'700'000'000'000;

// The leading digit of an id matters here: the choice and LED ids lie in group 2, where a missing
// "dravon_id" shows as "?.?", while the ids starting with 0x3 lie outside it. Moving an id to
// another group changes what the row test must expect.
constexpr lmx::ParameterId kChoiceId = 0x20010;
constexpr lmx::ParameterId kDoubleId = 0x20011;
constexpr lmx::ParameterId kLedId = 0x20012;
constexpr lmx::ParameterId kUnsignedId = 0x30013;
constexpr lmx::ParameterId kIpv4Id = 0x30014;
constexpr lmx::ParameterId kHexId = 0x30015;
constexpr lmx::ParameterId kTextId = 0x30016;
constexpr lmx::ParameterId kNumberedId = 0x30017;
constexpr lmx::ParameterId kActiveDataSetId = 0x700C2;

// A value table of three entries.
wxString Table()
{
    // Each entry is a number, a colon and a text, joined with the separator the value table itself
    // defines. The choice shows the middle entry as "1: on", with a space that is not in the
    // table.
    const wxString separator(lmx::ValueTable::kItemSeparator);
    return wxT("0:off") + separator + wxT("1:on") + separator + wxT("2:auto");
}

// Holds a test document with one parameter for each kind of value, and a real frame whose panel
// stacks the items made by Make. Tests change parameters with Set, announce the change with
// Notify, act on the item like an operator, then read Writes and the recorded messages. The frame
// must go before the document, because its items are registered there as listeners.
class ValueRowTest : public testing::Test {
protected:
    ValueRowTest()
    {
        // Level 2 is just enough to write the parameters that Add makes. A test takes the right
        // away by raising one parameter's write level to 5, not by lowering this one.
        SetAccessLevel(2);
        // The clock reads the member at each call, so a test moves time on simply by assigning to
        // now.
        doc.GetParameterVector()->SetClock([this] { return now; });
        Add(kChoiceId, lm::Variant(int32_t{1}), L"Mode");
        Set(kChoiceId, lmx::kKeyValueTable, lm::Variant(Table().ToStdWstring()));
        Add(kDoubleId, lm::Variant(1.5), L"Frequency");
        Set(kDoubleId, lmx::kKeyUnit, lm::Variant(L"Hz"));
        Set(kDoubleId, lmx::kKeyDravonId, lm::Variant(L"1.17"));
        Add(kLedId, lm::Variant(true), L"Enable");
        // The value lies above the largest signed 32-bit number, 2147483647, so a field that
        // passed it through a signed integer would show -294967296.
        Add(kUnsignedId, lm::Variant(uint32_t{4000000000u}), L"Counter");
        Add(kIpv4Id, lm::Variant(uint32_t{3232235777u}), L"Address");
        Set(kIpv4Id, lmx::kKeyUnit, lm::Variant(L"ipv4"));
        Add(kHexId, lm::Variant(int32_t{255}), L"Mask");
        // Together with "prec" these make the edit item show 255 as "00FFh", that is, hexadecimal
        // filled up to four digits.
        Set(kHexId, wxT("display int as hex"), lm::Variant(true));
        Set(kHexId, wxT("prec"), lm::Variant(int32_t{4}));
        Add(kTextId, lm::Variant(L"pump"), L"Name");
        Add(kNumberedId, lm::Variant(2.5), L"Numbered");
        Set(kNumberedId, lmx::kKeyDravonId, lm::Variant(L"3.4"));

        frame = new wxFrame(nullptr, wxID_ANY, wxT("value rows"), wxPoint(40, 40), wxSize(760, 600));
        panel = new wxPanel(frame, wxID_ANY);
        column = new wxBoxSizer(wxVERTICAL);
        panel->SetSizer(column);
        frame->Show();
        lmtest::Settle();
    }
    ~ValueRowTest() override
    {
        // Destroy on a top-level window only schedules the deletion. Settling here lets the frame
        // and its items go while the document still exists, since the members are destroyed after
        // this body.
        frame->Destroy();
        lmtest::Settle();
        // The access level is kept outside the fixture, so it is left at a known value for the
        // tests that follow.
        SetAccessLevel(2);
    }

    // Changes the stored property only. An item already on the page is told by Notify, so a test
    // that changes a value under a living item calls both, in this order.
    void Set(lmx::ParameterId id, const wxString& key, const lm::Variant& value)
    {
        lmtest::PutProperty(doc, id, key, value);
    }
    // A parameter readable at every level and writable from level 2 on.
    void Add(lmx::ParameterId id, const lm::Variant& value, const wchar_t* label)
    {
        Set(id, lmx::kKeyValue, value);
        Set(id, wxT("label"), lm::Variant(label));
        Set(id, lmx::kKeyPwlRd, lm::Variant(int32_t{0}));
        Set(id, lmx::kKeyPwlWr, lm::Variant(int32_t{2}));
    }
    // Gives the document a serial port, which makes its values count as those of a drive. The
    // colours for modified and outdated values depend on it: a document with an empty port is
    // treated as a file.
    void OnDevice() { doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3"))); }

    // Makes an item through the factory, as a screen would, and puts it at the end of the column.
    // The parameter id and the layout are set after the extra attributes are copied, so they win
    // over entries of the same name in extra. The panel is the parent and owns the item; a test
    // that needs it gone earlier calls Destroy.
    ControlItem* Make(const wxString& key, lmx::ParameterId id, const wxString& layout,
                      const lmx::PropertyMap& extra = lmx::PropertyMap())
    {
        lmx::PropertyMap attributes(extra);
        attributes.Set(wxT("paramobjid"), lm::Variant(static_cast<uint32_t>(id)), kAssign);
        attributes.Set(wxT("layout"), lm::Variant(layout.ToStdWstring()), kAssign);
        ControlItem* item = CreateControlItem(key, attributes, &doc, panel, wxID_ANY, wxDefaultPosition,
                                              wxDefaultSize, 0, wxT("ControlItem"));
        // A null item must not reach the sizer. It is returned as it is, so that the caller's own
        // assertion reports it.
        if (item)
            column->Add(item, 0, wxEXPAND);
        // Without a new layout the item would keep its default position, and tests that compare
        // positions inside the row would measure nothing useful.
        panel->Layout();
        return item;
    }
    // Settling after the announcement lets events that the items have posted run before the test
    // reads their state.
    void Notify(lmx::ParameterId id)
    {
        doc.NotifyParameterChanged(id);
        lmtest::Settle();
    }
    static void TypeAndEnter(lmx::TextWithUnitCtrl* field, const wxString& text)
    {
        valuerowtest::TypeAndEnter(field, text);
    }
    // Picks a choice in the popup as its Enter does.
    std::vector<lmtest::TestFamilyDocument::Call> Writes() const { return doc.CallsNamed("WriteParameterValue"); }

    uint64_t now = kNow;
    lmtest::MessageRecorder messages;
    // The manual-control warning is asked through the recorder, which gives its answer.
    lmtest::ControlWarningAnswer warning;
    // Declared after the recorders and so destroyed before them: a message raised while the
    // document goes still finds its recorder.
    lmtest::TestFamilyDocument doc;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxBoxSizer* column = nullptr;
};

TEST_F(ValueRowTest, TheRowShowsNumberLabelAndValueInBothLayouts)
{
    const struct {
        const wchar_t* key;
        lmx::ParameterId id;
        const wchar_t* layout;
        const wchar_t* number; // nullptr: no number text
        // Tells a number text that is hidden from one that takes its place in the row. An empty
        // number with true is an empty but visible column, as for the edit item in the sidebar;
        // with false the text exists but is not shown.
        bool numberPlaced;
    } cases[] = {
        // Group 2 without "dravon_id": the choice and the LED show "?.?", the edit nothing.
        {L"ChoiceWithLabel", kChoiceId, L"sidebar", L"?.?", true},
        {L"ChoiceWithLabel", kChoiceId, L"left", L"?.?", true},
        {L"ItemWithLed", kLedId, L"sidebar", L"?.?", true},
        {L"ItemWithLed", kLedId, L"left", nullptr, false},
        {L"EditwithLabel", kUnsignedId, L"sidebar", L"", true},
        {L"EditwithLabel", kUnsignedId, L"left", L"", false},
        // The edit item shows "dravon_id" of every group, the choice only of group 2.
        {L"EditwithLabel", kNumberedId, L"left", L"3.4", true},
        {L"EditwithLabel", kDoubleId, L"sidebar", L"1.17", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format(wxT("%s %s"), c.key, c.layout));
        lmx::PropertyMap attributes;
        // The text differs from each parameter's label, so the check below can tell which of the
        // two the item ended up showing.
        attributes.Set(wxT("label"), lm::Variant(L"from the screen"), kAssign);
        ControlItem* item = Make(c.key, c.id, c.layout, attributes);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsCreated());
        EXPECT_TRUE(messages.Messages().empty()) << messages.LastMessage();
        auto* row = dynamic_cast<ValueRowItem*>(item);
        ASSERT_NE(row, nullptr);
        wxStaticText* number = row->GetNumberText();
        wxStaticText* label = row->GetLabelText();
        ASSERT_NE(label, nullptr);
        // With a document the choice and the edit item replace the attribute by
        // the parameter's label when they update; the LED keeps the attribute.
        const bool led = wxString(c.key) == wxT("ItemWithLed");
        EXPECT_EQ(label->GetLabel(), led ? wxString(wxT("from the screen")) : doc.GetParameterLabel(c.id));
        if (!c.number) {
            EXPECT_EQ(number, nullptr);
        } else {
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->GetLabel(), c.number);
            EXPECT_EQ(number->IsShown(), c.numberPlaced);
            if (wxString(c.layout) == wxT("sidebar")) {
                // In the sidebar the number column has the width of a value text, whatever the
                // number says, so the labels of rows below each other start at the same place.
                EXPECT_EQ(number->GetMinSize().x, item->GetValueTextWidth());
            }
        }
        // A lower bound only: the row must have room for its value and label columns and 25 pixels
        // besides, but may ask for more.
        EXPECT_GE(item->GetBestSize().x, item->GetValueTextWidth() + item->GetLabelTextWidth() + 25);
        item->Destroy();
    }
}

TEST_F(ValueRowTest, AnyOtherLayoutGivesTheDefaultCaseErrorAndAnItemThatIsNotCreated)
{
    for (const wchar_t* key : {L"ChoiceWithLabel", L"EditwithLabel", L"ItemWithLed"}) {
        // "Sidebar" differs from a valid layout only in its first letter, which shows that the
        // names are compared with regard to case.
        for (const wchar_t* layout : {L"Sidebar", L"top"}) {
            SCOPED_TRACE(wxString::Format(wxT("%s %s"), key, layout));
            messages.Clear();
            // The edit item is given the choice's parameter too. The item class follows from the
            // key here, not from the parameter, and the layout is refused in either case.
            const lmx::ParameterId id = wxString(key) == wxT("ItemWithLed") ? kLedId : kChoiceId;
            ControlItem* item = Make(key, id, layout);
            ASSERT_NE(item, nullptr);
            EXPECT_FALSE(item->IsCreated());
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_TRUE(messages.LastMessage().Contains(wxT("E99998"))) << messages.LastMessage();
            // An item that was not created must not stay registered, or the document would go on
            // notifying a row without any controls.
            EXPECT_TRUE(doc.GetListeners().empty());
            item->Destroy();
        }
    }
}

TEST_F(ValueRowTest, AnLedItemForAMissingParameterOrWithoutDocumentStaysEmpty)
{
    lmx::PropertyMap attributes;
    attributes.Set(wxT("paramobjid"), lm::Variant(uint32_t{kLedId}), kAssign);
    // The first pass has a valid id but no document, the second a document that lacks the id
    // 0x20099. The casts give both list entries the same pointer type, without which the loop's
    // list could not be deduced.
    for (InverterDocument* document : {static_cast<InverterDocument*>(nullptr), static_cast<InverterDocument*>(&doc)}) {
        if (document)
            attributes.Set(wxT("paramobjid"), lm::Variant(uint32_t{0x20099}), kAssign);
        ControlItem* item = CreateControlItem(wxT("ItemWithLed"), attributes, document, panel, wxID_ANY,
                                              wxDefaultPosition, wxDefaultSize, 0, wxT("ControlItem"));
        EXPECT_FALSE(item->IsCreated());
        EXPECT_TRUE(item->GetChildren().empty());
        EXPECT_TRUE(doc.GetListeners().empty());
        item->Destroy();
    }
    // Unlike an unknown layout, a missing parameter is passed over without a message.
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ValueRowTest, TheDataSetMarkerFollowsTheActiveDataSet)
{
    Set(InverterDocument::kIdDataSetSelector, lmx::kKeyValue, lm::Variant(int32_t{1}));
    Set(kActiveDataSetId, lmx::kKeyValue, lm::Variant(int32_t{1}));
    Set(kDoubleId, lmx::kKeyValue2, lm::Variant(2.5));
    Set(kChoiceId, lmx::kKeyValue2, lm::Variant(int32_t{2}));
    lmx::PropertyMap second;
    // Makes the choice show the second data set. Its first value is 1 and its second is 2, so the
    // 2 read from the control below proves which one it took.
    second.Set(wxT("displayed property"), lm::Variant(L"value_2"), kAssign);

    auto* choice2 =
        dynamic_cast<ControlItemWithChoice*>(Make(wxT("ChoiceWithLabel"), kChoiceId, wxT("sidebar"), second));
    auto* edit1 = dynamic_cast<ControlItemWithEdit*>(Make(wxT("EditwithLabel"), kDoubleId, wxT("sidebar")));
    auto* editLeft = dynamic_cast<ControlItemWithEdit*>(Make(wxT("EditwithLabel"), kDoubleId, wxT("left")));
    ASSERT_TRUE(choice2 && edit1 && editLeft);
    EXPECT_EQ(choice2->GetChoice()->GetValue(), 2);
    ASSERT_NE(choice2->GetMarker().GetWindow(), nullptr);
    ASSERT_NE(edit1->GetMarker().GetWindow(), nullptr);
    // The marker belongs to the sidebar layout: the same parameter laid out as "left" gets none.
    EXPECT_EQ(editLeft->GetMarker().GetWindow(), nullptr);
    EXPECT_EQ(choice2->GetMarker().GetWindow()->GetToolTipText(), wxT("Dataset 2"));
    EXPECT_EQ(edit1->GetMarker().GetWindow()->GetToolTipText(), wxT("Dataset 1"));

    // The active set 0 stands for both sets being in use, so both markers show active. The last
    // step goes back to set 1 to show that the second marker is also switched off again after
    // that.
    const struct {
        int32_t active;
        bool set1Active;
        bool set2Active;
    } steps[] = {{1, true, false}, {2, false, true}, {0, true, true}, {1, true, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.active);
        Set(kActiveDataSetId, lmx::kKeyValue, lm::Variant(step.active));
        // The selector is changed along with the active set, 3 for the step with both sets and 1
        // otherwise, because the marker test wants the two parameters to agree before the items
        // are told.
        if (step.active == 0)
            Set(InverterDocument::kIdDataSetSelector, lmx::kKeyValue, lm::Variant(int32_t{3}));
        else
            Set(InverterDocument::kIdDataSetSelector, lmx::kKeyValue, lm::Variant(int32_t{1}));
        // Only the active data set's parameter is announced, not the shown parameter or the
        // selector, so the items must be following this one themselves.
        Notify(kActiveDataSetId);
        EXPECT_EQ(edit1->GetMarker().IsShowingActive(), step.set1Active);
        EXPECT_EQ(choice2->GetMarker().IsShowingActive(), step.set2Active);
    }

    // A parameter outside the data sets has no marker.
    Set(kDoubleId, wxT("no_data_set"), lm::Variant(true));
    auto* own = dynamic_cast<ControlItemWithEdit*>(Make(wxT("EditwithLabel"), kDoubleId, wxT("sidebar")));
    EXPECT_EQ(own->GetMarker().GetWindow(), nullptr);
}

// The cycle every kind runs: the document stores the value and hands it to the
// drive; 1 (refused) shows the box and the stored value again, any other
// failure only the box; a later error reply of the drive shows its box too.
TEST_F(ValueRowTest, EachKindWritesAndReportsWhatIsRefused)
{
    OnDevice();
    // What differs between the item classes: how a value is entered, and how the shown value is
    // read back. Everything is read back as text, so one comparison serves an integer, a double
    // and an LED state.
    struct Kind {
        const wchar_t* key;
        lmx::ParameterId id;
        int replyId;
        lm::Variant stored;
        std::function<void(ControlItem*)> enter;
        std::function<wxString(ControlItem*)> shown;
    };
    const Kind kinds[] = {
        {L"ChoiceWithLabel", kChoiceId, 6051, lm::Variant(int32_t{1}),
         [](ControlItem* item) { Pick(static_cast<ControlItemWithChoice*>(item)->GetChoice(), 2); },
         [](ControlItem* item) {
             return wxString::Format(wxT("%d"), static_cast<ControlItemWithChoice*>(item)->GetChoice()->GetValue());
         }},
        {L"EditwithLabel", kDoubleId, 6050, lm::Variant(1.5),
         [](ControlItem* item) { TypeAndEnter(static_cast<ControlItemWithEdit*>(item)->GetField(), wxT("7.5")); },
         [](ControlItem* item) {
             return wxString::Format(
                 wxT("%g"), static_cast<lmx::DoubleWithUnitCtrl*>(static_cast<ControlItemWithEdit*>(item)->GetField())
                                ->GetValue());
         }},
        {L"ItemWithLed", kLedId, 6048, lm::Variant(true),
         [](ControlItem* item) { Click(static_cast<ControlItemWithLed*>(item)->GetButton()); },
         [](ControlItem* item) {
             return wxString::Format(wxT("%d"), static_cast<ControlItemWithLed*>(item)->GetLed()->GetState());
         }},
    };
    // What the control shows after each answer to the write. The choice goes from 1 to 2: with 0
    // it keeps 2, with 1 (refused) it returns to 1, and with 2 (another failure) it keeps 2
    // although a message appears. The LED starts lit, so its button enters 0.
    const struct {
        int result;
        const wchar_t* choiceShown;
        const wchar_t* editShown;
        const wchar_t* ledShown;
    } results[] = {
        {0, L"2", L"7.5", L"0"},
        {1, L"1", L"1.5", L"1"},
        {2, L"2", L"7.5", L"0"},
    };
    for (const Kind& kind : kinds) {
        for (const auto& r : results) {
            SCOPED_TRACE(wxString::Format(wxT("%s result %d"), kind.key, r.result));
            // The round before may have left the entered value in the document, marked as
            // modified. Both are reset before the item is made, so each round starts from the same
            // state.
            Set(kind.id, lmx::kKeyValue, kind.stored);
            doc.GetParameterVector()->MarkPropertyUnmodified(kind.id, lmx::kKeyValue);
            doc.ClearCalls();
            messages.Clear();
            doc.answers.writeResult = r.result;
            // A refused value: the document keeps the value it had.
            doc.onCall = [&](const lmtest::TestFamilyDocument::Call& call) {
                // The test document does not take the value back by itself, so this hook does it
                // during the write. The item must therefore read the stored value again after the
                // write has returned, not before.
                if (call.name == "WriteParameterValue" && r.result == 1)
                    Set(kind.id, lmx::kKeyValue, kind.stored);
            };
            ControlItem* item = Make(kind.key, kind.id, wxT("sidebar"));
            ASSERT_TRUE(item->IsCreated());
            kind.enter(item);
            lmtest::Settle();
            // The hook refers to variables of this loop round and must not outlive it. It would
            // also interfere with the replies simulated below.
            doc.onCall = nullptr;

            const auto writes = Writes();
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0].id, kind.id);
            EXPECT_EQ(writes[0].key, wxT("value"));
            EXPECT_EQ(writes[0].handler, item);
            EXPECT_EQ(writes[0].replyId, kind.replyId);
            const wchar_t* shown =
                kind.id == kChoiceId ? r.choiceShown : kind.id == kDoubleId ? r.editShown : r.ledShown;
            EXPECT_EQ(kind.shown(item), shown);
            if (r.result != 0) {
                ASSERT_EQ(messages.Count(), 1u);
                EXPECT_EQ(messages.LastMessage(), doc.GetParameterErrorText(r.result, kind.id));
                if (r.result == 1) {
                    EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E201 "))) << messages.LastMessage();
                }
            } else {
                EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
            }

            // The drive's reply comes later, to the item under its reply id.
            messages.Clear();
            // The messages are counted once after both replies, so the single message expected
            // shows two things: a reply without error is silent, and one with an error is
            // reported.
            for (InverterDocument::ParameterError error :
                 {InverterDocument::ErrorNone, InverterDocument::ErrorNoAnswer}) {
                // The test registers the item itself, once before each reply, as if a write were
                // still waiting for its answer.
                doc.RegisterWriteReplyListener(item, kind.replyId, kind.id);
                doc.NotifyWriteResult(kind.id, error);
                lmtest::Settle();
            }
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_EQ(messages.LastMessage(), doc.GetParameterErrorText(InverterDocument::ErrorNoAnswer, kind.id));
            item->Destroy();
            lmtest::Settle();
        }
    }
}

TEST_F(ValueRowTest, ConfirmingTheSameChoiceWritesItAgainAndAModifiedValueIsRedOnADevice)
{
    OnDevice();
    auto* item = dynamic_cast<ControlItemWithChoice*>(Make(wxT("ChoiceWithLabel"), kChoiceId, wxT("left")));
    // Confirming must count as a write even when nothing changed: the pick below writes once, and
    // Enter on the closed control writes the same 2 again, which makes two writes in all.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetChoice()->GetShownText(), wxT("1: on"));
    EXPECT_EQ(item->GetChoice()->GetForegroundColour(), GetValueColour());
    Pick(item->GetChoice(), 2);
    EXPECT_EQ(item->GetChoice()->GetShownText(), wxT("2: auto"));
    EXPECT_EQ(item->GetChoice()->GetForegroundColour(), GetModifiedDeviceValueColour());
    EXPECT_EQ(item->GetChoice()->GetFont(), *GetModifiedDeviceValueFont());
    lmtest::Char(item->GetChoice(), WXK_RETURN);
    lmtest::Settle();
    ASSERT_EQ(Writes().size(), 2u);
    EXPECT_EQ(doc.GetPropertyLong(kChoiceId, lmx::kKeyValue, -1), 2);

    // A read-only choice given by the factory cannot be confirmed.
    lmx::PropertyMap readOnly;
    readOnly.Set(wxT("readonly"), lm::Variant(true), kAssign);
    auto* locked = dynamic_cast<ControlItemWithChoice*>(Make(wxT("ChoiceWithLabel"), kChoiceId, wxT("left"), readOnly));
    EXPECT_TRUE(locked->GetChoice()->IsReadOnly());
    lmtest::Char(locked->GetChoice(), WXK_RETURN);
    lmtest::Settle();
    // Still the two writes from before: Enter on the locked control added none.
    EXPECT_EQ(Writes().size(), 2u);
}

TEST_F(ValueRowTest, EditFieldsShowAndWriteEveryKindAsStored)
{
    OnDevice();
    using Kind = ControlItemWithEdit::FieldKind;
    const struct {
        lmx::ParameterId id;
        Kind kind;
        const wchar_t* shown; // nullptr: not compared
        const wchar_t* typed;
        lm::Variant written;
    } cases[] = {
        {kDoubleId, Kind::Double, nullptr, L"-0.25", lm::Variant(-0.25)},
        // An unsigned value above the signed range shows and goes back as stored.
        {kUnsignedId, Kind::Unsigned, nullptr, nullptr, lm::Variant(uint32_t{4000000000u})},
        {kUnsignedId, Kind::Unsigned, nullptr, L"4294967295", lm::Variant(uint32_t{4294967295u})},
        {kHexId, Kind::Integer, L"00FFh", L"1Ah", lm::Variant(int32_t{26})},
        {kIpv4Id, Kind::Text, L"192.168.1.1", L"10.0.0.1", lm::Variant(uint32_t{167772161u})},
        {kTextId, Kind::Text, L"pump", L"fan", lm::Variant(L"fan")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format(wxT("%X %s"), c.id, c.typed ? c.typed : L"(Enter)"));
        doc.ClearCalls();
        messages.Clear();
        auto* item = dynamic_cast<ControlItemWithEdit*>(Make(wxT("EditwithLabel"), c.id, wxT("sidebar")));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetFieldKind(), c.kind);
        if (c.shown) {
            EXPECT_EQ(item->GetField()->GetLabel(), c.shown);
        }
        // Checked before Enter is sent: if the field already held a wrong number, the comparison
        // after the write could not tell whether showing or writing had spoiled it.
        if (c.kind == Kind::Unsigned && !c.typed) {
            EXPECT_EQ(static_cast<lmx::UInt32WithUnitCtrl*>(item->GetField())->GetValue(), 4000000000u);
        }
        if (c.typed) {
            TypeAndEnter(item->GetField(), c.typed);
        } else {
            // Enter without typing writes the field's content as it stands, which must give back
            // exactly the stored value.
            lmtest::Char(item->GetField(), WXK_RETURN);
            lmtest::Settle();
        }
        EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
        ASSERT_EQ(Writes().size(), 1u);
        const lm::Variant stored = doc.GetPropertyValue(c.id, lmx::kKeyValue, lm::Variant());
        EXPECT_EQ(stored.ToString(), c.written.ToString());
        // A change of type would go unnoticed in the text comparison, as 26 reads the same signed
        // or unsigned. Fields of the text kind, the address among them, are compared by text only.
        if (c.kind != Kind::Text) {
            EXPECT_EQ(stored.GetType(), c.written.GetType());
        }
        item->Destroy();
    }
}

TEST_F(ValueRowTest, AMalformedAddressIsRefusedAndNothingIsWritten)
{
    OnDevice();
    auto* item = dynamic_cast<ControlItemWithEdit*>(Make(wxT("EditwithLabel"), kIpv4Id, wxT("left")));
    ASSERT_NE(item, nullptr);
    // The unit "ipv4" only chooses the format; it must not appear behind the address as a unit
    // would.
    EXPECT_EQ(item->GetField()->GetUnit(), wxString());
    // One address has a part above 255, the other has only three parts. Both must bring back the
    // stored address in the field, so the second round starts from a valid one again.
    for (const wchar_t* typed : {L"192.168.1.256", L"192.168.1"}) {
        SCOPED_TRACE(typed);
        messages.Clear();
        TypeAndEnter(item->GetField(), typed);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_TRUE(messages.LastMessage().Contains(wxT("E201"))) << messages.LastMessage();
        EXPECT_EQ(item->GetField()->GetLabel(), wxT("192.168.1.1"));
    }
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(doc.GetPropertyULong(kIpv4Id, lmx::kKeyValue, 0), 3232235777u);
}

TEST_F(ValueRowTest, ADeviceValueTurnsGreyTwoSecondsAfterItsTimeStamp)
{
    OnDevice();
    auto* item = dynamic_cast<ControlItemWithEdit*>(Make(wxT("EditwithLabel"), kDoubleId, wxT("sidebar")));
    ASSERT_NE(item, nullptr);
    wxTimer& timer = item->GetOutdatedTimer();
    // Reads the colour anew at each call, so the same expression serves before and after an
    // update.
    const auto colour = [&] { return item->GetField()->GetForegroundColour(); };
    // Without a time stamp the value stays current and nothing is timed.
    EXPECT_EQ(colour(), GetValueColour());
    EXPECT_FALSE(timer.IsRunning());

    // A value is current up to and including an age of 2000 ms. The timer is set to the time left
    // plus 50 ms: age 0 gives 2000 - 0 + 50 = 2050, age 2000 gives 50. At 2001 the value is grey
    // already and there is nothing left to wait for.
    const struct {
        uint64_t age;
        bool grey;
        int period;
    } cases[] = {{0, false, 2050}, {2000, false, 50}, {2001, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        // Stopped first, so that a running timer afterwards can only come from this update and not
        // from the case before.
        timer.Stop();
        Set(kDoubleId, lmx::kKeyTimestamp, lm::Variant(uint64_t{kNow - c.age}));
        Notify(kDoubleId);
        EXPECT_EQ(colour(), c.grey ? GetOutdatedValueColour() : GetValueColour());
        EXPECT_EQ(timer.IsRunning(), c.period != 0);
        if (c.period) {
            EXPECT_EQ(timer.GetInterval(), c.period);
        }
    }

    // A black value turns grey by itself when its timer runs out.
    timer.Stop();
    Set(kDoubleId, lmx::kKeyTimestamp, lm::Variant(uint64_t{kNow}));
    Notify(kDoubleId);
    // Moves the clock to the moment the timer would fire, then calls its expiry directly instead
    // of waiting. The age is now 2050 ms, past the limit of 2000, so the item turns grey and
    // starts no new timer.
    now = kNow + 2050;
    timer.Stop();
    timer.Notify();
    lmtest::Settle();
    EXPECT_EQ(colour(), GetOutdatedValueColour());
    EXPECT_FALSE(timer.IsRunning());

    // A file's values are never outdated.
    doc.SetDevicePort(DevicePort());
    // The time stamp is still the old one. Only the port is gone, and that alone must bring back
    // the normal colour.
    Notify(kDoubleId);
    EXPECT_EQ(colour(), GetValueColour());
}

TEST_F(ValueRowTest, TheLedMirrorsABoolAndItsButtonWritesTheOtherState)
{
    OnDevice();
    auto* item = dynamic_cast<ControlItemWithLed*>(Make(wxT("ItemWithLed"), kLedId, wxT("left")));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->AcceptsFocus());
    EXPECT_EQ(item->GetLed()->GetState(), awxLed::kOn);
    EXPECT_EQ(item->GetStateText()->GetLabel(), wxT(" "));
    EXPECT_EQ(item->GetButton()->GetLabel(), wxT("on/off"));
    Click(item->GetButton());
    EXPECT_EQ(item->GetLed()->GetState(), awxLed::kOff);
    EXPECT_EQ(item->GetStateText()->GetLabel(), wxT("!"));

    // A blinking LED counts as lit: the next press switches off.
    Set(kLedId, lmx::kKeyValue, lm::Variant(true));
    // The state 2 is handed to the item alone, while the document holds true. The press has to
    // turn a blinking LED into off, so false must arrive in the document; the default of true
    // below makes a missing value fail as well.
    item->UpdateFromParameter(lm::Variant(int32_t{2}));
    EXPECT_TRUE(item->GetLed()->IsBlinkTimerRunning());
    Click(item->GetButton());
    EXPECT_FALSE(doc.GetPropertyBool(kLedId, lmx::kKeyValue, true));

    // A value that is no bool is never shown, but the button still writes.
    Set(kLedId, lmx::kKeyValue, lm::Variant(1.0));
    doc.GetParameterVector()->MarkPropertyUnmodified(kLedId, lmx::kKeyValue);
    auto* notBool = dynamic_cast<ControlItemWithLed*>(Make(wxT("ItemWithLed"), kLedId, wxT("sidebar")));
    EXPECT_EQ(notBool->GetLed()->GetState(), awxLed::kOff);
    EXPECT_EQ(notBool->GetStateText()->GetLabel(), wxT(" "));
    doc.ClearCalls();
    Click(notBool->GetButton());
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0].id, kLedId);
}

TEST_F(ValueRowTest, WithoutTheRightToWriteTheLedHasNoButtonAndASpacerKeepsTheColumn)
{
    // Raised above the test's access level of 2 before the items are made, since the row decides
    // on its button when it is built.
    Set(kLedId, lmx::kKeyPwlWr, lm::Variant(int32_t{5}));
    auto* sidebar = dynamic_cast<ControlItemWithLed*>(Make(wxT("ItemWithLed"), kLedId, wxT("sidebar")));
    auto* left = dynamic_cast<ControlItemWithLed*>(Make(wxT("ItemWithLed"), kLedId, wxT("left")));
    ASSERT_TRUE(sidebar && left);
    EXPECT_EQ(sidebar->GetButton(), nullptr);
    EXPECT_EQ(left->GetButton(), nullptr);
    EXPECT_FALSE(sidebar->AcceptsFocus());
    const wxSizerItem* last = sidebar->GetSizer()->GetChildren().back();
    ASSERT_TRUE(last->IsSpacer());
    // The spacer takes the place of the button: the label column's width less 21 pixels. Rows with
    // and without a button thus keep the same columns in the sidebar; the left layout needs no
    // such filler.
    EXPECT_EQ(last->GetMinSize().x, sidebar->GetLabelTextWidth() - 5 - 16);
    EXPECT_FALSE(left->GetSizer()->GetChildren().back()->IsSpacer());
}

TEST_F(ValueRowTest, ManualOverrideBoxesWriteAndUntickWhenTheWarningIsDeclined)
{
    OnDevice();
    // It is the presence of the property that gives a row its override box, even with the value
    // false. It has to be set before the items are made.
    Set(kDoubleId, lmx::kKeyManualOverride, lm::Variant(false));
    Set(kLedId, lmx::kKeyManualOverride, lm::Variant(false));
    struct Kind {
        lmx::ParameterId id;
        int replyId;
        ControlItem* item;
        lmx::CheckBox* box;
    };
    auto* edit = dynamic_cast<ControlItemWithEdit*>(Make(wxT("EditwithLabel"), kDoubleId, wxT("sidebar")));
    auto* led = dynamic_cast<ControlItemWithLed*>(Make(wxT("ItemWithLed"), kLedId, wxT("sidebar")));
    ASSERT_TRUE(edit && led);
    // The box takes the number's place, centred in its column.
    EXPECT_FALSE(edit->GetNumberText()->IsShown());
    EXPECT_EQ(led->GetNumberText(), nullptr);
    const Kind kinds[] = {{kDoubleId, 6050, edit, edit->GetManualOverrideBox()},
                          {kLedId, 6048, led, led->GetManualOverrideBox()}};
    for (const Kind& kind : kinds) {
        ASSERT_NE(kind.box, nullptr);
        EXPECT_EQ(kind.box->GetInnerCheckBox()->GetToolTipText(),
                  wxT("Tick to control the drive from this PC; untick to give control back to the drive"));
        const int boxCentre = kind.box->GetPosition().x + kind.box->GetSize().x / 2;
        // The box is centred in the value column, 5 pixels in from the edge. The tolerance of 2
        // absorbs the halves lost when odd widths are divided.
        EXPECT_NEAR(boxCentre, kind.item->GetValueTextWidth() / 2 + 5, 2);
    }

    // Declined: nothing is written and the box is unticked again.
    messages.SetAnswer(wxID_CANCEL);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.id);
        messages.Clear();
        Tick(kind.box, true);
        // The one message is the warning itself. Declining it must undo the tick in the box
        // without the document having been asked to write anything.
        EXPECT_EQ(messages.Count(), 1u);
        EXPECT_FALSE(kind.box->GetValue());
        EXPECT_TRUE(Writes().empty());
    }

    messages.SetAnswer(InverterDocument::kControlWarningContinue);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.id);
        // Continue (asked once per document): written, and the box stays ticked.
        doc.ClearCalls();
        Tick(kind.box, true);
        EXPECT_TRUE(kind.box->GetValue());
        EXPECT_TRUE(doc.GetPropertyBool(kind.id, lmx::kKeyManualOverride, false));
        const auto writes = Writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].key, wxT("manual override"));
        EXPECT_EQ(writes[0].replyId, kind.replyId);

        // A write the drive refuses puts the box back to the stored state.
        messages.Clear();
        // The box is unticked by the operator, but the write is answered with 1 and the hook
        // stores true again. The item must follow the document and not the click, so the box ends
        // up ticked.
        doc.answers.writeResult = 1;
        doc.onCall = [&](const lmtest::TestFamilyDocument::Call& call) {
            if (call.name == "WriteParameterValue")
                Set(kind.id, lmx::kKeyManualOverride, lm::Variant(true));
        };
        Tick(kind.box, false);
        doc.onCall = nullptr;
        // Put back for the next kind in the loop, whose first write has to succeed.
        doc.answers.writeResult = 0;
        EXPECT_EQ(messages.Count(), 1u);
        EXPECT_TRUE(kind.box->GetValue());
    }
}

// While the link is lost, a stimulation row cannot say what the drive holds:
// its override box is undetermined, an analog value empty and a digital input
// marked "?", never shown unticked, 0 or off.
TEST_F(ValueRowTest, StimulationRowsShowTheirStateUnknownWhileTheLinkIsLost)
{
    OnDevice();
    // Both rows start with the override on, and the field with a value in it, so the unknown state
    // seen later must come from the lost link and not from how the rows were made.
    Set(kDoubleId, lmx::kKeyManualOverride, lm::Variant(true));
    Set(kLedId, lmx::kKeyManualOverride, lm::Variant(true));
    auto* edit = dynamic_cast<ControlItemWithEdit*>(Make(wxT("EditwithLabel"), kDoubleId, wxT("sidebar")));
    auto* led = dynamic_cast<ControlItemWithLed*>(Make(wxT("ItemWithLed"), kLedId, wxT("sidebar")));
    ASSERT_TRUE(edit && led);
    ASSERT_NE(edit->GetField()->GetLabel(), wxString());

    // The document is made ready first and then told that the link is down, so it passes from a
    // known state to an unknown one. The assertion below guards this: without it the row checks
    // would test something else.
    doc.SetState(InverterDocument::StateReady);
    doc.FollowLinkState(false);
    lmtest::Settle();
    ASSERT_FALSE(doc.IsControlStateKnown());
    // What a page's view does for each of its items on the document's update.
    edit->UpdateFromDocument();
    led->UpdateFromDocument();
    // The box is asked for its third state, because a plain checked value is a bool and could not
    // tell undetermined from unticked.
    EXPECT_EQ(edit->GetManualOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_EQ(edit->GetField()->GetLabel(), wxString());
    EXPECT_EQ(led->GetManualOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_EQ(led->GetStateText()->GetLabel(), wxT("?"));
    lmtest::SaveScreenshot(panel, wxT("stimulation_rows_link_lost"));
}

TEST_F(ValueRowTest, AnItemDestroyedWhileItsWriteIsOnTheWireHearsNothing)
{
    OnDevice();
    for (const wchar_t* key : {L"ChoiceWithLabel", L"EditwithLabel", L"ItemWithLed"}) {
        SCOPED_TRACE(key);
        messages.Clear();
        const lmx::ParameterId id = wxString(key) == wxT("ItemWithLed") ? kLedId : kChoiceId;
        ControlItem* item = Make(key, id, wxT("left"));
        // The same reply id is used for all three kinds, although a choice and an edit item write
        // under ids of their own. Only the removal of the registration matters here, not which id
        // it carries.
        doc.RegisterWriteReplyListener(item, 6048, id);
        item->Destroy();
        lmtest::Settle();
        // Both registrations must be gone once the item is destroyed. If one were left, the two
        // notifications below would reach a window that no longer exists.
        EXPECT_TRUE(doc.GetWriteReplyListeners().empty());
        EXPECT_TRUE(doc.GetListeners().empty());
        doc.NotifyWriteResult(id, InverterDocument::ErrorNoAnswer);
        doc.NotifyParameterChanged(id);
        lmtest::Settle();
        EXPECT_EQ(messages.Count(), 0u);
    }
}

TEST_F(ValueRowTest, AColumnOfTheThreeKindsInBothLayouts)
{
    OnDevice();
    // The value is 5000 ms old and so past the two-second limit, while the next one carries the
    // current time and stays fresh. This puts both looks in one picture.
    Set(kDoubleId, lmx::kKeyTimestamp, lm::Variant(uint64_t{kNow - 5000}));
    Set(kNumberedId, lmx::kKeyTimestamp, lm::Variant(uint64_t{kNow}));
    for (const wchar_t* layout : {L"left", L"sidebar"}) {
        Make(wxT("ChoiceWithLabel"), kChoiceId, layout);
        Make(wxT("EditwithLabel"), kDoubleId, layout);   // outdated: grey
        Make(wxT("EditwithLabel"), kNumberedId, layout); // modified below: bold italic red
        Make(wxT("EditwithLabel"), kIpv4Id, layout);
        Make(wxT("ItemWithLed"), kLedId, layout);
    }
    // Changed after the rows are made and not through Set, so the items have to take over the new
    // value and its modified look while they are on the page.
    doc.SetParameterProperty(kNumberedId, lmx::kKeyValue, lm::Variant(3.5), false, nullptr, 0);
    lmtest::Settle();
    frame->Layout();
    lmtest::Settle();
    EXPECT_TRUE(messages.Messages().empty()) << messages.LastMessage();
    // Checks only that a picture was written. The colours and the alignment in it are not compared
    // here.
    EXPECT_FALSE(lmtest::SaveScreenshot(frame, wxT("controlitem_valuerows")).empty());
}

TEST_F(ValueRowTest, TheFactoryMakesTheKindTheParameterAsksFor)
{
    // Above the access level of 2, which is what must make this parameter's field read-only in the
    // last case.
    Set(kHexId, lmx::kKeyPwlWr, lm::Variant(int32_t{5}));
    // The class follows from the parameter: a value table gives the choice, a bool the LED, and
    // the rest an edit field. The choice and the mask are both signed integers, so the table alone
    // makes the difference between them.
    const struct {
        lmx::ParameterId id;
        const wchar_t* className;
        bool readOnly;
    } cases[] = {
        {kChoiceId, L"ControlItemWithChoice", false},
        {kLedId, L"ControlItemWithLed", false},
        {kDoubleId, L"ControlItemWithEdit", false},
        {kUnsignedId, L"ControlItemWithEdit", false},
        {kTextId, L"ControlItemWithEdit", false},
        {kHexId, L"ControlItemWithEdit", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format(wxT("%X"), c.id));
        // Called directly with an empty attribute map, because Make names the class by its key and
        // would bypass the decision under test.
        ControlItem* item = CreateParameterControlItem(lmx::PropertyMap(), panel, wxID_ANY, wxDefaultPosition,
                                                       wxDefaultSize, 0, wxT("ControlItem"), c.id, &doc);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsCreated());
        EXPECT_EQ(wxString(item->GetClassInfo()->GetClassName()), c.className);
        EXPECT_TRUE(item->IsKindOf(wxCLASSINFO(ControlItem)));
        if (auto* edit = dynamic_cast<ControlItemWithEdit*>(item)) {
            EXPECT_EQ(edit->GetField()->IsReadOnly(), c.readOnly);
        }
        item->Destroy();
    }
}

} // namespace
