// A first-family drive the user runs by hand loses its link and gets it back.
// What the program set on it stays owed until the drive's own answer shows it
// released: an error reset sends the stop first, a disconnect that could not
// deliver its stop leaves it owed over the next link, and File > Exit gives
// back what the drive still holds; a firmware update meanwhile, with no link
// to give the stop first, sends nothing. A link that came back by itself
// shows what the drive holds, and the user takes control again with the warning.
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitemsetpointcontroller.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/documents/dravondevicedocument.h"
#include "src/kit/connectionsuspender.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/service/quickfirmwareupdates.h"
#include "tests/src/service/srecord_support.h"
#include "tests/src/shell/controlleddrivesession_support.h"
#include "tests/src/shell/explorer_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/xevents.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxdocview.h"
#include "common.wx/lmxstatusbar.h"
#include "tests/support/screenshot.h"

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr int kComPort = 17;
// The drive's table of the error acknowledge.
constexpr uint16_t kErrorAcknowledgeTable = 133;
// The drive's command table, which takes its restart.
constexpr uint16_t kCommandTable = 3;
// The drive's set point and stimulation flags: with the remote word, the
// tables that tell whether it holds anything of the program's.
constexpr uint16_t kSetpointTable = 108;
constexpr uint16_t kStimulationFlagsTable = 153;
// The set-point controller's item on the Control page.
constexpr lmx::ParameterId kSetpointController = 0xD005B;

// A user's click on the control page's Enable box, as the toolkit takes it:
// the mouse on the box, pressed and let go.
void ClickOn(wxWindow* window)
{
    wxUIActionSimulator mouse;
    const wxRect rect = window->GetScreenRect();
    mouse.MouseMove(rect.GetLeft() + rect.GetHeight() / 2, rect.GetTop() + rect.GetHeight() / 2);
    lmtest::DispatchXEvents();
    mouse.MouseClick();
    lmtest::DispatchXEvents();
    Settle();
}

class LostLinkControlTest : public lmtest::ControlledDriveSessionTest {
protected:
    // The drive runs under the program's control and holds every control table.
    DravonDeviceDocument* OpenDriveUnderControlWithItsControlTables()
    {
        DravonDeviceDocument* document = StartDrive(kComPort) ? OpenDrive() : nullptr;
        if (document == nullptr)
            return nullptr;
        for (uint16_t table : {kSetpointTable, kStimulationFlagsTable})
            m_drive.SetTable(table, zsptest::LE32(0));
        return RunUnderControl(document);
    }

    bool ErrorAcknowledged() const
    {
        for (const std::string& line : m_drive.DecodedLog()) {
            if (line.rfind("write table " + std::to_string(kErrorAcknowledgeTable) + " ", 0) == 0)
                return true;
        }
        return false;
    }

    // The drive falls silent for the next request, then answers again, and
    // the thread makes the link anew by itself; a drive that restarted
    // meanwhile holds nothing of the program's.
    void LoseTheLinkAndGetItBack(DravonDeviceDocument* document, bool driveRestarts)
    {
        m_drive.SetFault({fakedrive::Fault::NoReply});
        ASSERT_TRUE(document->RequestErrorHistory());
        ASSERT_TRUE(DeliverUntil([&] { return document->GetControl().IsLinkLost(); }));
        if (driveRestarts)
            m_drive.PowerCycle();
        m_drive.SetFault({});
        ASSERT_TRUE(document->RequestErrorHistory());
        ASSERT_TRUE(DeliverUntil([&] { return document->IsConnected(); }));
        lmtest::YieldUntil([] { return false; }, 500);
    }

    // Device > Disconnect while the drive does not answer: the stop cannot
    // be delivered, and the user is told. The drive stays silent.
    void DisconnectWhileSilent(DravonDeviceDocument* document)
    {
        auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
        ASSERT_NE(main, nullptr);
        m_drive.SetFault({fakedrive::Fault::NoReply});
        m_messages.Clear();
        main->GetMenuBar()->Check(cmd::Disconnect, true);
        wxCommandEvent disconnect(wxEVT_MENU, cmd::Disconnect);
        disconnect.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(disconnect);
        Settle();
        ASSERT_FALSE(document->IsConnected());
        EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("could not be delivered"))) << m_messages.LastMessage();
    }

    // The user connects with the Disconnect tool.
    static void PressConnect(DravonDeviceDocument* document)
    {
        auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
        ASSERT_NE(main, nullptr);
        main->GetToolBar()->ToggleTool(cmd::DisconnectTool, false);
        wxCommandEvent connect(wxEVT_TOOL, cmd::DisconnectTool);
        connect.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(connect);
    }

    // The user connects with the Disconnect tool to a drive that answers; the
    // drive's log is cleared first. The new link reads what the drive holds,
    // and gives nothing back yet.
    void ConnectAndReadWhatTheDriveHolds(DravonDeviceDocument* document)
    {
        m_drive.ClearLog();
        m_messages.Clear();
        ASSERT_NO_FATAL_FAILURE(PressConnect(document));
        ASSERT_TRUE(DeliverUntil([&] { return document->IsConnected() && ReadTheRemoteWord(); }))
            << "the new link reads what the drive holds; " << m_messages.LastMessage() << "\n" << WireLog();
        Settle();
        EXPECT_TRUE(RemoteWords().empty()) << "nothing is given back before Exit";
    }

    // Device > Disconnect while the drive does not answer; the drive answers
    // again (restarted, when asked), and the user connects with the
    // Disconnect tool; the drive's log is cleared once the user disconnected.
    void DisconnectWhileSilentThenConnect(DravonDeviceDocument* document, bool driveRestarts)
    {
        ASSERT_NO_FATAL_FAILURE(DisconnectWhileSilent(document));
        if (driveRestarts)
            m_drive.PowerCycle();
        m_drive.SetFault({});
        ASSERT_NO_FATAL_FAILURE(ConnectAndReadWhatTheDriveHolds(document));
    }

    // Device > Disconnect while the drive is silent, the drive answers again
    // (restarted or not), the Disconnect tool connects and File > Exit follows
    // at once, before the new link's read of the control tables is handled.
    void ExitRightAfterTheConnect(DravonDeviceDocument* document, bool driveRestarts)
    {
        ASSERT_NO_FATAL_FAILURE(DisconnectWhileSilent(document));
        if (driveRestarts)
            m_drive.PowerCycle();
        m_drive.SetFault({});
        m_drive.ClearLog();
        ASSERT_NO_FATAL_FAILURE(PressConnect(document));
        ASSERT_NO_FATAL_FAILURE(Exit(document));
        EXPECT_TRUE(ReadTheRemoteWord()) << "the drive's control tables are read first\n" << WireLog();
    }

    // File > Exit, the question about changes answered Close.
    void Exit(DravonDeviceDocument* document)
    {
        auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
        ASSERT_NE(main, nullptr);
        m_messages.SetAnswer(wxID_CLOSE);
        wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
        exit.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(exit);
        Settle();
        ASSERT_TRUE(DeliverUntil([&] { return m_manager->GetDocumentsVector().empty(); })) << m_messages.LastMessage();
    }

    std::string WireLog() const
    {
        std::string text;
        for (const std::string& line : m_drive.DecodedLog())
            text += line + "\n";
        return text;
    }

    // The drive's command table took its restart command.
    bool RebootSeen() const
    {
        const std::vector<std::string> log = m_drive.DecodedLog();
        return std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("write table " + std::to_string(kCommandTable) + " ", 0) == 0;
        });
    }

    bool ReadTheRemoteWord() const
    {
        const std::vector<std::string> log = m_drive.DecodedLog();
        return std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("read table " + std::to_string(kRemoteTable) + " ", 0) == 0;
        });
    }
};

TEST_F(LostLinkControlTest, AnErrorResetAfterALostLinkThenExitLeavesTheDriveReleased)
{
    DravonDeviceDocument* document = OpenDriveRunningUnderControl(kComPort);
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();

    // The drive falls silent for the next request, then answers again, and
    // the thread makes the link anew by itself.
    m_drive.SetFault({fakedrive::Fault::NoReply});
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil([&] { return document->GetControl().IsLinkLost(); }));
    m_drive.SetFault({});
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil([&] { return document->IsConnected(); }));
    EXPECT_FALSE(document->IsControlStateKnown()) << "the windows cannot show what the drive holds";

    m_drive.ClearLog();
    m_messages.Clear();
    ASSERT_TRUE(document->AcknowledgeError(nullptr));
    ASSERT_TRUE(DeliverUntil([&] { return ErrorAcknowledged(); }));
    EXPECT_EQ(RemoteWords(), std::vector<std::string>{"stop"});

    Exit(document);
    EXPECT_EQ(RemoteWords(), (std::vector<std::string>{"stop", "release"}));
}

// While the link is lost, the state field says so instead of the drive's
// last state greyed, and so does the status line; once the drive answers
// again, both show it as before.
TEST_F(LostLinkControlTest, ALostLinkIsToldInTheStateFieldAndTheStatusLine)
{
    ASSERT_TRUE(StartDrive(kComPort));
    DravonDeviceDocument* document = OpenDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(main->GetStatusBar());
    ASSERT_NE(statusBar, nullptr);
    wxTextCtrl* state = statusBar->GetTextCtrl(field::DeviceState);
    ASSERT_NE(state, nullptr);
    const wxString shownWhileLinked = state->GetValue();
    ASSERT_FALSE(shownWhileLinked.empty());

    m_drive.SetFault({fakedrive::Fault::NoReply});
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil([&] { return document->GetControl().IsLinkLost(); }));
    Settle();
    EXPECT_EQ(state->GetValue(), wxT("Link to the drive lost"));
    EXPECT_EQ(statusBar->GetStatusText(0), wxT("Link to the drive lost"));
    lmtest::SaveScreenshot(main, wxT("lost_link_state_and_status_line"));

    m_drive.SetFault({});
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil([&] { return document->IsConnected() && state->GetValue() == shownWhileLinked; }))
        << state->GetValue();
    EXPECT_EQ(statusBar->GetStatusText(0), wxString());
}

// Device > Disconnect while the drive does not answer cannot deliver the stop
// and says so. The drive answers again, the user connects with the Disconnect
// tool: the program reads what the drive holds before anything else, and File
// > Exit gives back what the drive still holds of the program's (the stop
// the silent drive carried out leaves it the release), and sends nothing to
// one that restarted meanwhile and holds nothing.
TEST_F(LostLinkControlTest, AStopThatADisconnectCouldNotDeliverIsGivenAtExitAfterTheNextConnect)
{
    DravonDeviceDocument* document = OpenDriveUnderControlWithItsControlTables();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    ASSERT_NO_FATAL_FAILURE(DisconnectWhileSilentThenConnect(document, false));
    ASSERT_NO_FATAL_FAILURE(Exit(document));
    // The silent drive carried out the stop whose reply it lost: the next link
    // reads its run word stopped, and only the release is still owed.
    EXPECT_EQ(RemoteWords(), std::vector<std::string>{"release"});
    EXPECT_EQ(m_drive.Table(kRemoteTable), zsptest::LE32(0));
}

TEST_F(LostLinkControlTest, ADriveThatRestartedAfterAnUndeliveredStopGetsNothingAtExit)
{
    DravonDeviceDocument* document = OpenDriveUnderControlWithItsControlTables();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    ASSERT_NO_FATAL_FAILURE(DisconnectWhileSilentThenConnect(document, true));
    ASSERT_NO_FATAL_FAILURE(Exit(document));
    EXPECT_TRUE(RemoteWords().empty()) << WireLog();
}

// File > Exit right after the user connected to a drive that restarted
// while the stop of a Disconnect could not reach it: the new link's read of
// the drive's control tables may not have answered yet, and the stop of the
// program's run goes behind it, so the drive, which shows that it holds
// nothing, gets no word of control.
TEST_F(LostLinkControlTest, AnExitRightAfterTheConnectSendsNothingToADriveThatRestarted)
{
    DravonDeviceDocument* document = OpenDriveUnderControlWithItsControlTables();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    ASSERT_NO_FATAL_FAILURE(ExitRightAfterTheConnect(document, true));
    EXPECT_TRUE(RemoteWords().empty()) << WireLog();
}

// The same without a restart: the silent drive carried out the stop whose
// reply it lost, and the read shows its run word stopped, so only the
// release goes, whether Exit came before or after the read's answer.
TEST_F(LostLinkControlTest, AnExitRightAfterTheConnectSendsOnlyTheReleaseToADriveThatStopped)
{
    DravonDeviceDocument* document = OpenDriveUnderControlWithItsControlTables();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    ASSERT_NO_FATAL_FAILURE(ExitRightAfterTheConnect(document, false));
    EXPECT_EQ(RemoteWords(), std::vector<std::string>{"release"}) << WireLog();
    EXPECT_EQ(m_drive.Table(kRemoteTable), zsptest::LE32(0));
}

// The link is lost, and a transfer borrows the thread (as Write values does)
// and gives it back while the thread tries to make the link again: the port
// stands open, but the drive holds back its answer to the login. That is no
// link: the status line still says the link is lost, and Enable stays
// undetermined and greyed, so no click of the user's goes unanswered. Once
// the drive answers the login again, the link comes back as before.
TEST_F(LostLinkControlTest, AThreadGivenBackWhileItsConnectAwaitsTheLoginMakesNoLink)
{
    ASSERT_TRUE(StartDrive(kComPort));
    for (uint16_t table : {kRemoteTable, kSetpointTable, kStimulationFlagsTable})
        m_drive.SetTable(table, zsptest::LE32(0));
    DravonDeviceDocument* document = OpenDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    if (!document->ParameterExists(kRemoteOnOff))
        document->AddControlValue(0, kRemoteOnOff, lm::Variant(false));
    auto* item = explorer::ControlPageItemAs<ControlItemPCOnOff>(main, document, kRemoteOnOff);
    ASSERT_NE(item, nullptr);
    wxCheckBox* enable = item->GetOverrideBox()->GetInnerCheckBox();
    ASSERT_NE(enable, nullptr);
    const auto showsTheLinkLost = [&] {
        return main->GetStatusBar()->GetStatusText(0) == wxT("Link to the drive lost") &&
               enable->Get3StateValue() == wxCHK_UNDETERMINED && !enable->IsEnabled();
    };

    m_drive.SetFault({fakedrive::Fault::NoReply});
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil(showsTheLinkLost));

    // The drive answers again, but holds back its answer to the login (a
    // write of table 0). The borrowed thread's read makes the link again
    // and waits in the login when it is given back.
    m_drive.SetFault({});
    fakedrive::FaultRule heldLogin;
    heldLogin.match.operation = fakedrive::FaultMatch::Operation::Write;
    heldLogin.match.table = 0;
    heldLogin.fault = {fakedrive::Fault::Held};
    m_drive.AddFault(heldLogin);
    {
        ConnectionSuspender transfer(nullptr);
        transfer.TakeComThread(document);
        auto* thread = dynamic_cast<DravonComThread*>(transfer.GetComThread());
        ASSERT_NE(thread, nullptr);
        ASSERT_TRUE(DravonReadHeldControl(thread, nullptr));
        ASSERT_TRUE(DeliverUntil([&] { return m_drive.HeldReplies() > 0; })) << WireLog();
    }
    Settle();
    EXPECT_TRUE(showsTheLinkLost()) << main->GetStatusBar()->GetStatusText(0) << ", " << enable->Get3StateValue()
                                    << ", enabled " << enable->IsEnabled();
    lmtest::SaveScreenshot(main, wxT("control_page_link_given_back_during_login"));

    // The login gets no answer: the link stays lost.
    lmtest::YieldUntil([] { return false; }, 4000);
    EXPECT_TRUE(showsTheLinkLost()) << main->GetStatusBar()->GetStatusText(0) << ", " << enable->Get3StateValue()
                                    << ", enabled " << enable->IsEnabled();

    // The drive answers the login again: the link comes back, and the page
    // shows what the drive holds.
    m_drive.ClearFaults();
    m_drive.ReleaseHeldReplies();
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil([&] { return enable->Get3StateValue() == wxCHK_UNCHECKED && enable->IsEnabled(); }))
        << main->GetStatusBar()->GetStatusText(0) << "\n" << WireLog();
    EXPECT_EQ(main->GetStatusBar()->GetStatusText(0), wxString());
}

// The link comes back by itself after the drive restarted: the Control page
// reads what the drive holds and shows it released, and a click on Enable
// takes control again, after the warning. Declining the warning sends nothing.
TEST_F(LostLinkControlTest, AfterTheLinkCameBackTheUserTakesControlAgainWithTheWarning)
{
    DravonDeviceDocument* document = OpenDriveUnderControlWithItsControlTables();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(LoseTheLinkAndGetItBack(document, true));

    auto* item = explorer::ControlPageItemAs<ControlItemPCOnOff>(main, document, kRemoteOnOff);
    ASSERT_NE(item, nullptr);
    wxCheckBox* box = item->GetOverrideBox()->GetInnerCheckBox();
    ASSERT_TRUE(DeliverUntil([&] { return box->Get3StateValue() == wxCHK_UNCHECKED; }))
        << "the page shows what the drive holds: " << box->Get3StateValue() << "\n" << WireLog();
    EXPECT_TRUE(box->IsEnabled());
    lmtest::SaveScreenshot(main, wxT("control_page_link_came_back"));

    const int warningsBefore = m_warning.Count();
    m_drive.ClearLog();
    m_messages.Clear();
    m_messages.SetAnswer(wxID_CANCEL);
    ClickOn(box);
    EXPECT_EQ(m_warning.Count(), warningsBefore + 1) << "taking control again asks first";
    EXPECT_TRUE(RemoteWords().empty());
    EXPECT_EQ(box->Get3StateValue(), wxCHK_UNCHECKED);

    m_messages.SetAnswer(wxID_FORWARD);
    ClickOn(box);
    EXPECT_EQ(m_warning.Count(), warningsBefore + 2);
    ASSERT_TRUE(DeliverUntil([&] { return document->HasConfirmedControl(); })) << m_messages.LastMessage();
    EXPECT_EQ(RemoteWords(), std::vector<std::string>{"stop"}) << "control taken with the run off";
    EXPECT_EQ(box->Get3StateValue(), wxCHK_CHECKED);
    lmtest::SaveScreenshot(main, wxT("control_page_control_taken_again"));
}

// The link comes back by itself to a drive that still runs under the
// program's PC control: the Control page reads what the drive holds and shows
// Enable ticked and Start pressed, so the user can give control back: a click
// on Enable stops and releases the drive.
TEST_F(LostLinkControlTest, AfterTheLinkCameBackTheControlPageShowsControlTheDriveStillHolds)
{
    DravonDeviceDocument* document = OpenDriveUnderControlWithItsControlTables();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(LoseTheLinkAndGetItBack(document, false));

    auto* item = explorer::ControlPageItemAs<ControlItemPCOnOff>(main, document, kRemoteOnOff);
    ASSERT_NE(item, nullptr);
    wxCheckBox* box = item->GetOverrideBox()->GetInnerCheckBox();
    ASSERT_TRUE(DeliverUntil([&] { return box->Get3StateValue() == wxCHK_CHECKED; }))
        << "the page shows what the drive holds: " << box->Get3StateValue() << "\n" << WireLog();
    EXPECT_TRUE(item->GetStartButton()->GetValue()) << "the drive runs on the remote word";
    EXPECT_TRUE(box->IsEnabled());
    lmtest::SaveScreenshot(main, wxT("control_page_link_came_back_held"));

    m_drive.ClearLog();
    ClickOn(box);
    ASSERT_TRUE(DeliverUntil([&] { return m_drive.Table(kRemoteTable) == zsptest::LE32(0); })) << WireLog();
    EXPECT_EQ(RemoteWords(), (std::vector<std::string>{"stop", "release"}));
    EXPECT_TRUE(DeliverUntil([&] { return box->Get3StateValue() == wxCHK_UNCHECKED; })) << box->Get3StateValue();
}

// The drive refused the release of Enable, so the program still holds its
// control; the write that takes the set point's control gets no answer, and
// the thread makes the link again by itself. Device > Disconnect comes at
// once, while the thread's report that the link is back still waits to be
// handled: the disconnect reads what the drive holds, stops and releases it.
// The report handled after it has no thread to ask the drive again, and the
// earlier read's answer, given before the release, no longer shows Enable
// ticked: the drive holds nothing.
TEST_F(LostLinkControlTest, ADisconnectBeforeTheLinksReturnIsHandledShowsTheReleasedDrive)
{
    DravonDeviceDocument* document = OpenDriveUnderControlWithItsControlTables();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    explorer::PressStartOrStop(main, document, false);
    ASSERT_TRUE(DeliverUntil([&] { return !document->GetControl().IsRunCommandSent(); })) << WireLog();
    Settle();
    const auto nextWrites = [](fakedrive::Fault kind, int value, int count) {
        fakedrive::FaultRule rule;
        rule.match.operation = fakedrive::FaultMatch::Operation::Write;
        rule.fault = {kind, value, count};
        return rule;
    };
    auto* enable = explorer::ControlPageItemAs<ControlItemPCOnOff>(main, document, kRemoteOnOff);
    ASSERT_NE(enable, nullptr);
    // Its stop, asked again, and its release refused as busy.
    m_drive.AddFault(nextWrites(fakedrive::Fault::DeviceError, 0x86, 3));
    ClickOn(enable->GetOverrideBox()->GetInnerCheckBox());
    lmtest::YieldUntil([] { return false; }, 500);
    ASSERT_NE(m_drive.Table(kRemoteTable), zsptest::LE32(0)) << "the drive still holds control\n" << WireLog();

    auto* setpoint = explorer::ControlPageItemAs<ControlItemSetpointController>(main, document, kSetpointController);
    ASSERT_NE(setpoint, nullptr);
    m_drive.ClearLog();
    m_drive.AddFault(nextWrites(fakedrive::Fault::NoReply, 0, 1));
    ClickOn(setpoint->GetOverrideBox()->GetInnerCheckBox());
    // The drive's log shows a line that begins with the text; the program
    // handles nothing meanwhile.
    const auto awaitLogged = [&](const char* text) {
        const auto logged = [&] {
            const std::vector<std::string> log = m_drive.DecodedLog();
            return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
                return line.find(text) != std::string::npos;
            });
        };
        for (int waited = 0; waited < 30000 && !(logged() && m_drive.Idle()); waited += 10)
            wxMilliSleep(10);
        wxMilliSleep(200);
        return logged();
    };
    ASSERT_TRUE(awaitLogged("-> lost")) << WireLog();
    // The program's next request makes the link again.
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(awaitLogged("login")) << WireLog();

    m_drive.ClearLog();
    main->GetMenuBar()->Check(cmd::Disconnect, true);
    wxCommandEvent disconnect(wxEVT_MENU, cmd::Disconnect);
    disconnect.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(disconnect);
    Settle();
    lmtest::YieldUntil([] { return false; }, 300);
    ASSERT_FALSE(document->IsConnected());
    EXPECT_EQ(m_drive.Table(kRemoteTable), zsptest::LE32(0)) << WireLog();
    enable = explorer::ControlPageItemAs<ControlItemPCOnOff>(main, document, kRemoteOnOff);
    ASSERT_NE(enable, nullptr);
    EXPECT_NE(enable->GetOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_CHECKED)
        << "Enable shows control the released drive does not hold\n"
        << WireLog();
    lmtest::SaveScreenshot(main, wxT("control_page_disconnect_before_link_return_handled"));
}

// Device > Reset while the drive does not answer: the stop and the release it
// sends first are not delivered, so the drive is not restarted and the user
// is told. What the program owes stays owed, the Control page shows the run
// state unknown, and File > Exit, once the drive answers again, gives back
// what it still holds.
TEST_F(LostLinkControlTest, AStopThatAResetCouldNotDeliverIsGivenAtExitOnceTheDriveAnswers)
{
    DravonDeviceDocument* document = OpenDriveUnderControlWithItsControlTables();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    auto* item = explorer::ControlPageItemAs<ControlItemPCOnOff>(main, document, kRemoteOnOff);
    ASSERT_NE(item, nullptr);
    m_drive.SetFault({fakedrive::Fault::NoReply});
    m_messages.Clear();
    wxCommandEvent reset(wxEVT_MENU, cmd::Reset);
    reset.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(reset);
    Settle();
    ASSERT_FALSE(m_messages.Messages().empty());
    EXPECT_TRUE(m_messages.Messages().front().message.Contains(wxT("could not be delivered")))
        << m_messages.Messages().front().message;
    EXPECT_FALSE(RebootSeen()) << WireLog();
    EXPECT_TRUE(document->GetControl().OwesRelease());
    EXPECT_EQ(item->GetOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNDETERMINED);
    lmtest::SaveScreenshot(main, wxT("control_page_reset_stop_not_delivered"));

    m_drive.SetFault({});
    m_drive.ClearLog();
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil([&] { return document->IsConnected(); }));
    ASSERT_NO_FATAL_FAILURE(Exit(document));
    // The silent drive carried out the stop whose reply it lost: the next link
    // reads its run word stopped, and only the release is still owed.
    EXPECT_EQ(RemoteWords(), std::vector<std::string>{"release"}) << WireLog();
    EXPECT_EQ(m_drive.Table(kRemoteTable), zsptest::LE32(0));
}

// A Disconnect with no running communication thread to carry the stop (the
// thread ended, as after a connect that failed) has delivered nothing: it
// says so, what the program owes stays owed, and Exit after the next connect
// stops and releases the drive. No user step ends the thread of a ready
// document without giving it back (a failed connect ends it only before the
// document is ready, when no control can be held), so the thread is stopped
// here as a failed connect stops it; the rest goes through the main frame.
TEST_F(LostLinkControlTest, ADisconnectWithoutARunningThreadKeepsTheDebtForExit)
{
    DravonDeviceDocument* document = OpenDriveUnderControlWithItsControlTables();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    // The run word is stopped: the drive holds only the program's control.
    explorer::PressStartOrStop(main, document, false);
    ASSERT_TRUE(DeliverUntil([&] {
        return !document->GetControl().IsRunCommandSent() &&
               m_drive.Table(kRemoteTable) == zsptest::LE32(ZSP::kRemoteControlCode);
    })) << WireLog();
    Settle();
    ASSERT_TRUE(document->StopComThread(100, 50));
    m_messages.Clear();
    main->GetMenuBar()->Check(cmd::Disconnect, true);
    wxCommandEvent disconnect(wxEVT_MENU, cmd::Disconnect);
    disconnect.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(disconnect);
    Settle();
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("could not be delivered"))) << m_messages.LastMessage();
    EXPECT_TRUE(document->GetControl().OwesRelease());

    ASSERT_NO_FATAL_FAILURE(ConnectAndReadWhatTheDriveHolds(document));
    ASSERT_NO_FATAL_FAILURE(Exit(document));
    // Its run word was stopped already: the release ends the control it holds.
    EXPECT_EQ(RemoteWords(), std::vector<std::string>{"release"}) << WireLog();
    EXPECT_EQ(m_drive.Table(kRemoteTable), zsptest::LE32(0));
}

// Device > Firmware Update after a Disconnect that could not deliver its
// stop: the drive may still run on the program's run command, and the
// program has no link to stop it first. The update sends nothing and says
// why; the debt stays, and File > Exit after the next connect gives back
// what the drive still holds.
TEST_F(LostLinkControlTest, AFirmwareUpdateWhileAStopIsOwedWithoutALinkSendsNothing)
{
    DravonDeviceDocument* document = OpenDriveUnderControlWithItsControlTables();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    m_drive.SetBootLoader(true);
    ASSERT_NO_FATAL_FAILURE(DisconnectWhileSilent(document));
    m_drive.SetFault({});
    m_drive.ClearLog();
    m_messages.Clear();

    lmtest::TempDir files;
    const std::string path = files.File("fw.rec");
    ASSERT_TRUE(lmtest::WriteFileBytes(path, srectest::Image(0x30000, 32, 16)));
    {
        const lmtest::QuickFirmwareUpdates quick;
        main->UpdateFirmware(wxString::FromUTF8(path));
    }
    Settle();
    ASSERT_FALSE(m_messages.Messages().empty());
    EXPECT_TRUE(m_messages.Messages().front().message.Contains(wxT("not connected")))
        << m_messages.Messages().front().message;
    EXPECT_TRUE(m_drive.DecodedLog().empty()) << WireLog();
    EXPECT_EQ(m_drive.Restarts(), 0);
    EXPECT_TRUE(document->GetControl().OwesRelease());

    ASSERT_NO_FATAL_FAILURE(ConnectAndReadWhatTheDriveHolds(document));
    ASSERT_NO_FATAL_FAILURE(Exit(document));
    // The silent drive carried out the stop whose reply it lost: the next link
    // reads its run word stopped, and only the release is still owed.
    EXPECT_EQ(RemoteWords(), std::vector<std::string>{"release"}) << WireLog();
    EXPECT_EQ(m_drive.Table(kRemoteTable), zsptest::LE32(0));
}

} // namespace
