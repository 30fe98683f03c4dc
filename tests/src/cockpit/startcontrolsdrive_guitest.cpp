// Every control that starts a motor on a first-family drive, worked with the
// real keyboard and mouse of the X server: a stop is final. Enter held down on
// stop, with the keyboard's repeats, and a double click on stop never start
// the motor again; the fake drive's log shows no run word after the stop.
#include "src/base/appservices.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitemsetpointcontroller.h"
#include "src/cockpit/controlitemtimer.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonsimulator.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zsptableops.h"
#include "src/documents/dravondocument.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/xevents.h"

#include "common.wx/lmxthread.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using lmtest::Settle;
using lmx::ParameterId;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
constexpr ParameterId kManualControl = 852059;
constexpr ParameterId kSetpoint = 852061;
constexpr ParameterId kRemoteOnOff = 0xD005E;
using setpointtest::kRemoteTable;
using setpointtest::kSetpointTable;

class StartControlsOnADrive;

// A start control under test: how the test finds its start and stop, takes
// control of the drive for it, and tells that the drive runs on it.
struct StartControl {
    const char* name;
    std::function<wxToggleButton*(StartControlsOnADrive&)> start;
    std::function<wxToggleButton*(StartControlsOnADrive&)> stop;
    std::function<lmx::CheckBox*(StartControlsOnADrive&)> overrideBox;
};

void PrintTo(const StartControl& control, std::ostream* out)
{
    *out << control.name;
}

class StartControlsOnADrive : public testing::TestWithParam<StartControl>,
                              public setpointtest::ManualControlDocument<DravonComThread> {
public:
    ControlItemTimer* timer = nullptr;

protected:
    void SetUp() override
    {
        OpenDocument(kManualControl, kSetpoint);
        ASSERT_FALSE(HasFatalFailure());
        auto& vector = *document->GetParameterVector();
        document->AddControlValue(0, kRemoteOnOff, lm::Variant(false));
        for (ParameterId id : {kManualControl, kSetpoint, kRemoteOnOff})
            vector.SetProperty(id, wxT("label"), lm::Variant(L"Drive"), kAssign, nullptr);

        frame = new wxFrame(nullptr, wxID_ANY, wxT("start controls"), wxPoint(20, 20), wxSize(900, 700));
        auto* column = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(column);
        page = new ControlMainPanel(document.get(), frame);
        column->Add(page->GetHostWindow(), 1, wxEXPAND);
        // A timer that switches the run command, under the control page.
        lmx::PropertyMap attributes;
        attributes.Set(wxT("listener"), lm::Variant(static_cast<uint32_t>(kRemoteOnOff)), kAssign);
        attributes.Set(wxT("label"), lm::Variant(L"Run"), kAssign);
        timer = dynamic_cast<ControlItemTimer*>(CreateControlItem(wxT("Timer"), attributes, document.get(), frame,
                                                                  wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                                                  wxT("ControlItem")));
        ASSERT_NE(timer, nullptr);
        column->Add(timer, 0, wxALL, 5);
        page->Show();
        frame->Show();
        frame->Layout();
        lmtest::DispatchXEvents();
    }
    void TearDown() override { CloseDocument(); }

    // The words the drive received that run the motor: the remote word with
    // the run bit, or the set-point controller's started set-point.
    size_t RunWords() const
    {
        size_t runs = 0;
        for (const zsptest::Exchange& exchange : Exchanges()) {
            if (exchange.op != 'w' || exchange.payload.size() < 4)
                continue;
            const uint32_t word = ZSP::GetLE32(exchange.payload.data());
            if (exchange.where == kRemoteTable && word == ZSP::kRemoteControlCode + 1)
                ++runs;
            if (exchange.where == kSetpointTable && ZSP::BitsToFloat(word) != 0.0f)
                ++runs;
        }
        return runs;
    }

    // The user took control and started the motor with the control's start.
    void StartByHand(const StartControl& control)
    {
        if (lmx::CheckBox* box = control.overrideBox(*this); box && !box->GetValue())
            setpointtest::Tick(box);
        // Start acts only on control the drive confirmed.
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return document->GetControl().IsConfirmed(); }));
        wxToggleButton* start = control.start(*this);
        ASSERT_TRUE(start->IsEnabled());
        setpointtest::Click(start);
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return DriveRuns(); }));
        m_drive.ClearLog();
    }

    // Input and the drive's replies for a while, longer than a double click.
    static void AWhile() { lmtest::DispatchXEventsUntil([] { return false; }, 60); }

    void ExpectStoppedForGood(const StartControl& control)
    {
        AWhile();
        // What was queued reaches the drive.
        lmx::Thread::Sleep(100);
        Settle();
        EXPECT_EQ(RunWords(), 0u) << "no run word after the stop";
        EXPECT_FALSE(DriveRuns());
        EXPECT_TRUE(control.start(*this)->IsEnabled());
        EXPECT_FALSE(control.start(*this)->GetValue());
        EXPECT_FALSE(DravonSimulator::GetInstance().IsRunFlagSet());
    }
};

TEST_P(StartControlsOnADrive, EnterHeldOnStopNeverStartsTheMotorAgain)
{
    const StartControl& control = GetParam();
    StartByHand(control);
    wxToggleButton* stop = control.stop(*this);
    ASSERT_TRUE(stop->IsEnabled());
    // Without a window manager the keys go to the window under the pointer.
    wxUIActionSimulator input;
    const wxRect rect = frame->GetScreenRect();
    input.MouseMove(rect.GetLeft() + 5, rect.GetBottom() - 5);
    stop->SetFocus();
    lmtest::DispatchXEvents();

    input.KeyDown(WXK_RETURN);
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return control.start(*this)->IsEnabled(); }));
    for (int repeat = 0; repeat < 8; ++repeat) {
        input.KeyDown(WXK_RETURN);
        lmtest::DispatchXEvents();
    }
    input.KeyUp(WXK_RETURN);
    ExpectStoppedForGood(control);
    EXPECT_FALSE(control.start(*this)->HasFocus()) << "stopping never hands the focus to start";
    lmtest::SaveScreenshot(frame, wxString(wxT("startcontrols_drive_held_enter_")) + control.name);
    EXPECT_EQ(messages.Count(), static_cast<size_t>(warning.Count())) << messages.LastMessage();
}

// Space held on stop, and the focus moved onto start (as Tab moves it) while
// the key is still down: its repeats reach start, which swallows them, since
// the key was pressed before start was shown enabled. (Space, not the Enter
// of the tests above: a key whose release reached no window stays known as
// held, and start, guarded when it was built, would swallow it anyway.)
TEST_P(StartControlsOnADrive, SpaceHeldOnStopNeverStartsTheMotorWhenTheFocusMovesOntoStart)
{
    const StartControl& control = GetParam();
    StartByHand(control);
    wxToggleButton* stop = control.stop(*this);
    wxToggleButton* start = control.start(*this);
    wxUIActionSimulator input;
    const wxRect rect = frame->GetScreenRect();
    input.MouseMove(rect.GetLeft() + 5, rect.GetBottom() - 5);
    stop->SetFocus();
    lmtest::DispatchXEvents();

    input.KeyDown(WXK_SPACE);
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return start->IsEnabled(); }));
    start->SetFocus();
    lmtest::DispatchXEvents();
    ASSERT_TRUE(start->HasFocus());
    for (int repeat = 0; repeat < 8; ++repeat) {
        input.KeyDown(WXK_SPACE);
        lmtest::DispatchXEvents();
    }
    input.KeyUp(WXK_SPACE);
    ExpectStoppedForGood(control);
    lmtest::SaveScreenshot(frame, wxString(wxT("startcontrols_drive_held_space_focus_on_start_")) + control.name);
    EXPECT_EQ(messages.Count(), static_cast<size_t>(warning.Count())) << messages.LastMessage();
}

TEST_P(StartControlsOnADrive, ADoubleClickOnStopNeverStartsTheMotorAgain)
{
    const StartControl& control = GetParam();
    StartByHand(control);
    wxToggleButton* stop = control.stop(*this);
    wxUIActionSimulator input;
    const wxRect rect = stop->GetScreenRect();
    input.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    lmtest::DispatchXEvents();

    input.MouseDblClick();
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return control.start(*this)->IsEnabled(); }));
    ExpectStoppedForGood(control);

    // A click of its own on start, made afterwards, starts the motor.
    const wxRect startRect = control.start(*this)->GetScreenRect();
    input.MouseMove(startRect.GetLeft() + startRect.GetWidth() / 2, startRect.GetTop() + startRect.GetHeight() / 2);
    lmtest::DispatchXEvents();
    input.MouseClick();
    EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return DriveRuns(); }));
    EXPECT_EQ(messages.Count(), static_cast<size_t>(warning.Count())) << messages.LastMessage();
}

const StartControl kStartControls[] = {
    {"OnOffItem",
     [](StartControlsOnADrive& t) { return t.ItemOf<ControlItemPCOnOff>(kRemoteOnOff)->GetStartButton(); },
     [](StartControlsOnADrive& t) { return t.ItemOf<ControlItemPCOnOff>(kRemoteOnOff)->GetStopButton(); },
     [](StartControlsOnADrive& t) { return t.ItemOf<ControlItemPCOnOff>(kRemoteOnOff)->GetOverrideBox(); }},
    {"SetpointController",
     [](StartControlsOnADrive& t) {
         return t.ItemOf<ControlItemSetpointController>(kManualControl)->GetStartButton();
     },
     [](StartControlsOnADrive& t) {
         return t.ItemOf<ControlItemSetpointController>(kManualControl)->GetStopButton();
     },
     [](StartControlsOnADrive& t) {
         // The controller runs the drive at its set-point: one away from the dead zone.
         auto* item = t.ItemOf<ControlItemSetpointController>(kManualControl);
         setpointtest::Drag(item->GetSlider(), 8000);
         Settle();
         return item->GetOverrideBox();
     }},
    {"Timer", [](StartControlsOnADrive& t) { return t.timer->GetButton(ControlItemTimer::kStartId); },
     [](StartControlsOnADrive& t) { return t.timer->GetButton(ControlItemTimer::kStopId); },
     // The timer switches the run command that the on/off item hands to the PC.
     [](StartControlsOnADrive& t) { return t.ItemOf<ControlItemPCOnOff>(kRemoteOnOff)->GetOverrideBox(); }},
};

INSTANTIATE_TEST_SUITE_P(FirstFamily, StartControlsOnADrive, testing::ValuesIn(kStartControls),
                         [](const testing::TestParamInfo<StartControl>& info) { return std::string(info.param.name); });

} // namespace
