// The on/off toggles of the stimulations on the control page of a
// first-family drive, worked with the real keyboard and mouse of the X
// server: an input may be wired as "run", so switching one off is final.
// Space held down on a toggle that is on, with the keyboard's repeats, and a
// double click on it switch it off once; the fake drive's log shows no "on"
// after the "off".
#include "src/cockpit/controlitemled.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zspdatatypes.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/xevents.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxled.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using lmtest::Settle;
using lmx::ParameterId;

constexpr ParameterId kManualControl = 852059;
constexpr ParameterId kSetpoint = 852061;
// The stimulation records: the inputs' values and the outputs' word record.
constexpr uint16_t kInputRecordTable = 154;
constexpr uint16_t kOutputRecordTable = 155;

// A stimulation toggle under test: its value and where its bit travels.
struct StimulationToggle {
    const char* name;
    ParameterId id;
    uint16_t table;
    size_t byte;
    uint8_t mask;
};

void PrintTo(const StimulationToggle& toggle, std::ostream* out)
{
    *out << toggle.name;
}

class StimulationTogglesOnADrive : public testing::TestWithParam<StimulationToggle>,
                                   public setpointtest::ManualControlDocument<DravonComThread> {
protected:
    void SetUp() override
    {
        OpenDocument(kManualControl, kSetpoint);
        ASSERT_FALSE(HasFatalFailure());
        document->AddControlValue(0, GetParam().id, lm::Variant(false));
        frame = new wxFrame(nullptr, wxID_ANY, wxT("stimulation toggles"), wxPoint(20, 20), wxSize(900, 700));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        page = setpointtest::ShowControlPage(document.get(), frame);
        lmtest::DispatchXEvents();
        item = ItemOf<ControlItemWithLed>(GetParam().id);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->GetButton(), nullptr);
        ASSERT_NE(item->GetManualOverrideBox(), nullptr);
    }
    void TearDown() override { CloseDocument(); }

    // The toggle's bit in every write of its record the drive received, in order.
    std::vector<bool> WrittenStates() const
    {
        const StimulationToggle& toggle = GetParam();
        std::vector<bool> states;
        for (const zsptest::Exchange& exchange : Exchanges()) {
            if (exchange.op == 'w' && exchange.where == toggle.table && exchange.payload.size() > toggle.byte)
                states.push_back((exchange.payload[toggle.byte] & toggle.mask) != 0);
        }
        return states;
    }

    bool DriveHasItOn() const
    {
        const fakedrive::Bytes record = m_drive.Table(GetParam().table);
        return record.size() > GetParam().byte && (record[GetParam().byte] & GetParam().mask) != 0;
    }

    bool Shown(int state) const { return item->GetLed()->GetState() == state; }

    void MoveTo(wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        input.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        lmtest::DispatchXEvents();
    }

    // The user took control of the input and switched it on with a click of its own.
    void SwitchOnByHand()
    {
        setpointtest::Tick(item->GetManualOverrideBox());
        ASSERT_TRUE(item->GetManualOverrideBox()->GetValue());
        MoveTo(item->GetButton());
        input.MouseClick();
        ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return Shown(awxLed::kOn) && DriveHasItOn(); }));
        // Longer than a double click, so the next press is one of its own.
        lmtest::DispatchXEventsUntil([] { return false; }, 60);
        m_drive.ClearLog();
    }

    void ExpectOffForGood(const std::string& shot)
    {
        lmtest::DispatchXEventsUntil([] { return false; }, 60);
        // What was queued reaches the drive.
        ASSERT_TRUE(lmtest::DeliverUntil(
            [&] { return !document->IsPropertyModified(GetParam().id, wxT("value")); }));
        const std::vector<bool> states = WrittenStates();
        ASSERT_FALSE(states.empty());
        EXPECT_FALSE(states.front()) << "the first write switches it off";
        EXPECT_EQ(std::count(states.begin(), states.end(), true), 0) << "nothing switches it on after the off";
        EXPECT_FALSE(DriveHasItOn());
        EXPECT_TRUE(Shown(awxLed::kOff));
        EXPECT_FALSE(document->GetPropertyBool(GetParam().id, wxT("value"), true));
        lmtest::SaveScreenshot(frame, wxString(wxT("stimulation_toggle_")) + shot + wxT("_") + GetParam().name);
        EXPECT_EQ(messages.Count(), static_cast<size_t>(warning.Count())) << messages.LastMessage();
    }

    wxUIActionSimulator input;
    ControlItemWithLed* item = nullptr;
};

TEST_P(StimulationTogglesOnADrive, SpaceHeldOnAToggleThatIsOnLeavesItOff)
{
    SwitchOnByHand();
    ASSERT_FALSE(HasFatalFailure());
    // Without a window manager the keys go to the window under the pointer.
    MoveTo(item->GetButton());
    item->GetButton()->SetFocus();
    lmtest::DispatchXEvents();

    input.KeyDown(WXK_SPACE);
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return Shown(awxLed::kOff); }));
    for (int repeat = 0; repeat < 12; ++repeat) {
        input.KeyDown(WXK_SPACE);
        lmtest::DispatchXEvents();
    }
    input.KeyUp(WXK_SPACE);
    ExpectOffForGood("held_space");
}

TEST_P(StimulationTogglesOnADrive, ADoubleClickOnAToggleThatIsOnLeavesItOff)
{
    SwitchOnByHand();
    ASSERT_FALSE(HasFatalFailure());
    MoveTo(item->GetButton());
    // The two clicks of a double click, the second once the first has shown
    // its effect, as on a program quicker than the user's hand.
    input.MouseClick();
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return Shown(awxLed::kOff); }));
    input.MouseClick();
    ExpectOffForGood("double_click");

    // A click of its own, made afterwards, switches it on again.
    input.MouseClick();
    EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return Shown(awxLed::kOn) && DriveHasItOn(); }));
}

// A quick double click: its second press comes before the toggle showed the
// first click's off, its release after. The press was made while the button
// meant "off", so it is swallowed, and the release alone switches nothing on.
TEST_P(StimulationTogglesOnADrive, ADoubleClickWhoseSecondPressCameBeforeTheOffShowedLeavesItOff)
{
    SwitchOnByHand();
    ASSERT_FALSE(HasFatalFailure());
    MoveTo(item->GetButton());
    input.MouseClick();
    input.MouseDown();
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return Shown(awxLed::kOff); }));
    input.MouseUp();
    ExpectOffForGood("double_click_released_late");
}

// Enter held down on the override box while the user unticks it with the mouse: the stimulation is released
// and shows off. The focus then moves onto the toggle (as Tab moves it) with
// the key still down: its repeats began before the toggle came to mean "on",
// so they never switch it on.
TEST_P(StimulationTogglesOnADrive, AKeyHeldWhileTheToggleCameToShowOffNeverSwitchesItOn)
{
    SwitchOnByHand();
    ASSERT_FALSE(HasFatalFailure());
    wxWindow* box = item->GetManualOverrideBox()->GetInnerCheckBox();
    MoveTo(box);
    box->SetFocus();
    lmtest::DispatchXEvents();

    input.KeyDown(WXK_RETURN);
    lmtest::DispatchXEvents();
    input.MouseClick();
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return Shown(awxLed::kOff); }));
    item->GetButton()->SetFocus();
    lmtest::DispatchXEvents();
    ASSERT_TRUE(item->GetButton()->HasFocus());
    for (int repeat = 0; repeat < 12; ++repeat) {
        input.KeyDown(WXK_RETURN);
        lmtest::DispatchXEvents();
    }
    input.KeyUp(WXK_RETURN);
    lmtest::DispatchXEventsUntil([] { return false; }, 60);
    Settle();
    // (Enter toggles the box that had the focus too, and may tick it again: control, not the input.)
    EXPECT_TRUE(Shown(awxLed::kOff));
    EXPECT_FALSE(document->GetPropertyBool(GetParam().id, wxT("value"), true)) << "never switched on";
    lmtest::SaveScreenshot(frame, wxString(wxT("stimulation_toggle_key_held_from_the_box_")) + GetParam().name);
    EXPECT_EQ(messages.Count(), static_cast<size_t>(warning.Count())) << messages.LastMessage();
}

// Another window switches the stimulation off while the user holds Enter in
// a text field; the focus then moves onto the toggle with the key still down.
// The toggle came to mean "on" after the key went down, so its repeats never
// switch the stimulation on again, though the program still holds control.
TEST_P(StimulationTogglesOnADrive, AKeyHeldWhileAnotherWindowSwitchedItOffNeverSwitchesItOn)
{
    SwitchOnByHand();
    ASSERT_FALSE(HasFatalFailure());
    auto* field = new wxTextCtrl(frame, wxID_ANY);
    frame->GetSizer()->Add(field);
    frame->Layout();
    lmtest::DispatchXEvents();
    MoveTo(field);
    field->SetFocus();
    lmtest::DispatchXEvents();

    input.KeyDown(WXK_RETURN);
    lmtest::DispatchXEvents();
    document->SetParameterProperty(GetParam().id, wxT("value"), lm::Variant(false), true, nullptr, -1);
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return Shown(awxLed::kOff) && !DriveHasItOn(); }));
    ASSERT_TRUE(document->GetControl().IsConfirmed());
    MoveTo(item->GetButton());
    item->GetButton()->SetFocus();
    lmtest::DispatchXEvents();
    ASSERT_TRUE(item->GetButton()->HasFocus());
    for (int repeat = 0; repeat < 12; ++repeat) {
        input.KeyDown(WXK_RETURN);
        lmtest::DispatchXEvents();
    }
    input.KeyUp(WXK_RETURN);
    ExpectOffForGood("key_held_while_switched_off_elsewhere");
}

// A stimulation goes on only under control the drive confirmed: a click
// while the drive has not yet answered the control taken is refused with a
// message and sends nothing on; once the drive confirmed, a click switches it on.
TEST_P(StimulationTogglesOnADrive, ASwitchOnBeforeTheDriveConfirmedControlIsRefused)
{
    m_drive.SetFault({fakedrive::Fault::LateReply, 400, -1});
    setpointtest::Tick(item->GetManualOverrideBox());
    ASSERT_FALSE(document->GetControl().IsConfirmed());
    const size_t before = messages.Count();
    MoveTo(item->GetButton());
    input.MouseClick();
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return messages.Count() > before; }));
    const wxString label = document->GetParameterLabel(GetParam().id);
    EXPECT_EQ(messages.LastMessage(), wxT("\"") + label + wxT("\" was not switched on: the drive has not confirmed "
                                                                 "that the PC controls it. Switch it on again once it has."));
    EXPECT_TRUE(Shown(awxLed::kOff));
    EXPECT_FALSE(document->GetPropertyBool(GetParam().id, wxT("value"), true));
    lmtest::SaveScreenshot(frame,
                           wxString(wxT("stimulation_toggle_refused_before_confirmed_control_")) + GetParam().name);

    ASSERT_TRUE(lmtest::DeliverUntil([&] { return document->GetControl().IsConfirmed(); }));
    const std::vector<bool> states = WrittenStates();
    EXPECT_EQ(std::count(states.begin(), states.end(), true), 0) << "nothing went on before the drive confirmed";
    m_drive.SetFault({});
    input.MouseClick();
    EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return Shown(awxLed::kOn) && DriveHasItOn(); }));
    EXPECT_EQ(messages.Count(), before + 1) << messages.LastMessage();
}

// A switch-on without control is refused in the words of a stimulation: what
// was not switched on and the box that gives the PC control, never a start
// of the drive. Nothing goes to the drive.
TEST_P(StimulationTogglesOnADrive, ASwitchOnWithoutControlNamesTheValueAndItsBox)
{
    ASSERT_FALSE(item->GetManualOverrideBox()->GetValue());
    const size_t before = messages.Count();
    MoveTo(item->GetButton());
    input.MouseClick();
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return messages.Count() > before; }));
    const wxString label = document->GetParameterLabel(GetParam().id);
    EXPECT_EQ(messages.LastMessage(), wxT("\"") + label + wxT("\" was not switched on: the PC does not control it. "
                                                                 "Tick the box in front of \"") +
                                          label + wxT("\" first, then switch it on."));
    EXPECT_TRUE(Shown(awxLed::kOff));
    EXPECT_FALSE(DriveHasItOn());
}

// A digital input (bit 0 of the inputs' word) and a relay (bit 0 of the outputs' relay byte).
const StimulationToggle kToggles[] = {
    {"DigitalInput1", 0xD000B, kInputRecordTable, 0, 0x01},
    {"Relay1", 0xD0029, kOutputRecordTable, 1, 0x01},
};

INSTANTIATE_TEST_SUITE_P(FirstFamily, StimulationTogglesOnADrive, testing::ValuesIn(kToggles),
                         [](const testing::TestParamInfo<StimulationToggle>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
