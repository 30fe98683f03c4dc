// Device > Reset of a first-family drive on the fake drive the program opened:
// a drive the user runs by hand is stopped while the program still controls
// it, then released, and only after the drive took both does the reboot go; a
// stop the drive did not take keeps the reboot back. Control the user gave
// back already is not released again: the reboot goes alone. A drive the
// program is not connected to, or whose link is lost, is not reset, and the
// user is told at once.
#include "src/base/appservices.h"
#include "src/comm/dravonreplyevents.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/controlleddrivesession_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr int kComPort = 13;
// The drive's command table, whose command 0x80 restarts it.
constexpr uint16_t kCommandTable = 3;

class ResetDriveTest : public lmtest::ControlledDriveSessionTest {
protected:
    static void Command(MainFrame& frame, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(&frame);
        frame.GetEventHandler()->ProcessEvent(command);
    }

    // The drive's log in order: its remote words by name and "reboot".
    std::vector<std::string> StopsAndReboots() const
    {
        std::vector<std::string> seen;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive)) {
            if (exchange.op == 'w' && exchange.where == kCommandTable && !exchange.payload.empty() &&
                exchange.payload[0] == DravonCommandReplyWxEvent::kRebootCommandByte) {
                seen.push_back("reboot");
            } else if (exchange.op == 'w' && exchange.where == kRemoteTable && exchange.payload.size() >= 4) {
                const uint32_t word = ZSP::GetLE32(exchange.payload.data());
                seen.push_back(word == ZSP::kRemoteControlCode + 1 ? "run"
                               : word == ZSP::kRemoteControlCode   ? "stop"
                               : word == 0                         ? "release"
                                                                   : std::to_string(word));
            }
        }
        return seen;
    }

    // Every write the drive received, the reboot by name, others as "w<table>".
    std::vector<std::string> Writes() const
    {
        std::vector<std::string> writes;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive)) {
            if (exchange.op != 'w' && exchange.op != 'W')
                continue;
            const bool reboot = exchange.op == 'w' && exchange.where == kCommandTable && !exchange.payload.empty() &&
                                exchange.payload[0] == DravonCommandReplyWxEvent::kRebootCommandByte;
            writes.push_back(reboot ? "reboot" : exchange.Name());
        }
        return writes;
    }

    // The user ticks or unticks the run command's box, and the drive answers.
    void SetRunOverride(DravonDeviceDocument& document, bool manual)
    {
        if (!document.ParameterExists(kRemoteOnOff))
            document.AddControlValue(0, kRemoteOnOff, lm::Variant(false));
        const size_t before = RemoteWords().size();
        m_messages.SetAnswer(wxID_FORWARD);
        ASSERT_EQ(document.SetParameterProperty(kRemoteOnOff, wxT("manual override"), lm::Variant(manual), true,
                                                nullptr, -1),
                  0);
        ASSERT_TRUE(DeliverUntil([&] { return RemoteWords().size() > before; }));
    }

    MainFrame* FrameOf(DravonDeviceDocument& document)
    {
        return dynamic_cast<MainFrame*>(document.GetDocumentWindow());
    }

    // The fake drive started and a document opened on it in its main frame.
    void OpenTheDrive(DravonDeviceDocument*& document, MainFrame*& main)
    {
        ASSERT_TRUE(StartDrive(kComPort));
        document = OpenDrive();
        ASSERT_NE(document, nullptr) << m_messages.LastMessage();
        main = FrameOf(*document);
        ASSERT_NE(main, nullptr);
    }

    bool RebootSeen() const
    {
        const std::vector<std::string> seen = StopsAndReboots();
        return std::find(seen.begin(), seen.end(), "reboot") != seen.end();
    }
};

TEST_F(ResetDriveTest, ResetWhileTheDriveRunsByHandStopsAndReleasesItBeforeTheReboot)
{
    DravonDeviceDocument* document = OpenDriveRunningUnderControl(kComPort);
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    m_messages.Clear();

    Command(*main, cmd::Reset);
    ASSERT_TRUE(DeliverUntil([&] { return RebootSeen(); })) << m_messages.LastMessage();
    EXPECT_EQ(StopsAndReboots(), (std::vector<std::string>{"stop", "release", "reboot"}));
    // The windows show the released drive.
    EXPECT_FALSE(document->GetPropertyBool(kRemoteOnOff, wxT("manual override"), true));
    EXPECT_FALSE(document->GetPropertyBool(kRemoteOnOff, wxT("value"), true));
    lmtest::SaveScreenshot(main, wxT("reset_drive_released_then_rebooted"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(ResetDriveTest, ResetOfADriveNotUnderControlRebootsIt)
{
    DravonDeviceDocument* document = nullptr;
    MainFrame* main = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTheDrive(document, main));
    m_drive.ClearLog();

    Command(*main, cmd::Reset);
    ASSERT_TRUE(DeliverUntil([&] { return RebootSeen(); })) << m_messages.LastMessage();
    EXPECT_EQ(StopsAndReboots(), (std::vector<std::string>{"reboot"}));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(ResetDriveTest, ResetWhileDisconnectedSaysTheDriveCannotBeReached)
{
    DravonDeviceDocument* document = nullptr;
    MainFrame* main = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTheDrive(document, main));
    // The user disconnects with the tool; the frame keeps the drive's port.
    wxToolBar* toolBar = main->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    toolBar->ToggleTool(cmd::DisconnectTool, true);
    Command(*main, cmd::DisconnectTool);
    ASSERT_TRUE(DeliverUntil([&] { return !document->IsConnected(); }));
    Settle();
    m_drive.ClearLog();
    m_messages.Clear();

    Command(*main, cmd::Reset);
    Settle();
    ASSERT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
    EXPECT_NE(m_messages.LastMessage().Find(wxT("cannot reach the drive")), wxNOT_FOUND) << m_messages.LastMessage();
    EXPECT_NE(m_messages.LastMessage().Find(document->GetUserReadableName()), wxNOT_FOUND)
        << m_messages.LastMessage();
    EXPECT_TRUE(zsptest::ExchangesOf(m_drive).empty());
    lmtest::SaveScreenshot(main, wxT("reset_drive_disconnected"));
}

// The user took control and gave it back: the program holds nothing, and the
// reset sends the reboot alone.
TEST_F(ResetDriveTest, ResetAfterControlWasTakenAndGivenBackSendsOnlyTheReboot)
{
    DravonDeviceDocument* document = nullptr;
    MainFrame* main = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTheDrive(document, main));
    ASSERT_NO_FATAL_FAILURE(SetRunOverride(*document, true));
    ASSERT_NO_FATAL_FAILURE(SetRunOverride(*document, false));
    ASSERT_EQ(RemoteWords(), (std::vector<std::string>{"stop", "release"}));
    Settle();
    m_drive.ClearLog();
    m_messages.Clear();

    Command(*main, cmd::Reset);
    ASSERT_TRUE(DeliverUntil([&] { return RebootSeen(); })) << m_messages.LastMessage();
    EXPECT_EQ(Writes(), std::vector<std::string>{"reboot"});
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The drive stops answering and the program has found the link lost: Reset
// says at once that the drive cannot be reached, and nothing goes to it.
TEST_F(ResetDriveTest, ResetWhileTheLinkIsLostSaysAtOnceTheDriveCannotBeReached)
{
    DravonDeviceDocument* document = OpenDriveRunningUnderControl(kComPort);
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    MainFrame* main = FrameOf(*document);
    ASSERT_NE(main, nullptr);
    m_drive.SetFault({fakedrive::Fault::NoReply});
    // The user's next set-point finds no answer.
    document->SetParameterProperty(kRemoteOnOff, wxT("value"), lm::Variant(false), true, nullptr, -1);
    ASSERT_TRUE(DeliverUntil([&] { return document->GetControl().IsLinkLost(); }));
    // The thread tries to make the link again for the next request: its port
    // stands open while the drive's answer to the login is awaited.
    m_drive.ClearLog();
    m_messages.Clear();
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(m_drive.WaitForRequests(1, 10000));

    Command(*main, cmd::Reset);
    ASSERT_EQ(m_messages.Count(), 1u) << "told before anything else happens";
    EXPECT_NE(m_messages.LastMessage().Find(wxT("cannot reach the drive")), wxNOT_FOUND) << m_messages.LastMessage();
    Settle();
    lmtest::SaveScreenshot(main, wxT("reset_drive_link_lost"));
    EXPECT_TRUE(StopsAndReboots().empty());
    m_drive.SetFault({});
}

// The drive refuses the stop: it may still run, so it is not restarted, and the user is told.
TEST_F(ResetDriveTest, AStopTheDriveDidNotTakeKeepsTheRebootBack)
{
    DravonDeviceDocument* document = OpenDriveRunningUnderControl(kComPort);
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    MainFrame* main = FrameOf(*document);
    ASSERT_NE(main, nullptr);
    m_drive.SetTableWriteError(kRemoteTable, 0x86);
    m_messages.Clear();

    Command(*main, cmd::Reset);
    Settle();
    EXPECT_FALSE(RebootSeen());
    EXPECT_EQ(StopsAndReboots(), (std::vector<std::string>{"stop", "release"}));
    ASSERT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("could not be delivered"))) << m_messages.LastMessage();
    m_drive.SetTableWriteError(kRemoteTable, 0);
}

// The drive refused, as busy, the release when the user gave control back.
// Reset answers only for the stop and release it sends itself: it gives back
// what the drive still holds and then restarts it, with no word of a stop
// not delivered, whether the user took control and gave it back once more
// since (true) or not.
class ResetAfterARefusedRelease : public ResetDriveTest, public testing::WithParamInterface<bool> {};

TEST_P(ResetAfterARefusedRelease, GivesBackWhatTheDriveHoldsAndRestartsIt)
{
    const bool takenAndGivenBackSince = GetParam();
    DravonDeviceDocument* document = nullptr;
    MainFrame* main = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTheDrive(document, main));
    ASSERT_NO_FATAL_FAILURE(SetRunOverride(*document, true));
    m_drive.SetTableWriteError(kRemoteTable, 0x86);
    ASSERT_NO_FATAL_FAILURE(SetRunOverride(*document, false));
    Settle();
    m_drive.SetTableWriteError(kRemoteTable, 0);
    if (takenAndGivenBackSince) {
        ASSERT_NO_FATAL_FAILURE(SetRunOverride(*document, true));
        ASSERT_NO_FATAL_FAILURE(SetRunOverride(*document, false));
        Settle();
    }
    m_drive.ClearLog();
    m_messages.Clear();

    Command(*main, cmd::Reset);
    ASSERT_TRUE(DeliverUntil([&] { return RebootSeen(); })) << m_messages.LastMessage();
    Settle();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    // The drive restarts last, released: the one that still held control
    // is given it back first.
    const std::vector<std::string> seen = StopsAndReboots();
    ASSERT_GE(seen.size(), 1u);
    EXPECT_EQ(seen.back(), "reboot");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "reboot"), 1);
    if (!takenAndGivenBackSince) {
        EXPECT_EQ(seen, (std::vector<std::string>{"release", "reboot"}));
    }
    lmtest::SaveScreenshot(main, takenAndGivenBackSince ? wxT("reset_after_refused_release_given_back")
                                                        : wxT("reset_after_refused_release_held"));
}

INSTANTIATE_TEST_SUITE_P(GivenBackSinceOrNot, ResetAfterARefusedRelease, testing::Bool());

} // namespace
