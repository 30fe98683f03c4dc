// Device > Reset of a first-family drive on the fake drive the program opened:
// a drive the user runs by hand is stopped while the program still controls
// it, then released, and only after the drive took both does the reboot go;
// a drive the program is not connected to is not reset, and the user is told.
#include "src/base/appservices.h"
#include "src/comm/dravonreplyevents.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/controlwarninganswer.h"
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

class ResetDriveTest : public lmtest::DriveSessionTest {
protected:
    ~ResetDriveTest() override { CloseSession(); }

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

    bool RebootSeen() const
    {
        const std::vector<std::string> seen = StopsAndReboots();
        return std::find(seen.begin(), seen.end(), "reboot") != seen.end();
    }

    lmtest::ControlWarningAnswer m_warning{wxID_FORWARD};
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
    ASSERT_TRUE(StartDrive(kComPort));
    DravonDeviceDocument* document = OpenDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    m_drive.ClearLog();

    Command(*main, cmd::Reset);
    ASSERT_TRUE(DeliverUntil([&] { return RebootSeen(); })) << m_messages.LastMessage();
    EXPECT_EQ(StopsAndReboots(), (std::vector<std::string>{"reboot"}));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(ResetDriveTest, ResetWhileDisconnectedSaysTheDriveCannotBeReached)
{
    ASSERT_TRUE(StartDrive(kComPort));
    DravonDeviceDocument* document = OpenDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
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

} // namespace
