// A firmware update started from the frame of a drive the user runs by hand,
// in the window and unattended: the update restarts the drive only after it
// took the stop; one whose stop did not reach the drive ends before the
// restart and says the drive may still be running, and so does one from the
// frame of a document whose disconnect could not deliver the stop; while the
// document's link is lost the update says at once that the drive cannot be
// reached and sends nothing, unless an earlier update left the drive waiting
// in its boot loader with nothing owed: the update run again reaches it there.
#include "common.wx/lmxconsole.h"
#include "src/base/appservices.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/dravondevicedocument.h"
#include "src/service/firmwaresteps.h"
#include "src/service/firmwareupdatedialog.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/service/quickfirmwareupdates.h"
#include "tests/src/service/srecord_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/src/shell/filedialogentry_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <wx/menu.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using DriveFirmware = fakedrive::FakeDrive::FirmwareState;

constexpr int kComPort = 15;
constexpr uint16_t kCommandTable = 3;
constexpr uint8_t kFlashKind = 0x80;
constexpr uint8_t kStartUpdateCommand = 4;
constexpr uint32_t kImageAddress = 0x30000;
constexpr uint8_t kRefusedCode = 0x86;
// Read by the document from the drive: a request that meets a silent drive.
constexpr uint32_t kDeviceStateWord = 0x70058;

enum class RunKind { Window, Batch };

class FirmwareUpdateUnderControl : public lmtest::DriveSessionTest, public testing::WithParamInterface<RunKind> {
protected:
    void SetUp() override
    {
        m_path = m_dir.File("fw.rec");
        ASSERT_TRUE(lmtest::WriteFileBytes(m_path, srectest::Image(kImageAddress, 32, 16)));
        m_drive.SetBootLoader(true);
        m_document = OpenDriveRunningUnderControl(kComPort);
        ASSERT_NE(m_document, nullptr) << m_messages.LastMessage();
        m_main = dynamic_cast<MainFrame*>(m_document->GetDocumentWindow());
        ASSERT_NE(m_main, nullptr);
        m_messages.Clear();
    }

    void TearDown() override
    {
        SetBatchMode(false);
        SetBatchFailed(false);
    }

    // The update on the document's own port, as the Device menu runs it or unattended.
    int RunUpdate()
    {
        m_consoleBefore = lmx::GetConsoleLines().size();
        SetBatchMode(GetParam() == RunKind::Batch);
        const int result = m_main->UpdateFirmware(wxString(m_path));
        SetBatchMode(false);
        return result;
    }

    // The boxes in the window; unattended, the console lines that hold the
    // text (a box is never shown there).
    std::vector<wxString> MessagesWith(const wxString& text) const
    {
        std::vector<wxString> found;
        if (GetParam() == RunKind::Window) {
            for (const lmx::MessageBoxRequest& box : m_messages.Messages())
                found.push_back(box.message);
            return found;
        }
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        const wxArrayString& lines = lmx::GetConsoleLines();
        for (size_t i = m_consoleBefore; i < lines.size(); ++i) {
            if (lines[i].Contains(text))
                found.push_back(lines[i]);
        }
        return found;
    }

    // Commands and flash pages: what only the update sends.
    std::vector<std::string> UpdateExchanges() const
    {
        std::vector<std::string> names;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive)) {
            if (exchange.op == 'w' && exchange.where == kCommandTable)
                names.push_back("w3:" + srectest::Hex(exchange.payload));
            else if ((exchange.op == 'W' || exchange.op == 'R') && exchange.kind == kFlashKind)
                names.push_back(exchange.Name());
        }
        return names;
    }

    void ExpectDriveUntouched() const
    {
        EXPECT_TRUE(UpdateExchanges().empty());
        EXPECT_EQ(m_drive.Restarts(), 0);
        EXPECT_EQ(m_drive.GetFirmwareState(), DriveFirmware::Running);
        EXPECT_TRUE(m_drive.WrittenMemory(kFlashKind).empty());
    }

    // The user confirms the warning before taking manual control.
    lmtest::ControlWarningAnswer m_warning{wxID_FORWARD};
    lmtest::TempDir m_dir;
    std::string m_path;
    DravonDeviceDocument* m_document = nullptr;
    MainFrame* m_main = nullptr;
    size_t m_consoleBefore = 0;
    lmtest::QuickFirmwareUpdates m_quickUpdates;
};

TEST_P(FirmwareUpdateUnderControl, WhileTheLinkIsLostSaysAtOnceTheDriveCannotBeReachedAndSendsNothing)
{
    m_drive.SetFault({fakedrive::Fault::Silence, 600000, 1});
    m_document->RequestValue(kDeviceStateWord);
    ASSERT_TRUE(lmtest::YieldUntil([&] { return !m_document->IsConnected(); }));
    // The document keeps its thread: the automatic reconnect is pending.
    ASSERT_TRUE(m_document->IsOnline());
    lmtest::Settle();
    m_drive.ClearLog();
    m_messages.Clear();

    EXPECT_EQ(RunUpdate(), wxID_CANCEL);
    const std::vector<wxString> messages = MessagesWith(wxT("cannot reach the drive"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Contains(wxT("is lost"))) << messages[0];
    EXPECT_TRUE(messages[0].Contains(m_document->GetUserReadableName())) << messages[0];
    EXPECT_TRUE(messages[0].EndsWith(wxT("\nThe drive is unchanged."))) << messages[0];
    // Not even the stop: it would only have waited for the link's time-out.
    EXPECT_TRUE(RemoteWords().empty());
    ExpectDriveUntouched();
    EXPECT_TRUE(m_document->IsOnline());
    if (GetParam() == RunKind::Window)
        lmtest::SaveScreenshot(m_main, wxT("firmwareupdate_link_lost"));
    // The drive answers again, so closing the session does not wait out a silent link.
    m_drive.SetFault({});
}

// The same lost link after an earlier update left the drive waiting in its
// boot loader, with the stop of the program's control still owed: the boot
// loader answers only the update's own link, so the update goes to look for it
// there, sending no stop over the lost link and no restart; found nowhere, the
// drive may still wait there, never "unchanged".
TEST_P(FirmwareUpdateUnderControl, WhileTheLinkIsLostAfterAnUpdateLeftTheBootLoaderLooksForItWithoutStopOrRestart)
{
    m_drive.SetFault({fakedrive::Fault::Silence, 600000, 1});
    m_document->RequestValue(kDeviceStateWord);
    ASSERT_TRUE(lmtest::YieldUntil([&] { return !m_document->IsConnected(); }));
    ASSERT_TRUE(m_document->IsOnline());
    lmtest::Settle();
    m_document->SetDriveLeftInBootLoader(true);
    m_drive.ClearLog();
    m_messages.Clear();

    EXPECT_EQ(RunUpdate(), wxID_CANCEL);
    const std::vector<wxString> messages = MessagesWith(wxT("boot loader"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].EndsWith(wxT("\n") + g_textFirmwareMayBeInBootLoader.GetText())) << messages[0];
    EXPECT_FALSE(messages[0].Contains(wxT("unchanged"))) << messages[0];
    EXPECT_TRUE(RemoteWords().empty());
    ExpectDriveUntouched();
    EXPECT_TRUE(m_document->IsDriveLeftInBootLoader());
    m_drive.SetFault({});
}

// The drive does wait in its boot loader, where an earlier update left it,
// and the stop of the program's control is owed, which the boot loader cannot
// hear: the update run again reaches the boot loader on its own link, as the
// earlier update's message said, and programs the drive there without a
// restart.
TEST_P(FirmwareUpdateUnderControl, RunAgainWhileAStopIsOwedReachesTheDriveWaitingInItsBootLoader)
{
    m_drive.SetBootMode(true);
    m_document->SetDriveLeftInBootLoader(true);
    m_document->RequestValue(kDeviceStateWord);
    ASSERT_TRUE(lmtest::YieldUntil([&] { return !m_document->IsConnected(); }));
    lmtest::Settle();
    m_drive.ClearLog();
    m_messages.Clear();

    EXPECT_EQ(RunUpdate(), wxID_OK);
    const std::vector<std::string> sent = UpdateExchanges();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "w3:04");
    EXPECT_EQ(sent.back(), "w3:00");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "w3:80"), 0);
    EXPECT_EQ(m_drive.Restarts(), 0);
    EXPECT_EQ(m_drive.GetFirmwareState(), DriveFirmware::Running);
    EXPECT_FALSE(m_drive.WrittenMemory(kFlashKind).empty());
    for (const wxString& message : MessagesWith(wxT("firmware update")))
        EXPECT_FALSE(message.Contains(wxT("did not start"))) << message;
}

TEST_P(FirmwareUpdateUnderControl, WhoseStopWasNotDeliveredEndsBeforeTheRestart)
{
    m_drive.SetTableWriteError(kRemoteTable, kRefusedCode);

    EXPECT_EQ(RunUpdate(), wxID_CANCEL);
    const std::vector<wxString> messages = MessagesWith(wxT("may still be running"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Contains(wxT("may still be running"))) << messages[0];
    const std::vector<std::string> words = RemoteWords();
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), "stop");
    ExpectDriveUntouched();
    if (GetParam() == RunKind::Batch) {
        EXPECT_TRUE(HasBatchFailed());
    }
}

// An earlier update left the drive in its boot loader, as far as the document
// knows; the stop of the program's control, owed since, is not delivered. The
// update run again from the menu still looks for the boot loader, but the
// drive answers in its firmware, which may still run on the program's run
// command: the update ends before the restart, says the drive did not take the
// stop and, as its firmware answered, that it is unchanged.
TEST_P(FirmwareUpdateUnderControl, WhoseStopWasNotDeliveredAfterAnUpdateLeftTheBootLoaderEndsBeforeTheRestart)
{
    m_drive.SetTableWriteError(kRemoteTable, kRefusedCode);
    m_document->SetDriveLeftInBootLoader(true);

    if (GetParam() == RunKind::Window) {
        m_consoleBefore = lmx::GetConsoleLines().size();
        const lmtest::ChosenFiles chosen({wxString(m_path)});
        wxCommandEvent command(wxEVT_MENU, cmd::FirmwareUpdate);
        command.SetEventObject(m_main);
        m_main->GetEventHandler()->ProcessEvent(command);
    } else {
        EXPECT_EQ(RunUpdate(), wxID_CANCEL);
    }
    const std::vector<wxString> messages = MessagesWith(wxT("drive"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].Contains(wxT("may still be running"))) << messages[0];
    EXPECT_TRUE(messages[1].Contains(wxT("did not take the stop"))) << messages[1];
    EXPECT_TRUE(messages[1].Contains(m_document->GetUserReadableName())) << messages[1];
    EXPECT_TRUE(messages[1].EndsWith(wxT("\n") + g_textFirmwareUnchanged.GetText())) << messages[1];
    ExpectDriveUntouched();
    EXPECT_FALSE(m_document->IsDriveLeftInBootLoader());
    if (GetParam() == RunKind::Window)
        lmtest::SaveScreenshot(m_main, wxT("firmwareupdate_stop_not_delivered_boot_loader"));
    if (GetParam() == RunKind::Batch) {
        EXPECT_TRUE(HasBatchFailed());
    }
}

// Device > Disconnect could not deliver the stop: the drive may still run on
// the program's run command. An update from the disconnected document's frame
// would reach it on the document's port and restart it there: it says at once
// that the drive is not connected and may still run, and sends nothing.
TEST_P(FirmwareUpdateUnderControl, OfADisconnectedDriveThatMayStillRunSendsNothing)
{
    m_drive.SetTableWriteError(kRemoteTable, kRefusedCode);
    wxMenuBar* menuBar = m_main->GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    menuBar->Check(cmd::Disconnect, true);
    wxCommandEvent disconnect(wxEVT_MENU, cmd::Disconnect);
    disconnect.SetEventObject(m_main);
    m_main->GetEventHandler()->ProcessEvent(disconnect);
    ASSERT_FALSE(m_document->IsOnline());
    ASSERT_EQ(m_drive.Table(kRemoteTable), zsptest::LE32(ZSP::kRemoteControlCode + 1)) << "still runs";
    m_drive.SetTableWriteError(kRemoteTable, 0);
    m_drive.ClearLog();
    m_messages.Clear();

    EXPECT_EQ(RunUpdate(), wxID_CANCEL);
    const std::vector<wxString> messages = MessagesWith(wxT("not connected"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Contains(wxT("may still run"))) << messages[0];
    EXPECT_TRUE(RemoteWords().empty());
    ExpectDriveUntouched();
    if (GetParam() == RunKind::Batch) {
        EXPECT_TRUE(HasBatchFailed());
    }
}

// The good update of a drive run by hand: the stop and the release, then the update as ever.
TEST_P(FirmwareUpdateUnderControl, TakesTheStopThenUpdatesTheDrive)
{
    EXPECT_EQ(RunUpdate(), wxID_OK);
    EXPECT_EQ(MessagesWith(wxT("drive")).size(), 0u);
    EXPECT_EQ(RemoteWords(), (std::vector<std::string>{"stop", "release"}));
    const std::vector<std::string> exchanges = UpdateExchanges();
    ASSERT_GE(exchanges.size(), 3u);
    EXPECT_EQ(exchanges.front(), "w3:80");
    EXPECT_EQ(exchanges[1], "w3:04");
    EXPECT_EQ(exchanges.back(), "w3:00");
    EXPECT_EQ(m_drive.GetFirmwareState(), DriveFirmware::Running);
}

// A drive the program holds no control of, left by an update in its boot
// loader: its own link is lost from then on, since the boot loader answers
// only at its own rate. Running the update again, as its message says, finds
// the boot loader on the update's own link and programs the drive; a lost
// link with no such update behind it still refuses at once.
class FirmwareUpdateRunAgain : public lmtest::DriveSessionTest {
protected:
    void SetUp() override
    {
        m_path = m_dir.File("fw.rec");
        ASSERT_TRUE(lmtest::WriteFileBytes(m_path, srectest::Image(kImageAddress, 32, 16)));
        m_drive.SetBootLoader(true);
        ASSERT_TRUE(StartDrive(kComPort));
        m_document = OpenDrive();
        ASSERT_NE(m_document, nullptr) << m_messages.LastMessage();
        m_main = dynamic_cast<MainFrame*>(m_document->GetDocumentWindow());
        ASSERT_NE(m_main, nullptr);
        m_messages.Clear();
    }

    // Device > Firmware Update with the file chosen.
    void UpdateFromTheMenu()
    {
        const lmtest::ChosenFiles chosen({wxString(m_path)});
        Menu(cmd::FirmwareUpdate);
    }
    void Menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(m_main);
        m_main->GetEventHandler()->ProcessEvent(command);
    }

    // An update whose start the boot loader took, its answer lost on the
    // line, leaves the drive waiting there; the document's link is lost from
    // then on, as the boot loader does not answer it.
    void LeaveTheDriveInItsBootLoader()
    {
        m_drive.SetCommandFault(kStartUpdateCommand, {fakedrive::Fault::NoReply, 0, 1});
        UpdateFromTheMenu();
        ASSERT_EQ(m_messages.Count(), 1u);
        ASSERT_TRUE(m_messages.LastMessage().Contains(wxT("run the firmware update again")))
            << m_messages.LastMessage();
        ASSERT_EQ(m_drive.GetFirmwareState(), DriveFirmware::AwaitingUpdate);
        ASSERT_TRUE(lmtest::YieldUntil([&] { return m_document->IsOnline() && !m_document->IsConnected(); }));
        m_drive.ClearLog();
        m_messages.Clear();
    }

    // The drive was updated from its boot loader, where it was found: the
    // commands were the start and the return to normal mode, no restart.
    void ExpectUpdatedFromItsBootLoader()
    {
        EXPECT_EQ(m_drive.GetFirmwareState(), DriveFirmware::Running);
        EXPECT_FALSE(m_drive.WrittenMemory(kFlashKind).empty());
        std::vector<std::string> commands;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive))
            if (exchange.op == 'w' && exchange.where == kCommandTable)
                commands.push_back(srectest::Hex(exchange.payload));
        EXPECT_EQ(commands, (std::vector<std::string>{"04", "00"}));
        EXPECT_EQ(m_drive.Restarts(), 1);
    }

    lmtest::TempDir m_dir;
    std::string m_path;
    DravonDeviceDocument* m_document = nullptr;
    MainFrame* m_main = nullptr;
    lmtest::QuickFirmwareUpdates m_quickUpdates;
};

TEST_F(FirmwareUpdateRunAgain, ReachesTheDriveWaitingInItsBootLoaderThroughALostLink)
{
    LeaveTheDriveInItsBootLoader();

    UpdateFromTheMenu();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    ExpectUpdatedFromItsBootLoader();
}

// Device > Reset on the drive waiting in its boot loader reaches nothing: it
// sends nothing and says where the drive may wait and what reaches it there,
// not that connecting it first would do; the update run then reaches it.
TEST_F(FirmwareUpdateRunAgain, ResetOfTheDriveWaitingInItsBootLoaderSaysSoAndTheUpdateReachesIt)
{
    LeaveTheDriveInItsBootLoader();

    Menu(cmd::Reset);
    lmtest::Settle();
    ASSERT_EQ(m_messages.Count(), 1u);
    const wxString message = m_messages.LastMessage();
    EXPECT_TRUE(message.Contains(wxT("was not reset"))) << message;
    EXPECT_TRUE(message.EndsWith(wxT("\n") + g_textFirmwareMayBeInBootLoader.GetText())) << message;
    EXPECT_FALSE(message.Contains(wxT("Connect it first"))) << message;
    EXPECT_FALSE(message.Contains(wxT("unchanged"))) << message;
    // Nothing of the reset's reaches the drive: no stop, no restart. The
    // document's own tries to find the drive again are reads, and may come
    // at any time.
    for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive))
        EXPECT_TRUE(exchange.op != 'w' && exchange.op != 'W') << "the reset sent " << exchange.Name();
    EXPECT_EQ(m_drive.GetFirmwareState(), DriveFirmware::AwaitingUpdate);
    m_messages.Clear();

    UpdateFromTheMenu();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    ExpectUpdatedFromItsBootLoader();
}

// A lost link with no earlier update behind it and nothing owed: the drive
// cannot be reached, and the update says so at once with nothing sent.
TEST_F(FirmwareUpdateRunAgain, RefusesAtOnceOverAPlainLostLink)
{
    m_drive.SetFault({fakedrive::Fault::Silence, 600000, 1});
    m_document->RequestValue(kDeviceStateWord);
    ASSERT_TRUE(lmtest::YieldUntil([&] { return m_document->IsOnline() && !m_document->IsConnected(); }));
    lmtest::Settle();
    m_drive.ClearLog();
    m_messages.Clear();

    UpdateFromTheMenu();
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("cannot reach the drive"))) << m_messages.LastMessage();
    EXPECT_TRUE(m_messages.LastMessage().EndsWith(wxT("\nThe drive is unchanged."))) << m_messages.LastMessage();
    EXPECT_TRUE(zsptest::ExchangesOf(m_drive).empty());
    EXPECT_EQ(m_drive.Restarts(), 0);
    EXPECT_EQ(m_drive.GetFirmwareState(), DriveFirmware::Running);
    EXPECT_TRUE(m_document->IsOnline());
    // The drive answers again, so closing the session does not wait out a silent link.
    m_drive.SetFault({});
}

// Device > Reset while the stop of the program's control is owed, on a drive
// an earlier update left in its boot loader as far as the document knows. A
// drive that does wait there answers no stop on the document's link: the
// reset says the stop was not delivered, then that the drive was not reset
// and may wait in its boot loader, where the update run again reaches it. A
// drive that refuses the stop answered in its firmware: the reset says only
// that the stop was not delivered. Neither is restarted, and the stop stays
// owed: once the drive answers again, Disconnect stops and releases it.
struct ResetWithAStopOwedRow {
    const char* name;
    bool waitsInItsBootLoader; // else the drive refuses the stop in its firmware
};

class ResetWithAStopOwed : public lmtest::DriveSessionTest,
                           public testing::WithParamInterface<ResetWithAStopOwedRow> {
protected:
    void SetUp() override
    {
        m_drive.SetBootLoader(true);
        m_document = OpenDriveRunningUnderControl(kComPort);
        ASSERT_NE(m_document, nullptr) << m_messages.LastMessage();
        m_main = dynamic_cast<MainFrame*>(m_document->GetDocumentWindow());
        ASSERT_NE(m_main, nullptr);
        m_messages.Clear();
    }

    void Menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(m_main);
        m_main->GetEventHandler()->ProcessEvent(command);
    }

    lmtest::ControlWarningAnswer m_warning{wxID_FORWARD};
    DravonDeviceDocument* m_document = nullptr;
    MainFrame* m_main = nullptr;
};

TEST_P(ResetWithAStopOwed, NamesTheBootLoaderOnlyWhenTheDriveLeftTheStopUnanswered)
{
    const ResetWithAStopOwedRow& row = GetParam();
    m_document->SetDriveLeftInBootLoader(true);
    if (row.waitsInItsBootLoader)
        m_drive.SetBootMode(true);
    else
        m_drive.SetTableWriteError(kRemoteTable, kRefusedCode);
    m_drive.ClearLog();

    Menu(cmd::Reset);
    lmtest::Settle();
    std::vector<wxString> messages;
    for (const lmx::MessageBoxRequest& box : m_messages.Messages())
        messages.push_back(box.message);
    wxString all;
    for (const wxString& message : messages)
        all << message << wxT("\n--\n");
    // The link the unanswered stop ended is then found lost, and said so after.
    if (row.waitsInItsBootLoader) {
        ASSERT_GE(messages.size(), 2u) << all;
        ASSERT_LE(messages.size(), 3u) << all;
        if (messages.size() == 3) {
            EXPECT_TRUE(messages[2].Contains(wxT("was lost"))) << all;
        }
    } else {
        ASSERT_EQ(messages.size(), 1u) << all;
    }
    EXPECT_TRUE(messages[0].Contains(wxT("may still be running"))) << messages[0];
    if (row.waitsInItsBootLoader) {
        EXPECT_TRUE(messages[1].Contains(m_document->GetUserReadableName() + wxT(" was not reset"))) << messages[1];
        EXPECT_TRUE(messages[1].EndsWith(wxT("\n") + g_textFirmwareMayBeInBootLoader.GetText())) << messages[1];
    } else {
        EXPECT_FALSE(messages[0].Contains(wxT("boot loader"))) << messages[0];
    }
    for (const wxString& message : messages)
        EXPECT_FALSE(message.Contains(wxT("unchanged"))) << message;
    for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive))
        EXPECT_FALSE(exchange.op == 'w' && exchange.where == kCommandTable) << "the reset sent " << exchange.Name();
    EXPECT_EQ(m_drive.Restarts(), 0);
    EXPECT_EQ(m_drive.InBootMode(), row.waitsInItsBootLoader);

    // The drive answers again, in its firmware.
    m_drive.SetBootMode(false);
    m_drive.SetTableWriteError(kRemoteTable, 0);
    m_drive.ClearLog();
    m_messages.Clear();
    wxMenuBar* menuBar = m_main->GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    menuBar->Check(cmd::Disconnect, true);
    Menu(cmd::Disconnect);
    ASSERT_FALSE(m_document->IsOnline());
    const std::vector<std::string> words = RemoteWords();
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(words[words.size() - 2], "stop");
    EXPECT_EQ(words.back(), "release");
    EXPECT_EQ(m_drive.Table(kRemoteTable), zsptest::LE32(0));
}

INSTANTIATE_TEST_SUITE_P(Drive, ResetWithAStopOwed,
                         testing::Values(ResetWithAStopOwedRow{"WaitingInItsBootLoader", true},
                                         ResetWithAStopOwedRow{"RefusingTheStopInItsFirmware", false}),
                         [](const testing::TestParamInfo<ResetWithAStopOwedRow>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Run, FirmwareUpdateUnderControl, testing::Values(RunKind::Window, RunKind::Batch),
                         [](const testing::TestParamInfo<RunKind>& info) {
                             return std::string(info.param == RunKind::Window ? "Window" : "Batch");
                         });

} // namespace
