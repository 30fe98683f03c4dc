// The side bar of a real connection: the program opens the fake drive on its
// COM alias, the main frame shows the side bar, and its value log and the
// error list's acknowledge run over the document's own thread.
#include "src/shell/panes/sidebarpanel.h"

#include "src/cockpit/controlitemerror.h"
#include "src/documents/dravondevicedocument.h"
#include "src/base/appservices.h"
#include "src/shell/appsession.h"
#include "src/shell/doctemplates.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/utf16file.h"

#include "common.wx/lmxrefreshtimerctrl.h"

#include <wx/button.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
constexpr int kComPort = 9;
constexpr uint8_t kBoardTypeGDS = 3;
constexpr uint16_t kFirmwareWord = 0x0391;
constexpr uint16_t kAcknowledgeTable = 133;
constexpr uint16_t kStatusTable = 88;

// The lines of a log written so far (UTF-16LE with byte-order mark, CR LF).
size_t CountLines(const std::string& path)
{
    wxString text;
    return lmtest::ReadUtf16LEFile(path, text) ? text.Freq(wxT('\n')) : 0;
}

class SideBarDriveTest : public testing::Test {
protected:
    SideBarDriveTest() : m_manager(std::make_unique<lmx::DocManager>())
    {
        m_session = std::make_unique<AppSession>(m_manager.get());
        SetAccessLevel(3);
    }
    ~SideBarDriveTest() override
    {
        sidebar::SetLogFileChooser(nullptr);
        lmtest::CloseAllDocuments(*m_manager);
        m_session.reset();
        m_manager.reset();
        SetAccessLevel(2);
    }

    DravonDeviceDocument* OpenReadyDrive()
    {
        if (!m_drive.StartPty(kComPort))
            return nullptr;
        zsptest::PrepareForConnect(m_drive, kBoardTypeGDS, kFirmwareWord);
        // The status word that every refresh cycle ends with.
        m_drive.SetTable(kStatusTable, fakedrive::Bytes{1, 0, 0, 0});
        return lmtest::OpenReadyDravonDrive(*m_session, *m_manager, kComPort);
    }

    size_t AcknowledgeWrites() const
    {
        const auto exchanges = zsptest::ExchangesOf(m_drive);
        return static_cast<size_t>(std::count_if(exchanges.begin(), exchanges.end(), [](const auto& e) {
            return e.op == 'w' && e.where == kAcknowledgeTable && e.payload == fakedrive::Bytes{1};
        }));
    }

    lmtest::MessageRecorder m_messages;
    lmtest::TempDir m_dir;
    fakedrive::FakeDrive m_drive;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
};

TEST_F(SideBarDriveTest, TheLogGetsALinePerRefreshCycleAndResetAcknowledges)
{
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    // The fake drive reports no actual values, and My Controls needs them: the
    // test gives the document one, as a drive with a value list would have.
    Settle();
    // The same for the error words that the error list at the foot shows.
    InverterParameterObjectVector& values = *document->GetParameterVector();
    for (lmx::ParameterId id : {0x60049u, 0x7008Du, 0x70075u, 0x70076u, 0x70077u}) {
        if (!values.Exists(id))
            values.Create(id, nullptr);
        values.SetProperty(id, wxT("value"), lm::Variant(static_cast<uint32_t>(0)), kAssign, nullptr);
        values.SetProperty(id, wxT("pwl_rd"), lm::Variant(static_cast<int32_t>(0)), kAssign, nullptr);
    }
    main->ShowSideBar();
    // The test's ticks are the only refresh cycles.
    auto* refresh = dynamic_cast<lmx::RefreshTimerCtrl*>(main->FindWindow(cmd::RefreshTime));
    ASSERT_NE(refresh, nullptr);
    refresh->Enable(false);
    auto* sideBar = dynamic_cast<SideBarPanel*>(main->GetSideBar());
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
    values.SetProperty(0x70075, wxT("value"), lm::Variant(static_cast<uint32_t>(1)), kAssign, nullptr);
    document->NotifyParameterChanged(0x70075);
    ASSERT_TRUE(DeliverUntil([&] { return errors->GetResetButton()->IsEnabled(); }));
    wxCommandEvent reset(wxEVT_BUTTON, ControlItemError::ResetButtonId);
    errors->GetResetButton()->ProcessWindowEvent(reset);
    EXPECT_TRUE(DeliverUntil([&] { return AcknowledgeWrites() == 1; }));
    Settle();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
