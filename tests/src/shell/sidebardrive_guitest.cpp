// The side bar of a real connection: the program opens the fake drive on its
// COM alias, the main frame shows the side bar, and its value log and the
// error list's acknowledge run over the document's own thread. The
// acknowledge of a drive that runs on the program's run command goes only
// after the stop the drive took.
#include "src/shell/panes/sidebarpanel.h"

#include "src/base/appservices.h"
#include "src/cockpit/controlitemerror.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/doctemplates.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/utf16file.h"

#include "common.wx/lmxrefreshtimerctrl.h"

#include <wx/button.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
constexpr int kComPort = 9;
constexpr uint16_t kAcknowledgeTable = 133;
constexpr uint16_t kStatusTable = 88;
constexpr uint8_t kBusy = 0x86;

// The lines of a log written so far (UTF-16LE with byte-order mark, CR LF).
size_t CountLines(const std::string& path)
{
    wxString text;
    return lmtest::ReadUtf16LEFile(path, text) ? text.Freq(wxT('\n')) : 0;
}

class SideBarDriveTest : public lmtest::DriveSessionTest {
protected:
    ~SideBarDriveTest() override
    {
        sidebar::SetLogFileChooser(nullptr);
        // The log file lies in the test's folder.
        CloseSession();
    }

    DravonDeviceDocument* OpenReadyDrive()
    {
        if (!StartDrive(kComPort))
            return nullptr;
        // The status word that every refresh cycle ends with.
        m_drive.SetTable(kStatusTable, fakedrive::Bytes{1, 0, 0, 0});
        return OpenDrive();
    }

    // The main frame shows the side bar, the test's ticks its only refresh
    // cycles. The fake drive reports no actual values, and My Controls needs
    // them: the document gets one, as a drive with a value list would have,
    // and the error words that the error list at the foot shows.
    SideBarPanel* ShowSideBar(DravonDeviceDocument* document)
    {
        auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
        if (main == nullptr)
            return nullptr;
        Settle();
        InverterParameterObjectVector& values = *document->GetParameterVector();
        for (lmx::ParameterId id : {0x60049u, 0x7008Du, 0x70075u, 0x70076u, 0x70077u}) {
            if (!values.Exists(id))
                values.Create(id, nullptr);
            values.SetProperty(id, wxT("value"), lm::Variant(static_cast<uint32_t>(0)), kAssign, nullptr);
            values.SetProperty(id, wxT("pwl_rd"), lm::Variant(static_cast<int32_t>(0)), kAssign, nullptr);
        }
        main->ShowSideBar();
        auto* refresh = dynamic_cast<lmx::RefreshTimerCtrl*>(main->FindWindow(cmd::RefreshTime));
        if (refresh == nullptr)
            return nullptr;
        refresh->Enable(false);
        return dynamic_cast<SideBarPanel*>(main->GetSideBar());
    }

    // The drive shows an error (an error word without companion words), and
    // the user presses Reset in the side bar's error list once it offers it.
    void PressResetOnAnError(DravonDeviceDocument* document, ControlItemError& errors)
    {
        InverterParameterObjectVector& values = *document->GetParameterVector();
        values.SetProperty(0x70075, wxT("value"), lm::Variant(static_cast<uint32_t>(1)), kAssign, nullptr);
        document->NotifyParameterChanged(0x70075);
        ASSERT_TRUE(DeliverUntil([&] { return errors.GetResetButton()->IsEnabled(); }));
        wxCommandEvent reset(wxEVT_BUTTON, ControlItemError::ResetButtonId);
        errors.GetResetButton()->ProcessWindowEvent(reset);
    }

    size_t AcknowledgeWrites() const
    {
        const auto exchanges = zsptest::ExchangesOf(m_drive);
        return static_cast<size_t>(std::count_if(exchanges.begin(), exchanges.end(), [](const auto& e) {
            return e.op == 'w' && e.where == kAcknowledgeTable && e.payload == fakedrive::Bytes{1};
        }));
    }

    lmtest::TempDir m_dir;
    // The warning before manual control is confirmed without a window.
    lmtest::ControlWarningAnswer m_warning{wxID_FORWARD};
};

TEST_F(SideBarDriveTest, TheLogGetsALinePerRefreshCycleAndResetAcknowledges)
{
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    SideBarPanel* sideBar = ShowSideBar(document);
    ASSERT_NE(sideBar, nullptr);
    EXPECT_FALSE(sideBar->GetItems().empty());
    ASSERT_NE(sideBar->GetLogButton(), nullptr);
    ASSERT_TRUE(sideBar->GetLogButton()->IsEnabled());

    const std::string path = m_dir.File("drive.csv");
    sidebar::SetLogFileChooser([&](wxWindow*, const sidebar::LogFileRequest&, wxString& chosen, int& filter) {
        chosen = wxString::FromUTF8(path);
        filter = 0;
        return true;
    });
    wxCommandEvent click(wxEVT_BUTTON, SideBarPanel::LogButtonId);
    sideBar->GetLogButton()->ProcessWindowEvent(click);
    ASSERT_TRUE(sideBar->IsLogging()) << m_messages.LastMessage();
    ASSERT_EQ(CountLines(path), 1u);

    // Every tick of the frame's refresh control ends with one line.
    constexpr size_t kCycles = 3;
    for (size_t cycle = 1; cycle <= kCycles; ++cycle) {
        wxCommandEvent tick(lmxEVT_REFRESH_TIMER_TICK, cmd::RefreshTime);
        main->GetEventHandler()->ProcessEvent(tick);
        ASSERT_TRUE(DeliverUntil([&] { return CountLines(path) == 1 + cycle; }))
            << cycle << " connected " << document->IsConnected() << " state " << document->GetConnectionState();
    }
    lmtest::SaveScreenshot(main, wxT("sidebar_drive_logging"));
    sideBar->GetLogButton()->ProcessWindowEvent(click);
    EXPECT_FALSE(sideBar->IsLogging());
    EXPECT_EQ(CountLines(path), 1 + kCycles);

    // Reset in the error list sends the acknowledge command.
    auto* errors = dynamic_cast<ControlItemError*>(sideBar->GetErrorItem());
    ASSERT_NE(errors, nullptr);
    ASSERT_NE(errors->GetResetButton(), nullptr);
    // An error word without companion words is what lets the user acknowledge.
    EXPECT_FALSE(errors->GetResetButton()->IsEnabled());
    ASSERT_NO_FATAL_FAILURE(PressResetOnAnError(document, *errors));
    EXPECT_TRUE(DeliverUntil([&] { return AcknowledgeWrites() == 1; }));
    Settle();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The user runs the motor by hand and unticks Enable while the drive is busy:
// it refuses the stop and the release, and runs on the program's run command.
// Reset in the error list stops it first, as its own stop, and sends the
// acknowledge only once the drive took that stop: an acknowledge alone would
// leave the motor running on a command the user believes ended.
TEST_F(SideBarDriveTest, ResetStopsTheRunThatARefusedGiveBackLeftStanding)
{
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    ASSERT_NE(RunUnderControl(document), nullptr) << m_messages.LastMessage();
    SideBarPanel* sideBar = ShowSideBar(document);
    ASSERT_NE(sideBar, nullptr);
    auto* errors = dynamic_cast<ControlItemError*>(sideBar->GetErrorItem());
    ASSERT_NE(errors, nullptr);
    ASSERT_NE(errors->GetResetButton(), nullptr);

    m_drive.SetTableWriteError(kRemoteTable, kBusy);
    m_messages.Clear();
    ASSERT_EQ(document->SetParameterProperty(kRemoteOnOff, wxT("manual override"), lm::Variant(false), true, nullptr,
                                             -1),
              0);
    ASSERT_TRUE(DeliverUntil([&] { return RemoteWords() == std::vector<std::string>{"stop", "release"}; }))
        << testing::PrintToString(RemoteWords());
    Settle();
    m_drive.SetTableWriteError(kRemoteTable, 0);
    ASSERT_EQ(m_drive.Table(kRemoteTable), zsptest::LE32(ZSP::kRemoteControlCode + 1)) << "still running";
    m_drive.ClearLog();
    m_messages.Clear();

    ASSERT_NO_FATAL_FAILURE(PressResetOnAnError(document, *errors));
    ASSERT_TRUE(DeliverUntil([&] { return AcknowledgeWrites() == 1; })) << testing::PrintToString(RemoteWords());
    Settle();
    EXPECT_EQ(RemoteWords(), std::vector<std::string>{"stop"});
    EXPECT_EQ(m_drive.Table(kRemoteTable), zsptest::LE32(ZSP::kRemoteControlCode)) << "stopped";
    // The stop went ahead of the acknowledge.
    const auto exchanges = zsptest::ExchangesOf(m_drive);
    const auto stop = std::find_if(exchanges.begin(), exchanges.end(),
                                   [](const auto& e) { return e.op == 'w' && e.where == kRemoteTable; });
    const auto acknowledge = std::find_if(exchanges.begin(), exchanges.end(),
                                          [](const auto& e) { return e.op == 'w' && e.where == kAcknowledgeTable; });
    EXPECT_LT(stop - exchanges.begin(), acknowledge - exchanges.begin());
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
