// Manual control on the drives themselves: a first-family drive the program
// opened on the fake drive (its Control window, opened from the main frame)
// and a second-family drive of the stand-in library. On each, the button that
// ends manual control has a face, a refused start names the box the user sees,
// and ending manual control shows the released drive standing at 0. The main
// frame's Control page follows the fake drive's link through a disconnect.
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitempushbutton.h"
#include "src/cockpit/controlitemsetpoint.h"
#include "src/cockpit/controlitemsetpointcontroller.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/comm/invertercommand.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/solmaradevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/finditem.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tools/axlebridge/axsim.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxunittextctrl.h"

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <memory>

namespace {

using lmtest::DeliverUntil;
using lmtest::FindItem;
using lmtest::OtherWindowItem;
using lmtest::Settle;

constexpr int kComPort = 15;
constexpr lmx::ParameterId kManualControl = 0xD005B;
constexpr lmx::ParameterId kManualReset = 0xD005C;

void Press(ControlItemPushButton* item)
{
    wxCommandEvent press(wxEVT_BUTTON, ControlItemPushButton::kButtonId);
    press.SetEventObject(item->GetButton());
    item->GetButton()->GetEventHandler()->ProcessEvent(press);
    Settle();
}

// The button that ends manual control shows the stop picture, and its tip names it.
void ExpectAButtonWithAFace(ControlItemPushButton* reset)
{
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->GetButton()->IsKindOf(CLASSINFO(wxBitmapButton)));
    EXPECT_FALSE(reset->GetLabelText().empty());
    EXPECT_EQ(reset->GetButton()->GetToolTipText(), reset->GetLabelText());
}

// The item shows the released drive: no override, stopped, at 0 with nothing pending.
template <class Item> void ExpectReleased(InverterDocument& doc, Item* item)
{
    EXPECT_FALSE(item->GetOverrideBox()->GetValue());
    EXPECT_FALSE(item->GetStartButton()->GetValue());
    EXPECT_TRUE(item->GetStartButton()->IsEnabled());
    EXPECT_TRUE(item->GetStopButton()->GetValue());
    EXPECT_FALSE(doc.GetParameterVector()->IsPropertyModified(item->GetParameterId(), wxT("value")));
}

void ExpectSetpointReleased(InverterDocument& doc, ControlItemWithSetpoint* item)
{
    EXPECT_FALSE(item->GetOverrideBox()->GetValue());
    EXPECT_DOUBLE_EQ(item->GetValueText()->GetValue(), 0);
    EXPECT_EQ(item->GetSlider()->GetValue(), 0) << "the thumb stands where 0 is";
    EXPECT_FALSE(doc.GetParameterVector()->IsPropertyModified(item->GetParameterId(), wxT("value")));
}

// ---- A first-family drive opened on the fake drive

// The fake drive opened by the program, with the drive's main frame.
class OpenedDriveTest : public lmtest::DriveSessionTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDrive(kComPort));
        doc = OpenDrive();
        ASSERT_NE(doc, nullptr) << m_messages.LastMessage();
        frame = dynamic_cast<MainFrame*>(doc->GetFirstView()->GetFrame());
        ASSERT_NE(frame, nullptr);
    }

    // The manual-control warning goes to the session's message recorder.
    lmtest::ControlWarningAnswer warning{wxID_FORWARD};
    DravonDeviceDocument* doc = nullptr;
    MainFrame* frame = nullptr;
};

class FirstFamilyDriveTest : public OpenedDriveTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenedDriveTest::SetUp());
        wxCommandEvent command(wxEVT_MENU, cmd::Control);
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
        Settle();
    }
};

TEST_F(FirstFamilyDriveTest, ManualControlOffHasAFaceAndShowsTheReleasedDrive)
{
    ExpectAButtonWithAFace(OtherWindowItem<ControlItemPushButton>(frame));
    auto* reset = OtherWindowItem<ControlItemPushButton>(frame);
    ASSERT_NE(reset, nullptr);
    ASSERT_EQ(reset->GetParameterId(), kManualReset);
    // This drive sets its speed and runs it with one item.
    auto* controller = OtherWindowItem<ControlItemSetpointController>(frame);
    ASSERT_NE(controller, nullptr);

    // Start without control: the message names the box by the label beside it.
    m_messages.Clear();
    setpointtest::Click(controller->GetStartButton());
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("Tick the box \"") + controller->GetLabelText() + wxT("\"")))
        << m_messages.LastMessage();
    EXPECT_EQ(controller->GetLabelText(), wxT("Remote control"));

    // Under control (Continue at the warning): a set-point and start.
    m_messages.Clear();
    m_messages.SetAnswer(wxID_FORWARD);
    setpointtest::Tick(controller->GetOverrideBox());
    ASSERT_TRUE(controller->GetOverrideBox()->GetValue()) << m_messages.LastMessage();
    // The only box so far: the warning.
    EXPECT_EQ(m_messages.Count(), 1u);
    // Start acts only on control the drive confirmed.
    ASSERT_TRUE(DeliverUntil([&] { return doc->GetControl().IsConfirmed(); }));
    m_messages.Clear();
    setpointtest::Drag(controller->GetSlider(), 5000, wxEVT_SCROLL_THUMBRELEASE);
    Settle();
    ASSERT_GT(controller->GetValueText()->GetValue(), 0);
    setpointtest::Click(controller->GetStartButton());
    EXPECT_TRUE(doc->GetPropertyBool(kManualControl, wxT("spc is started"), false));

    // Manual control off: the drive follows its own program, the item shows it
    // released. Until the drive answered the release it is shown unknown, so
    // the item is looked at after that answer.
    Press(reset);
    ASSERT_TRUE(DeliverUntil([&] { return doc->IsControlStateKnown(controller->GetParameterId()); }));
    ExpectSetpointReleased(*doc, controller);
    ExpectReleased(*doc, controller);
    EXPECT_FALSE(doc->GetPropertyBool(kManualControl, wxT("spc is started"), true));
    EXPECT_FALSE(doc->IsUnderManualControl());
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    lmtest::SaveScreenshot(wxGetTopLevelParent(controller), wxT("fakedrive_control_released"));
}

// ---- A second-family drive of the stand-in library

class SecondFamilyDocument : public SolmaraDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
};

class SecondFamilyDriveTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.IsLoaded()) << library.Error();
        ASSERT_EQ(library.Bind<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        brand.Set(wxT("Device2"), wxT("Drive S"));
        doc = std::make_unique<SecondFamilyDocument>();
        ASSERT_TRUE(doc->OnOpenDocument(wxT("serial.axleassist:COM1[1]")));
        // The link is up on the drive's thread before the document took the
        // drive's connect answer, which chooses the parameter templates that
        // give the control values their labels and the stop button its
        // picture: the control values are made only once the document has them,
        // as the program makes them after reading the drive.
        ASSERT_TRUE(DeliverUntil([&] { return doc->IsConnected() && doc->GetParameterTemplates() != nullptr; }));
        doc->InitControlValues();
        doc->SetConnectionState(InverterDocument::StateReady);
        frame = new wxFrame(nullptr, wxID_ANY, wxT("control"), wxPoint(20, 20), wxSize(900, 700));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        page = setpointtest::ShowControlPage(doc.get(), frame);
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        Settle();
        if (doc)
            doc->Modify(false);
        doc.reset();
        Settle();
    }

    // Continue at the manual-control warning.
    lmtest::MessageRecorder messages{wxID_FORWARD};
    lmtest::ControlWarningAnswer warning{wxID_FORWARD};
    lmtest::LoadedLibrary library{lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::BrandOverride brand;
    std::unique_ptr<SecondFamilyDocument> doc;
    wxFrame* frame = nullptr;
    ControlMainPanel* page = nullptr;
};

TEST_F(SecondFamilyDriveTest, ManualControlOffHasAFaceAndShowsTheReleasedDrive)
{
    ExpectAButtonWithAFace(FindItem<ControlItemPushButton>(frame));
    auto* reset = FindItem<ControlItemPushButton>(frame);
    auto* run = FindItem<ControlItemPCOnOff>(frame);
    auto* setpoint = FindItem<ControlItemPCSetpoint>(frame);
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(run, nullptr);
    ASSERT_NE(setpoint, nullptr);

    // Start without control: the message names the box the user sees.
    setpointtest::Click(run->GetStartButton());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(run->GetLabelText(), wxT("Enable"));
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("Tick the box \"Enable\" first"))) << messages.LastMessage();

    // Under control: a set-point and start.
    messages.Clear();
    setpointtest::Tick(setpoint->GetOverrideBox());
    ASSERT_TRUE(setpoint->GetOverrideBox()->GetValue()) << messages.LastMessage();
    setpointtest::Drag(setpoint->GetSlider(), 5000, wxEVT_SCROLL_THUMBRELEASE);
    Settle();
    ASSERT_GT(setpoint->GetValueText()->GetValue(), 0);
    setpointtest::Tick(run->GetOverrideBox());
    // Start acts only on control the drive confirmed, which may come late on a loaded machine.
    ASSERT_TRUE(DeliverUntil([&] { return doc->GetControl().IsConfirmed(); }));
    setpointtest::Click(run->GetStartButton());
    EXPECT_TRUE(DeliverUntil([&] { return doc->GetPropertyBool(run->GetParameterId(), wxT("value"), false); }));

    // Manual control off: both items show the released drive. The release
    // stops the drive, and until the drive answered the stop the run state is
    // unknown and shown as neither: the items are looked at after that answer.
    Press(reset);
    ASSERT_TRUE(DeliverUntil([&] {
        return doc->IsControlStateKnown(run->GetParameterId()) && doc->IsControlStateKnown(setpoint->GetParameterId());
    }));
    ExpectSetpointReleased(*doc, setpoint);
    ExpectReleased(*doc, run);
    EXPECT_FALSE(doc->GetPropertyBool(run->GetParameterId(), wxT("value"), true));
    EXPECT_FALSE(doc->IsManualOverrideActive());
    lmtest::SaveScreenshot(frame, wxT("secondfamily_control_released"));
}

// The set point given back sent nothing, so the drive still holds the speed
// the program gave it: a start goes at 0, and only behind a 0 the drive took.
// Refused once, the motor stays stopped, Start shows it, and the message
// names the refusal; the next start goes 0 first, then run.
TEST_F(SecondFamilyDriveTest, AStartWhoseSpeedZeroTheDriveRefusedLeavesTheMotorStoppedAndSaysSo)
{
    auto* run = FindItem<ControlItemPCOnOff>(frame);
    auto* setpoint = FindItem<ControlItemPCSetpoint>(frame);
    ASSERT_NE(run, nullptr);
    ASSERT_NE(setpoint, nullptr);
    const auto actionLog = [&] {
        const auto getLog = library.Bind<decltype(AxSim_GetActionLog)>("AxSim_GetActionLog");
        std::string text(static_cast<size_t>(getLog(nullptr, 0)) + 1, '\0');
        getLog(text.data(), static_cast<int32_t>(text.size()));
        return std::string(text.c_str());
    };
    setpointtest::Tick(setpoint->GetOverrideBox());
    // Taking control sends the set-point 0. A set-point still waiting for the
    // drive's link is replaced by a newer one, so the drag waits until the
    // drive took the 0: on a loaded machine the drag would come first and
    // the drive would see only its speed.
    ASSERT_TRUE(DeliverUntil([&] { return actionLog().find("SetDriveSpeedRef(1,2,0) -> 0\n") != std::string::npos; }))
        << actionLog();
    setpointtest::Drag(setpoint->GetSlider(), 5000, wxEVT_SCROLL_THUMBRELEASE);
    ASSERT_TRUE(DeliverUntil([&] { return actionLog().find("SetDriveSpeedRef(1,2,0) -> 0\nSetDriveSpeedRef(1,2,") !=
                                          std::string::npos; }))
        << actionLog();
    setpointtest::Tick(setpoint->GetOverrideBox());
    setpointtest::Tick(run->GetOverrideBox());
    ASSERT_TRUE(DeliverUntil([&] { return doc->GetControl().IsConfirmed(); }));
    ASSERT_EQ(library.Bind<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")(), 0);
    ASSERT_EQ(library.Bind<decltype(AxSim_ForceResult)>("AxSim_ForceResult")("SetDriveSpeedRef", 92, 1), 0);
    messages.Clear();

    setpointtest::Click(run->GetStartButton());
    ASSERT_TRUE(DeliverUntil([&] { return messages.Count() > 0; })) << actionLog();
    Settle();
    EXPECT_EQ(actionLog(), "SetDriveSpeedRef(1,2,0) -> 92 forced\n") << "no run behind a refused speed 0";
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("did not take the speed 0"))) << messages.LastMessage();
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("not started"))) << messages.LastMessage();
    EXPECT_FALSE(run->GetStartButton()->GetValue()) << "Start shows the motor stopped";
    EXPECT_FALSE(doc->GetPropertyBool(run->GetParameterId(), wxT("value"), true));
    lmtest::SaveScreenshot(frame, wxT("secondfamily_start_speed_zero_refused"));

    messages.Clear();
    ASSERT_EQ(library.Bind<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")(), 0);
    setpointtest::Click(run->GetStartButton());
    EXPECT_TRUE(DeliverUntil([&] { return actionLog() == "SetDriveSpeedRef(1,2,0) -> 0\nRunDrive(1,2) -> 0\n"; }))
        << actionLog();
    Settle();
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    EXPECT_TRUE(run->GetStartButton()->GetValue());
}

// The drive carries out a start or a stop but its reply is lost (the library
// gives up waiting): the program cannot tell whether the motor runs. Neither
// Start nor Stop is shown pressed as if the drive had taken or refused it,
// Start is greyed, and the run state shows unknown; after a start Stop stays
// offered, since the motor may turn. The error names the item.
TEST_F(SecondFamilyDriveTest, AStartOrStopWhoseReplyWasLostShowsNeitherTakenNorRefused)
{
    auto* run = FindItem<ControlItemPCOnOff>(frame);
    ASSERT_NE(run, nullptr);
    setpointtest::Tick(run->GetOverrideBox());
    ASSERT_TRUE(DeliverUntil([&] { return doc->GetControl().IsConfirmed(); }));
    const auto actionLog = [&] {
        const auto getLog = library.Bind<decltype(AxSim_GetActionLog)>("AxSim_GetActionLog");
        std::string text(static_cast<size_t>(getLog(nullptr, 0)) + 1, '\0');
        getLog(text.data(), static_cast<int32_t>(text.size()));
        return std::string(text.c_str());
    };
    for (const char* lost : {"RunDrive", "StopDrive"}) {
        SCOPED_TRACE(lost);
        ASSERT_EQ(library.Bind<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")(), 0);
        ASSERT_EQ(library.Bind<decltype(AxSim_LoseNextReplies)>("AxSim_LoseNextReplies")(lost, 1, 300), 0);
        messages.Clear();
        const bool start = std::string(lost) == "RunDrive";
        setpointtest::Click(start ? run->GetStartButton() : run->GetStopButton());
        ASSERT_TRUE(DeliverUntil([&] { return messages.Count() > 0; })) << actionLog();
        Settle();
        EXPECT_EQ(actionLog(), std::string(lost) + "(1,2) -> 0 reply lost\n");
        EXPECT_TRUE(messages.LastMessage().Contains(wxT("Enable"))) << messages.LastMessage();
        EXPECT_FALSE(run->GetStartButton()->GetValue()) << "Start shown taken";
        EXPECT_FALSE(run->GetStopButton()->GetValue()) << "Stop shown taken";
        EXPECT_FALSE(run->GetStartButton()->IsEnabled());
        EXPECT_EQ(run->GetStopButton()->IsEnabled(), start);
        EXPECT_EQ(run->GetOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNDETERMINED);
    }
    lmtest::SaveScreenshot(frame, wxT("secondfamily_stop_reply_lost"));
}

// ---- The main frame's Control page on the fake drive, disconnected and reconnected

class ControlPageOnADrive : public OpenedDriveTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenedDriveTest::SetUp());
        frame->Show();
        // The task bar's Control group.
        wxPostEvent(frame, lmxCommandEvent(MakeTextCommandNoArgument(TextCommand::kControlPanel)));
        ASSERT_TRUE(DeliverUntil([&] { return dynamic_cast<ControlMainPanel*>(frame->GetCurrentPage()) != nullptr; }));
        page = static_cast<ControlMainPanel*>(frame->GetCurrentPage());
        controller = FindItem<ControlItemSetpointController>(page);
        ASSERT_NE(controller, nullptr);
    }

    // Disconnect or reconnect with the tool bar's button, as a click on it toggles it.
    void ToggleDisconnect(bool disconnected)
    {
        wxToolBar* toolBar = frame->GetToolBar();
        ASSERT_NE(toolBar, nullptr);
        toolBar->ToggleTool(cmd::DisconnectTool, disconnected);
        wxCommandEvent command(wxEVT_TOOL, cmd::DisconnectTool);
        command.SetEventObject(toolBar);
        frame->GetEventHandler()->ProcessEvent(command);
    }

    bool ShowsManual() const
    {
        auto* statusBar = dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
        return statusBar != nullptr && statusBar->GetTextCtrl(field::ManualOverride) != nullptr;
    }

    // Every item of the page can be worked, or none.
    bool ItemsEnabled(bool enabled) const
    {
        for (ControlItem* item : page->GetItems()) {
            if (item->IsEnabled() != enabled)
                return false;
        }
        return !page->GetItems().empty();
    }

    // Neither ticked nor unticked, neither started nor stopped, no value.
    void ExpectControlStateUnknown() const
    {
        EXPECT_FALSE(doc->IsControlStateKnown());
        EXPECT_EQ(controller->GetOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNDETERMINED);
        EXPECT_FALSE(controller->GetStartButton()->GetValue());
        EXPECT_FALSE(controller->GetStopButton()->GetValue());
        EXPECT_FALSE(controller->GetStartButton()->IsEnabled());
        EXPECT_TRUE(std::isnan(controller->GetValueText()->GetValue()));
        EXPECT_FALSE(ShowsManual());
    }

    // The user takes control, sets a set-point and starts the controller; the
    // drive then falls silent and the user's next set-point finds the link lost.
    void RunWithTheControllerAndLoseTheLink()
    {
        m_messages.SetAnswer(wxID_FORWARD);
        setpointtest::Tick(controller->GetOverrideBox());
        ASSERT_TRUE(DeliverUntil([&] { return ShowsManual(); })) << m_messages.LastMessage();
        setpointtest::Drag(controller->GetSlider(), 5000, wxEVT_SCROLL_THUMBRELEASE);
        Settle();
        setpointtest::Click(controller->GetStartButton());
        ASSERT_TRUE(doc->GetPropertyBool(kManualControl, wxT("spc is started"), false));
        ASSERT_TRUE(DeliverUntil([&] { return m_drive.Table(kSetpointTable) != zsptest::LE32(0); }));
        m_messages.Clear();

        m_drive.SetFault({fakedrive::Fault::NoReply});
        setpointtest::Drag(controller->GetSlider(), 6000, wxEVT_SCROLL_THUMBRELEASE);
        ASSERT_TRUE(DeliverUntil([&] { return doc->GetControl().IsLinkLost(); }));
        Settle();
        EXPECT_FALSE(doc->IsConnected());
        EXPECT_FALSE(doc->GetPropertyBool(kManualControl, wxT("spc is started"), true)) << "nothing left to act on";
        ExpectControlStateUnknown();
    }

    // The drive answers again; the thread makes the link anew by itself, and
    // the state stays unknown.
    void GetTheLinkBack()
    {
        m_drive.SetFault({});
        Settle();
        m_messages.Clear();
        ASSERT_TRUE(DeliverUntil([&] { return doc->IsConnected(); }));
        Settle();
        EXPECT_FALSE(doc->GetPropertyBool(kManualControl, wxT("spc is started"), true));
        ExpectControlStateUnknown();
    }

    static constexpr uint16_t kSetpointTable = 108;
    static constexpr uint16_t kRemoteTable = 186;

    ControlMainPanel* page = nullptr;
    ControlItemSetpointController* controller = nullptr;
};

// Without a link the items of the page, and of the Control window beside it,
// are greyed: a tick could only fail, or act on a later connect. After a reconnect the drive runs its own program until
// the user takes control again, and "Manual" says so only once the drive
// confirmed the control the user took.
TEST_F(ControlPageOnADrive, DisconnectedTheItemsAreGreyedAndManualWaitsForTheDrivesConfirmation)
{
    ASSERT_TRUE(ItemsEnabled(true));
    EXPECT_FALSE(ShowsManual());
    // The box beside "Remote control" has no label of its own: its tip says what ticking does.
    EXPECT_EQ(controller->GetLabelText(), wxT("Remote control"));
    EXPECT_EQ(controller->GetOverrideBox()->GetInnerCheckBox()->GetToolTipText(),
              wxT("Tick to control the drive from this PC; untick to give control back to the drive"));

    // Control taken, and a set-point given.
    m_messages.SetAnswer(wxID_FORWARD);
    setpointtest::Tick(controller->GetOverrideBox());
    ASSERT_TRUE(controller->GetOverrideBox()->GetValue()) << m_messages.LastMessage();
    ASSERT_TRUE(DeliverUntil([&] { return ShowsManual(); })) << "the drive confirms the control taken";
    setpointtest::Drag(controller->GetSlider(), 5000, wxEVT_SCROLL_THUMBRELEASE);
    Settle();
    ASSERT_GT(controller->GetValueText()->GetValue(), 0);
    ASSERT_NE(controller->GetSlider()->GetValue(), 0);

    // The Control window beside the page shows the same link.
    wxCommandEvent openWindow(wxEVT_MENU, cmd::Control);
    openWindow.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(openWindow);
    Settle();
    auto* windowItem = OtherWindowItem<ControlItemSetpointController>(frame);
    ASSERT_NE(windowItem, nullptr);
    EXPECT_TRUE(windowItem->IsEnabled());

    // Disconnected: greyed, released, and the thumb stands where the value 0 is.
    ToggleDisconnect(true);
    ASSERT_TRUE(DeliverUntil([&] { return !doc->IsConnected() && ItemsEnabled(false); }));
    EXPECT_FALSE(windowItem->IsEnabled());
    EXPECT_FALSE(controller->GetOverrideBox()->IsEnabled());
    EXPECT_FALSE(controller->GetOverrideBox()->GetValue());
    EXPECT_DOUBLE_EQ(controller->GetValueText()->GetValue(), 0);
    EXPECT_EQ(controller->GetSlider()->GetValue(), 0) << "the thumb follows the value";
    EXPECT_FALSE(ShowsManual());
    lmtest::SaveScreenshot(frame, wxT("control_page_disconnected"));

    // Reconnected: the items can be worked again, and the drive is its own.
    ToggleDisconnect(false);
    ASSERT_TRUE(DeliverUntil([&] { return doc->IsConnected() && ItemsEnabled(true); }));
    Settle();
    EXPECT_TRUE(windowItem->IsEnabled());
    EXPECT_FALSE(controller->GetOverrideBox()->GetValue());
    EXPECT_FALSE(ShowsManual());
    lmtest::SaveScreenshot(frame, wxT("control_page_reconnected"));

    // The user takes control: "Manual" once the drive confirmed it.
    setpointtest::Tick(controller->GetOverrideBox());
    ASSERT_TRUE(controller->GetOverrideBox()->GetValue()) << m_messages.LastMessage();
    EXPECT_TRUE(DeliverUntil([&] { return ShowsManual(); }));
    lmtest::SaveScreenshot(frame, wxT("control_page_manual_again"));
    EXPECT_EQ(m_messages.Count(), 1u) << "only the first warning: " << m_messages.LastMessage();
    // Given back: the notice goes with the tick.
    setpointtest::Tick(controller->GetOverrideBox());
    EXPECT_TRUE(DeliverUntil([&] { return !ShowsManual(); }));
}

// The drive falls silent while the user runs it with the set-point controller:
// the link is lost, and control ends with it. The page shows control and run
// state as unknown, not as a released, stopped drive at 0, while the link is
// lost and after it came back. When the drive answers again the program
// takes nothing back: no "Manual", no started controller, until the user
// gives control back or takes it again and the drive confirms.
TEST_F(ControlPageOnADrive, ALostLinkEndsControlAndTheReturningLinkTakesNothingBack)
{
    ASSERT_NO_FATAL_FAILURE(RunWithTheControllerAndLoseTheLink());
    EXPECT_FALSE(controller->GetOverrideBox()->IsEnabled()) << "nothing to tick without a link";
    // Told once that the link went while the PC controlled the drive (the
    // unanswered set-point writes are told as such).
    const auto& told = m_messages.Messages();
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [](const lmx::MessageBoxRequest& m) { return m.message.Contains(wxT("was lost")); }),
              1);
    lmtest::SaveScreenshot(frame, wxT("control_page_link_lost"));

    ASSERT_NO_FATAL_FAILURE(GetTheLinkBack());
    lmtest::SaveScreenshot(frame, wxT("control_page_link_back"));

    // A click on the undetermined box gives control back; the drive's answer
    // shows the released drive.
    setpointtest::Tick(controller->GetOverrideBox());
    ASSERT_TRUE(DeliverUntil([&] { return doc->IsControlStateKnown(kManualControl); })) << m_messages.LastMessage();
    Settle();
    EXPECT_EQ(controller->GetOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNCHECKED);
    EXPECT_FALSE(controller->GetStartButton()->GetValue());
    EXPECT_TRUE(controller->GetStopButton()->GetValue());
    EXPECT_EQ(m_drive.Table(kSetpointTable), zsptest::LE32(0)) << "the set-point released";

    // The user takes control again: "Manual" once the drive confirmed it, and stopped.
    setpointtest::Tick(controller->GetOverrideBox());
    ASSERT_TRUE(controller->GetOverrideBox()->GetValue()) << m_messages.LastMessage();
    EXPECT_TRUE(DeliverUntil([&] { return ShowsManual(); }));
    EXPECT_FALSE(doc->GetPropertyBool(kManualControl, wxT("spc is started"), true));
    // Control taken again after a lost link comes with the warning again, and nothing else is said.
    ASSERT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
    EXPECT_EQ(m_messages.Messages().front().caption, wxT("Manual Control"));
}

// The drive takes the set-point controller's start but its reply comes
// garbled: the program cannot tell whether the drive runs. The controller
// never shows it stopped (nor the box given back): it shows control and run
// state unknown, also once the drive's control tables were read, since they
// show a set-point held. File > Exit still takes the set-point back.
TEST_F(ControlPageOnADrive, AStartWhoseReplyCameGarbledShowsTheControllerUnknown)
{
    m_messages.SetAnswer(wxID_FORWARD);
    setpointtest::Tick(controller->GetOverrideBox());
    ASSERT_TRUE(DeliverUntil([&] { return ShowsManual(); })) << m_messages.LastMessage();
    // A line of the drive's log that starts with prefix and holds answer.
    const auto logged = [this](const char* prefix, const char* answer = "") {
        const std::vector<std::string> log = m_drive.DecodedLog();
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.rfind(prefix, 0) == 0 && line.find(answer) != std::string::npos;
        });
    };
    // The set-point given before the start goes to the drive (as 0), and its
    // answer is taken in before the start goes.
    setpointtest::Drag(controller->GetSlider(), 5000, wxEVT_SCROLL_THUMBRELEASE);
    ASSERT_TRUE(DeliverUntil([&] {
        return !doc->GetParameterVector()->IsPropertyModified(kManualControl, wxT("value"));
    }));
    Settle();
    fakedrive::FaultRule garbled;
    garbled.match.operation = fakedrive::FaultMatch::Operation::Write;
    garbled.match.table = kSetpointTable;
    garbled.fault = {fakedrive::Fault::BadChecksum, 0, 1};
    m_drive.AddFault(garbled);
    // The drive's remote word: held by nobody.
    m_drive.SetTable(kRemoteTable, zsptest::LE32(0));
    m_drive.ClearLog();
    m_messages.Clear();

    setpointtest::Click(controller->GetStartButton());
    // The error, and the read of what the drive holds that follows it.
    ASSERT_TRUE(DeliverUntil([&] { return m_messages.Count() > 0 && logged("read table 153"); }))
        << testing::PrintToString(m_drive.DecodedLog());
    Settle();
    ASSERT_TRUE(logged("write table 108", "garbled")) << testing::PrintToString(m_drive.DecodedLog());
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("CKS"))) << m_messages.LastMessage();
    ASSERT_NE(m_drive.Table(kSetpointTable), zsptest::LE32(0)) << "the drive took the start";
    ExpectControlStateUnknown();
    lmtest::SaveScreenshot(frame, wxT("control_page_start_reply_garbled"));

    m_messages.SetAnswer(wxID_CLOSE);
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    exit.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(exit);
    ASSERT_TRUE(DeliverUntil([&] { return m_manager->GetDocumentsVector().empty(); })) << m_messages.LastMessage();
    EXPECT_EQ(m_drive.Table(kSetpointTable), zsptest::LE32(0)) << "the set-point taken back";
}

// The set-point the program gave the drive before the link was lost is still
// the program's to take back: File > Exit after the link came back sets it to
// 0 and releases the drive, although the page could only show it as unknown.
TEST_F(ControlPageOnADrive, ExitAfterALostLinkStillReleasesTheSetpointItGave)
{
    ASSERT_NO_FATAL_FAILURE(RunWithTheControllerAndLoseTheLink());
    ASSERT_NO_FATAL_FAILURE(GetTheLinkBack());
    ASSERT_NE(m_drive.Table(kSetpointTable), zsptest::LE32(0)) << "the drive still holds the set-point";

    m_drive.ClearLog();
    m_messages.SetAnswer(wxID_CLOSE);
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    exit.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(exit);
    ASSERT_TRUE(DeliverUntil([&] { return m_manager->GetDocumentsVector().empty(); })) << m_messages.LastMessage();
    EXPECT_EQ(m_drive.Table(kSetpointTable), zsptest::LE32(0));
    const std::vector<std::string> log = m_drive.DecodedLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("write table 108 ", 0) == 0;
    })) << testing::PrintToString(log);
}

} // namespace
