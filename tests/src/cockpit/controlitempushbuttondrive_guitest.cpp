// A push button that a screen puts on the run command of a first-family drive,
// worked with the real keyboard and mouse of the X server: it acts on a press
// made after it was shown, never on a key held or a double click begun before
// (on a stop that a page rebuild replaced by the button).
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitempushbutton.h"
#include "src/comm/dravoncomthread.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/support/doubleclicktime.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/xevents.h"

#include "common.wx/lmxthread.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using lmx::ParameterId;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
constexpr ParameterId kManualControl = 852059;
constexpr ParameterId kSetpoint = 852061;
constexpr ParameterId kRemoteOnOff = 0xD005E;

class PushButtonOnADrive : public testing::Test, public setpointtest::ManualControlDocument<DravonComThread> {
protected:
    void SetUp() override
    {
        OpenDocument(kManualControl, kSetpoint);
        ASSERT_FALSE(HasFatalFailure());
        document->AddControlValue(0, kRemoteOnOff, lm::Variant(false));
        frame = new wxFrame(nullptr, wxID_ANY, wxT("push button"), wxPoint(20, 20), wxSize(700, 500));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        stop = new wxButton(frame, wxID_ANY, wxT("Stop"));
        frame->GetSizer()->Add(stop, 0, wxALL, 5);
        page = setpointtest::ShowControlPage(document.get(), frame);
        // The user took control of the drive.
        setpointtest::Tick(ItemOf<ControlItemPCOnOff>(kRemoteOnOff)->GetOverrideBox());
        ASSERT_TRUE(document->IsUnderManualControl());
        m_drive.ClearLog();
    }
    void TearDown() override { CloseDocument(); }

    void PointAt(wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        input.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        lmtest::DispatchXEvents();
    }

    // The stop gives way to a push button on the run command, its button where
    // the stop's middle was, as a screen rebuilt after the stop may show it,
    // with the focus on it.
    ControlItemPushButton* ReplaceStopByRunButton()
    {
        const wxRect stopRect = stop->GetScreenRect();
        const wxPoint middle(stopRect.GetLeft() + stopRect.GetWidth() / 2, stopRect.GetTop() + stopRect.GetHeight() / 2);
        frame->GetSizer()->Detach(stop);
        stop->Destroy();
        stop = nullptr;
        lmx::PropertyMap attributes;
        attributes.Set(wxT("paramobjid"), lm::Variant(static_cast<uint32_t>(kRemoteOnOff)), kAssign);
        attributes.Set(wxT("label"), lm::Variant(L"Run"), kAssign);
        auto* item = dynamic_cast<ControlItemPushButton*>(
            CreateControlItem(wxT("ControlItemPushButton"), attributes, document.get(), frame, wxID_ANY,
                              wxDefaultPosition, wxDefaultSize, 0, wxT("ControlItem")));
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        item->SetSize(item->GetBestSize());
        item->Raise();
        lmtest::DispatchXEvents();
        const wxRect button = item->GetButton()->GetScreenRect();
        item->Move(item->GetPosition() + middle -
                   wxPoint(button.GetLeft() + button.GetWidth() / 2, button.GetTop() + button.GetHeight() / 2));
        item->GetButton()->SetFocus();
        lmtest::DispatchXEvents();
        EXPECT_TRUE(item->GetButton()->GetScreenRect().Contains(middle));
        return item;
    }

    // Input and the drive's replies for a while, longer than a double click.
    static void AWhile() { lmtest::DispatchXEventsUntil([] { return false; }, 60); }

    void ExpectTheMotorStill()
    {
        AWhile();
        // What was queued reaches the drive.
        lmx::Thread::Sleep(100);
        lmtest::Settle();
        EXPECT_FALSE(DriveRuns()) << "the motor was started";
        EXPECT_FALSE(DravonSimulator::GetInstance().IsRunFlagSet());
    }

    wxUIActionSimulator input;
    wxButton* stop = nullptr;
};

TEST_F(PushButtonOnADrive, EnterHeldSinceBeforeItWasShownNeverPressesIt)
{
    PointAt(stop);
    stop->SetFocus();
    lmtest::DispatchXEvents();
    input.KeyDown(WXK_RETURN);
    lmtest::DispatchXEvents();
    ControlItemPushButton* run = ReplaceStopByRunButton();
    ASSERT_NE(run, nullptr);
    for (int repeat = 0; repeat < 8; ++repeat) {
        input.KeyDown(WXK_RETURN);
        lmtest::DispatchXEvents();
    }
    input.KeyUp(WXK_RETURN);
    ExpectTheMotorStill();
    lmtest::SaveScreenshot(frame, wxT("pushbutton_drive_held_enter"));

    // Enter pressed afresh presses it.
    input.Char(WXK_RETURN);
    EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return DriveRuns(); }));
}

TEST_F(PushButtonOnADrive, TheSecondPressOfADoubleClickBegunBeforeNeverPressesIt)
{
    // Long enough for the rebuild between the presses on a loaded machine.
    const lmtest::DoubleClickTime doubleClick(2000);
    PointAt(stop);
    const wxLongLong firstPress = wxGetLocalTimeMillis();
    input.MouseDown();
    input.MouseUp();
    lmtest::DispatchXEvents();
    ControlItemPushButton* run = ReplaceStopByRunButton();
    ASSERT_NE(run, nullptr);
    input.MouseDown();
    input.MouseUp();
    ExpectTheMotorStill();

    // A click of its own, made once no double click can join it to the first, presses it.
    lmtest::DoubleClickTime::OutlastFrom(firstPress);
    input.MouseClick();
    EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return DriveRuns(); }));
}

} // namespace
