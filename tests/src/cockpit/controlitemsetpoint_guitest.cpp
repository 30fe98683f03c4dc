// The set-point items driven as a user drives them: typing into the value
// field, dragging the slider through its dead zone, keys on the slider, the
// manual-override box, and start / stop of the set-point controller. Every
// change goes through the document; the items show what it holds.
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemsetpoint.h"
#include "src/cockpit/controlitemsetpointcontroller.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxunittextctrl.h"

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using lmtest::Settle;
using lmtest::TestFamilyDocument;

// Both ids get a parameter in the fixture's constructor. AddParameter and Make compare against
// this one to choose the label and the kind of item, and treat any other id as the controller.
constexpr lmx::ParameterId kSetpoint = 0xD005D;
constexpr lmx::ParameterId kController = 0xD005B;
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
// Stands for "no number" in values and expectations. NaN never compares equal, not even to itself,
// so an expected NaN has to be checked with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kSliderWidth = 200;

using setpointtest::Click;
using setpointtest::Drag;
using setpointtest::Press;
using setpointtest::Tick;

// Each test gets its own document with both parameters and an empty panel. The test may then
// change the parameters, and calls Make to build the item on top of them. The document records the
// calls that reach its family, which tells a value that was merely stored from one that was sent
// on.
class SetpointItemTest : public testing::Test {
protected:
    SetpointItemTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("set-point"), wxPoint(40, 40), wxSize(520, 220));
        panel = new wxPanel(frame);
        panel->SetSizer(new wxBoxSizer(wxVERTICAL));
        frame->Show();
        doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
        AddParameter(kSetpoint, lm::Variant(0.0));
        AddParameter(kController, lm::Variant(0.0));
        // A start still marked as modified counts as unconfirmed for the controller item, so the
        // marks left by AddParameter are cleared before a test begins.
        doc.GetParameterVector()->MarkAllUnmodified(nullptr);
    }
    ~SetpointItemTest() override
    {
        // Destroy on a top-level window only queues the deletion. Settling here, in the
        // destructor's body, lets the items go while doc, which they refer to, still exists.
        frame->Destroy();
        Settle();
    }

    void Set(lmx::ParameterId id, const wxString& key, const lm::Variant& value)
    {
        // Goes to the parameter vector directly, past the document's write path. Writes()
        // therefore does not count it, and a hook on WriteParameterValue can call it without
        // triggering itself.
        doc.GetParameterVector()->CreateAndSetProperty(id, key, value, kAssign, nullptr);
    }
    // The parameter anew, so that its value has the type given; range -100 … -10 | 10 … 100.
    void AddParameter(lmx::ParameterId id, const lm::Variant& value)
    {
        // Removing the parameter drops its other properties too, so everything a test had changed,
        // such as limits or the started flag, is back at the defaults below.
        doc.GetParameterVector()->Remove(id);
        Set(id, wxT("value"), value);
        Set(id, wxT("manual override"), lm::Variant(false));
        Set(id, wxT("limit_lo"), lm::Variant(-100.0));
        // With limits of ±100 and a band edge of ±10, one unit is 100 slider positions: 10 lies at
        // 1000, the edge of the dead zone, 55 at 5500 and 100 at 10000. Changing these numbers
        // changes most of the positions expected below.
        Set(id, wxT("min value neg"), lm::Variant(-10.0));
        Set(id, wxT("min value pos"), lm::Variant(10.0));
        Set(id, wxT("limit_hi"), lm::Variant(100.0));
        Set(id, wxT("unit"), lm::Variant(L"%"));
        Set(id, wxT("infotext"), lm::Variant(L"The drive's set-point"));
        Set(id, wxT("label"), lm::Variant(id == kSetpoint ? L"PC set-point" : L"Manual control"));
        // Only the controller has a started flag. It begins as stopped; a test that wants it
        // started must set it after AddParameter.
        if (id == kController)
            Set(id, wxT("spc is started"), lm::Variant(false));
    }
    double Value(lmx::ParameterId id = kSetpoint) const { return doc.GetPropertyDouble(id, wxT("value"), kNaN); }

    // Builds the item through the factory, as a page does, and fixes its slider's width. Kind has
    // to match the id: the default for kSetpoint, ControlItemSetpointController for kController.
    // Otherwise the cast gives null and the test fails here. The parameter must be as the test
    // wants it before the call, because the item reads it while it is built.
    template <typename Kind = ControlItemPCSetpoint>
    Kind* Make(lmx::ParameterId id = kSetpoint)
    {
        lmx::PropertyMap attributes;
        attributes.Set(wxT("paramobjid"), lm::Variant(static_cast<uint32_t>(id)), kAssign);
        const wxString key = id == kSetpoint ? wxT("CtrlItemPCSetpoint") : wxT("ItemSetpointController");
        auto* item = dynamic_cast<Kind*>(CreateControlItem(key, attributes, &doc, panel, wxID_ANY,
                                                           wxDefaultPosition, wxDefaultSize, 0, wxT("ControlItem")));
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and null returned; the callers decide whether to go on.
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        panel->GetSizer()->Add(item, 0, wxEXPAND);
        // Layout comes before the slider is sized, since the sizer would otherwise stretch the
        // slider again and change the dead zone.
        panel->Layout();
        // The dead zone depends on the slider's width: 200 pixels give ±1000
        // positions. The thumb follows the new width.
        item->GetSlider()->SetClientSize(wxSize(kSliderWidth, item->GetSlider()->GetClientSize().y));
        Settle();
        // If the toolkit did not grant the width, every position expected in the tests would be
        // off, so this is reported first.
        EXPECT_EQ(item->GetSlider()->GetClientSize().x, kSliderWidth);
        return item;
    }

    // The writes of the property that went on to the family (the device).
    size_t Writes(const wxString& key = wxT("value")) const
    {
        size_t count = 0;
        // Calls for other properties of the parameter, such as the override flag, are recorded
        // under the same name, so the key tells them apart. The count runs on until ClearCalls.
        for (const TestFamilyDocument::Call& call : doc.CallsNamed("WriteParameterValue"))
            count += call.key == key ? 1 : 0;
        return count;
    }

    // Answers the manual-control warning with Continue.
    lmtest::MessageRecorder messages{wxID_FORWARD};
    // Counts how often the warning was shown, which lets a test prove that it was not asked again.
    lmtest::ControlWarningAnswer warning;
    // Declared after the two recorders and so destroyed before them; they are still there for
    // anything the document does while it goes.
    TestFamilyDocument doc;
    wxFrame* frame;
    wxPanel* panel;
};

TEST_F(SetpointItemTest, TextAndSliderShowTheDocumentsValue)
{
    struct Case {
        const char* name;
        lm::Variant value;
        double shown;  // NaN: the field stays empty
        int position;
    };
    // The text field shows the stored number as it is, while the slider is held to its range: -5
    // lies inside the band and sits at 0, and 1e300 stops at 10000.
    const Case cases[] = {
        {"positive", lm::Variant(55.0), 55, 5500},
        {"negative", lm::Variant(-55.0), -55, -5500},
        {"inside the band", lm::Variant(-5.0), -5, 0},
        {"beyond the limit", lm::Variant(1e300), 1e300, 10000},
        {"not a number", lm::Variant(kNaN), kNaN, 0},
        // A value that is no double leaves the item as it was built.
        {"not a double", lm::Variant(L"fast"), kNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddParameter(kSetpoint, c.value);
        // AddParameter cleared the flag. Setting it makes the box show whether the item took over
        // the document's state at all.
        Set(kSetpoint, wxT("manual override"), lm::Variant(true));
        ControlItemPCSetpoint* item = Make();
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsCreated());
        if (std::isnan(c.shown)) {
            EXPECT_TRUE(std::isnan(item->GetValueText()->GetValue()));
        } else {
            EXPECT_DOUBLE_EQ(item->GetValueText()->GetValue(), c.shown);
        }
        EXPECT_EQ(item->GetSlider()->GetValue(), c.position);
        // NaN is still a double, so that item reads the flag and ticks its box. The text "fast" is
        // not, and the box stays clear although the flag is set.
        EXPECT_EQ(item->GetOverrideBox()->GetValue(), c.value.GetType() == lm::Variant::kDouble);
        // A child window is deleted at once, so the next pass can replace the parameter without an
        // old item attached to it.
        item->Destroy();
    }
}

// Typed values are rounded to one decimal before they are stored: 55.55 becomes 55.6, and the
// slider follows the rounded value, not the typed one.
TEST_F(SetpointItemTest, TypedValuesAreRoundedAndWrittenAndTheShownValueIsNotWrittenAgain)
{
    ControlItemPCSetpoint* item = Make();
    valuerowtest::TypeAndEnter(item->GetValueText(), wxT("55.55"));
    EXPECT_DOUBLE_EQ(Value(), 55.6);
    EXPECT_EQ(Writes(), 1u);
    EXPECT_EQ(item->GetSlider()->GetValue(), item->ValueToSlider(55.6));

    // The shown value again: nothing is written, the item reads the document.
    doc.ClearCalls();
    // 55.6 equals the stored value after rounding, so confirming it must not send it to the device
    // a second time.
    valuerowtest::TypeAndEnter(item->GetValueText(), wxT("55.6"));
    EXPECT_EQ(Writes(), 0u);
    EXPECT_DOUBLE_EQ(item->GetValueText()->GetValue(), 55.6);
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    lmtest::SaveScreenshot(frame, wxT("controlitem_setpoint_typed"));
}

TEST_F(SetpointItemTest, AnEmptyFieldAndLimitsThatAreNoNumbersWriteNothing)
{
    // A value that is no double: the field keeps no value and answers NaN.
    AddParameter(kSetpoint, lm::Variant(L"none"));
    ControlItemPCSetpoint* item = Make();
    ASSERT_TRUE(std::isnan(item->GetValueText()->GetValue()));
    // The confirmation is built by hand because the field has to stay empty. It is a command
    // event, so it travels from the text control up to the item that handles it.
    wxCommandEvent enter(lmxEVT_TEXT_WITH_UNIT_CONFIRMED, ControlItemWithSetpoint::kValueTextId);
    enter.SetEventObject(item->GetValueText());
    item->GetValueText()->GetEventHandler()->ProcessEvent(enter);
    Settle();
    EXPECT_EQ(Writes(), 0u);
    // NaN read from the empty field must not replace what is stored, even though that is no number
    // either.
    EXPECT_EQ(doc.GetPropertyText(kSetpoint, wxT("value"), wxString()), wxT("none"));
    item->Destroy();

    // Limits of NaN and infinity: the slider stays at 0 and the keys that jump
    // to a limit write nothing; huge finite limits still give finite positions.
    AddParameter(kSetpoint, lm::Variant(20.0));
    Set(kSetpoint, wxT("limit_hi"), lm::Variant(kNaN));
    Set(kSetpoint, wxT("limit_lo"), lm::Variant(-std::numeric_limits<double>::infinity()));
    item = Make();
    // The value 20 would have a position with proper limits; without finite ones the item falls
    // back to the centre.
    EXPECT_EQ(item->GetSlider()->GetValue(), 0);
    for (int key : {int(WXK_END), int(WXK_HOME)})
        Press(item->GetSlider(), key);
    EXPECT_EQ(Writes(), 0u);
    EXPECT_DOUBLE_EQ(Value(), 20);
    EXPECT_EQ(item->GetSlider()->GetValue(), 0);

    // The limits change under an item that already exists, and End has to use the new ones.
    Set(kSetpoint, wxT("limit_hi"), lm::Variant(1e300));
    Set(kSetpoint, wxT("limit_lo"), lm::Variant(-1e300));
    Press(item->GetSlider(), WXK_END);
    EXPECT_DOUBLE_EQ(Value(), 1e300);
    // One position of leeway is left for rounding at this magnitude.
    EXPECT_GE(item->GetSlider()->GetValue(), 9999);
}

// The zone reaches 1000 positions to either side of the centre. Entering it from 55 stores 0, the
// second write. From then on the value is already 0, so moves within the zone change nothing but
// the thumb.
TEST_F(SetpointItemTest, DraggingIntoTheDeadZoneWritesZeroOnce)
{
    ControlItemPCSetpoint* item = Make();
    ASSERT_EQ(item->GetDeadZone(), 1000);
    wxSlider* slider = item->GetSlider();
    Drag(slider, 5500);
    Settle();
    EXPECT_DOUBLE_EQ(Value(), 55);
    EXPECT_EQ(Writes(), 1u);

    Drag(slider, 500);
    Settle();
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(Writes(), 2u);
    // Further moves inside the zone write nothing and put the thumb back in the centre.
    for (int position : {300, -200, 900}) {
        Drag(slider, position);
        Settle();
        EXPECT_EQ(slider->GetValue(), 0) << position;
    }
    Drag(slider, -400, wxEVT_SCROLL_THUMBRELEASE);
    Settle();
    EXPECT_EQ(Writes(), 2u);
    EXPECT_EQ(slider->GetValue(), 0);

    // Well outside the zone on the other side, and with another kind of scroll event, the value is
    // taken again: -5500 gives -55.
    Drag(slider, -5500, wxEVT_SCROLL_CHANGED);
    Settle();
    EXPECT_DOUBLE_EQ(Value(), -55);
}

// A step that would end inside the band is carried across it. A plain arrow moves by 0.1, so Right
// from 0 goes on to 10, while Left from 10 would reach 9.9 and ends at 0. Press answers false when
// the item used the key and true when it left it to the slider.
TEST_F(SetpointItemTest, KeysOnTheSliderStepAndJump)
{
    ControlItemPCSetpoint* item = Make();
    wxSlider* slider = item->GetSlider();
    struct Case {
        const char* what;
        double from;
        int key;
        bool ctrl, shift;
        double value;
    };
    const Case cases[] = {
        {"Right from 0", 0, WXK_RIGHT, false, false, 10},
        {"Left from 10", 10, WXK_LEFT, false, false, 0},
        {"Right from -10", -10, WXK_RIGHT, false, false, 0},
        {"Ctrl+Shift+Page Up from -20", -20, WXK_PAGEUP, true, true, -10},
        {"\"5\" from 0", 0, '5', false, false, 50},
        {"Home", 0, WXK_HOME, false, false, -100},
        {"End", 0, WXK_END, false, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.SetParameterProperty(kSetpoint, wxT("value"), lm::Variant(c.from), false, nullptr, 0);
        Settle();
        // Arrow keys step from the item's own current value, so the item must have seen the new
        // start value before the key is pressed.
        ASSERT_DOUBLE_EQ(item->GetCurrentValue(), c.from);
        EXPECT_FALSE(Press(slider, c.key, c.ctrl, c.shift));
        EXPECT_DOUBLE_EQ(Value(), c.value);
        EXPECT_EQ(slider->GetValue(), item->ValueToSlider(c.value));
    }
    // Other keys are left to the slider, and write nothing.
    doc.ClearCalls();
    EXPECT_TRUE(Press(slider, 'A'));
    EXPECT_EQ(Writes(), 0u);
}

// The two failures are handled differently: after an invalid value the item goes back to what the
// document holds, after any other error tried here it keeps the user's input.
TEST_F(SetpointItemTest, ARefusedValueShowsTheBoxAndTheStoredValue)
{
    ControlItemPCSetpoint* item = Make();
    Set(kSetpoint, wxT("value"), lm::Variant(20.0));
    item->UpdateFromDocument();
    // The document refuses the value and keeps 20.
    doc.answers.writeResult = InverterDocument::ErrorInvalidValue;
    // Plays the family that restores the old value during the write, so when the refusal is
    // reported the document holds 20 and not the dragged 55.
    doc.onCall = [this](const TestFamilyDocument::Call& call) {
        if (call.name == "WriteParameterValue")
            Set(kSetpoint, wxT("value"), lm::Variant(20.0));
    };
    Drag(item->GetSlider(), 5500);
    Settle();
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_DOUBLE_EQ(item->GetValueText()->GetValue(), 20);
    EXPECT_EQ(item->GetSlider()->GetValue(), item->ValueToSlider(20));

    // Another failure keeps what the user set until the document says otherwise.
    doc.answers.writeResult = InverterDocument::ErrorNotWritable;
    // Without the hook nothing puts 20 back, so the field can go on showing the 100 that End asked
    // for.
    doc.onCall = nullptr;
    Press(item->GetSlider(), WXK_END);
    EXPECT_EQ(messages.Count(), 2u);
    EXPECT_DOUBLE_EQ(item->GetValueText()->GetValue(), 100);
}

TEST_F(SetpointItemTest, TheOverrideBoxAsksOnceAndWritesTheFlag)
{
    ControlItemPCSetpoint* item = Make();
    Tick(item->GetOverrideBox());
    EXPECT_EQ(warning.Count(), 1);
    // The fallback is the opposite of what is expected, here and in the similar checks, so a
    // missing property cannot pass for the right answer.
    EXPECT_TRUE(doc.GetPropertyBool(kSetpoint, wxT("manual override"), false));
    EXPECT_EQ(Writes(wxT("manual override")), 1u);
    EXPECT_TRUE(item->GetOverrideBox()->GetValue());
    Drag(item->GetSlider(), 5500);
    Settle();
    lmtest::SaveScreenshot(frame, wxT("controlitem_setpoint_override"));

    Tick(item->GetOverrideBox());
    EXPECT_FALSE(doc.GetPropertyBool(kSetpoint, wxT("manual override"), true));
    EXPECT_EQ(Writes(wxT("manual override")), 2u);
    // Only ticking asks; giving the control back goes through without a second warning.
    EXPECT_EQ(warning.Count(), 1);
}

TEST_F(SetpointItemTest, TheControllerRefusesAStartWithoutOverrideAndSaysWhy)
{
    auto* item = Make<ControlItemSetpointController>(kController);
    ASSERT_NE(item, nullptr);
    // The item's control value tells what its buttons show: 1 for started, 2 for stopped, 0 for
    // neither. The fallback -1 marks a value that is no number.
    const auto mask = [item] {
        lm::Variant value;
        item->GetControlValue(value);
        return value.GetLong(-1);
    };
    EXPECT_EQ(mask(), 2);
    EXPECT_FALSE(item->GetStopButton()->IsEnabled());

    Click(item->GetStartButton());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("Tick the box \"Manual control\" first"))) << messages.LastMessage();
    // The refusal happens before anything is stored, so no later write can carry a start the user
    // was denied.
    EXPECT_FALSE(doc.GetPropertyBool(kController, wxT("spc is started"), true));
    EXPECT_EQ(Writes(wxT("spc is started")), 0u);
    EXPECT_EQ(mask(), 2);
    EXPECT_TRUE(item->GetStartButton()->IsEnabled());

    // With the box ticked and the drive's answer confirming the control,
    // start and stop go on to the drive.
    Tick(item->GetOverrideBox());
    doc.NoteControlReply(kController, 0);
    Click(item->GetStartButton());
    EXPECT_TRUE(doc.GetPropertyBool(kController, wxT("spc is started"), false));
    EXPECT_EQ(Writes(wxT("spc is started")), 1u);
    EXPECT_EQ(mask(), 0) << "started only once the drive confirmed the start";
    // Stop is already available while the start is unconfirmed, so the user need not wait for the
    // drive's answer to stop it.
    EXPECT_TRUE(item->GetStopButton()->IsEnabled());
    // The drive's answer: the start is written.
    doc.GetParameterVector()->MarkAllUnmodified(nullptr);
    // Clearing the marks stands for the answer; the item is then made to read the document again
    // and moves from 0 to 1.
    item->UpdateFromDocument();
    EXPECT_EQ(mask(), 1);
    Click(item->GetStopButton());
    EXPECT_FALSE(doc.GetPropertyBool(kController, wxT("spc is started"), true));
    EXPECT_EQ(Writes(wxT("spc is started")), 2u);
    // Unlike a start, a stop shows at once, with no confirmation in between.
    EXPECT_EQ(mask(), 2);

    // The set-point editing is the same as the set-point item's.
    Drag(item->GetSlider(), 5500);
    Settle();
    EXPECT_DOUBLE_EQ(Value(kController), 55);
    EXPECT_FALSE(Press(item->GetSlider(), WXK_RIGHT));
    EXPECT_DOUBLE_EQ(Value(kController), 55.1);
    lmtest::SaveScreenshot(frame, wxT("controlitem_setpointcontroller"));
}

TEST_F(SetpointItemTest, AControllerWithoutADoubleValueKeepsItsButtonsReleased)
{
    AddParameter(kController, lm::Variant(true));
    // Set after AddParameter, which had reset it. The item still shows neither state, because a
    // value that is no double keeps it from reading the flag.
    Set(kController, wxT("spc is started"), lm::Variant(true));
    auto* item = Make<ControlItemSetpointController>(kController);
    ASSERT_NE(item, nullptr);
    lm::Variant value;
    item->GetControlValue(value);
    EXPECT_EQ(value.GetLong(-1), 0);
    EXPECT_TRUE(item->GetStartButton()->IsEnabled());
    EXPECT_TRUE(item->GetStopButton()->IsEnabled());
    EXPECT_FALSE(item->GetOverrideBox()->GetValue());
}

TEST_F(SetpointItemTest, AMissingParameterGivesAnItemWithoutWindows)
{
    // The id was never added to the document. The factory still returns an item, not null, so code
    // that uses one must check IsCreated before it touches the slider.
    for (const wxChar* key : {wxT("CtrlItemPCSetpoint"), wxT("ItemSetpointController")}) {
        SCOPED_TRACE(key);
        lmx::PropertyMap attributes;
        attributes.Set(wxT("paramobjid"), lm::Variant(static_cast<uint32_t>(0xD0070)), kAssign);
        auto* item = dynamic_cast<ControlItemWithSetpoint*>(CreateControlItem(
            key, attributes, &doc, panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxT("ControlItem")));
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->IsCreated());
        EXPECT_EQ(item->GetSlider(), nullptr);
        EXPECT_TRUE(item->GetChildren().empty());
        item->Destroy();
    }
}

} // namespace
