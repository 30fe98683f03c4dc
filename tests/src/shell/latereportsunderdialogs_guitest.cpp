// Reports that come late, while a dialog the user opened runs: the failure of
// a connect the drive never answers, the time-out it runs out while it tries,
// and the drive's refusal of Device > Reset.
// The user starts the action in the main frame, then opens Help > About and
// reads it while the answer comes. A box then would stand over the dialog and
// outlive it, so none opens: the frame's status line says it, and the user
// finds it there on closing the dialog with OK.
#include "src/documents/dravondevicedocument.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxclock.h"
#include "common.wx/lmxconsole.h"
#include "common.wx/lmxdocview.h"

#include <wx/statusbr.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kComPort = 21;
constexpr uint8_t kRestartRefusal = 0x86;
// The connect's tries at a drive that never answers, with room for a loaded machine.
constexpr long kAnswerWithinMs = 60000;

class LateReportsTest : public lmtest::DriveSessionTest {
public:
    ~LateReportsTest() override
    {
        m_drive.ClearFaults();
        CloseSession();
    }

    // The user opens the drive on its port; a drive that never answers is
    // left connecting. The frame of the one document opened, else null.
    MainFrame* OpenSilentDrive()
    {
        if (!StartDrive(kComPort))
            return nullptr;
        m_drive.SetFault({fakedrive::Fault::NoReply});
        m_session->OpenFileArguments(wxArrayString(1, wxString::Format(wxT("COM%d"), kComPort)));
        return DocumentFrame();
    }

    // The user opens the drive, which refuses to restart.
    MainFrame* OpenDriveRefusingRestarts()
    {
        if (!StartDrive(kComPort) || OpenDrive() == nullptr)
            return nullptr;
        m_drive.SetStrict(true);
        m_drive.SetCommandFault(0x80, {fakedrive::Fault::DeviceError, kRestartRefusal});
        return DocumentFrame();
    }

    bool NoDocumentLeft() const { return m_manager->GetDocumentsVector().empty(); }

    // The user reads the dialog until the connect's time-out has run out: the
    // clock is moved on to it, before the connect's own tries end. True once
    // the document ended.
    bool ConnectTimeOutRanOut()
    {
        const wxDocVector documents = m_manager->GetDocumentsVector();
        auto* document = documents.size() == 1 ? dynamic_cast<DravonDocument*>(documents.front()) : nullptr;
        if (document != nullptr && document->GetConnectTimer().IsRunning())
            lmx::clockwarp::Advance(document->GetConnectTimer().DueUs() - lmx::ClockNowUs());
        return NoDocumentLeft();
    }

    static void Command(MainFrame* frame, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
    }

private:
    MainFrame* DocumentFrame() const
    {
        const wxDocVector documents = m_manager->GetDocumentsVector();
        auto* document = documents.size() == 1 ? dynamic_cast<InverterDocument*>(documents.front()) : nullptr;
        return document != nullptr ? dynamic_cast<MainFrame*>(document->GetDocumentWindow()) : nullptr;
    }
};

wxString StatusText(const wxWeakRef<MainFrame>& frame)
{
    return frame && frame->GetStatusBar() != nullptr ? frame->GetStatusBar()->GetStatusText() : wxString();
}

// What the user started in the frame before opening the dialog, and what
// the program answers while the dialog runs.
struct LateReport {
    const char* name;
    std::function<MainFrame*(LateReportsTest&)> open;
    std::function<void(MainFrame*)> act; // the user's action whose answer comes late
    std::function<bool(LateReportsTest&, const wxString& status)> answered;
    const wchar_t* console;    // the error the console names; null: none
    const wchar_t* statusLine; // what the status line holds at the end
    const wchar_t* screenshot;
};

void PrintTo(const LateReport& report, std::ostream* out)
{
    *out << report.name;
}

class LateReports : public LateReportsTest, public testing::WithParamInterface<LateReport> {};

TEST_P(LateReports, SayItInTheStatusLineAndOpenNoBoxOverTheDialog)
{
    const LateReport& report = GetParam();
    const size_t consoleBefore = lmx::GetConsoleLines().size();
    const wxWeakRef<MainFrame> frame = report.open(*this);
    ASSERT_TRUE(frame) << m_messages.LastMessage();
    m_messages.Clear();

    std::vector<wxString> boxesWhileItRan;
    bool answeredWhileItRan = false;
    lmtest::ModalDriver driver({[&](wxDialog* about) {
        answeredWhileItRan =
            lmtest::YieldUntil([&] { return report.answered(*this, StatusText(frame)); }, kAnswerWithinMs);
        lmtest::YieldUntil([] { return false; }, 300); // what the answer posted arrives
        for (const lmx::MessageBoxRequest& box : m_messages.Messages())
            boxesWhileItRan.push_back(box.message);
        // The frame with its status line, the dialog over it.
        if (frame)
            lmtest::SaveScreenArea(frame->GetScreenRect().Union(about->GetScreenRect()), report.screenshot);
        lmtest::PressButton(about, wxID_OK);
    }});
    report.act(frame);
    Command(frame, wxID_ABOUT);
    ASSERT_EQ(driver.Opened(), std::vector<wxString>{wxT("AboutDialog")});

    EXPECT_TRUE(answeredWhileItRan) << "no answer came while the dialog ran; the status line: " << StatusText(frame);
    for (const wxString& box : boxesWhileItRan)
        ADD_FAILURE() << "a box opened over the dialog: " << box;
    lmtest::Settle();
    ASSERT_TRUE(frame) << "the frame stays for the user to read its status line";
    EXPECT_TRUE(StatusText(frame).Contains(report.statusLine)) << StatusText(frame);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    if (report.console == nullptr)
        return;
    const wxArrayString& console = lmx::GetConsoleLines();
    bool named = false;
    for (size_t i = consoleBefore; i < console.size(); ++i)
        named = named || console[i].Contains(report.console);
    EXPECT_TRUE(named) << "the console does not name " << report.console;
}

const LateReport kLateReports[] = {
    // The drive never answers the connect: its error comes, then the failed
    // load that ends the document; the status line keeps the last of them.
    {"ConnectNeverAnswered", [](LateReportsTest& test) { return test.OpenSilentDrive(); }, [](MainFrame*) {},
     [](LateReportsTest& test, const wxString&) { return test.NoDocumentLeft(); },
     L"E103 No answer received at serial port 'COM21'!", L"E122 Cannot load data from Device!", L"late_report_connect_never_answered"},
    // The connect's time-out runs out while it still tries: the time-out's
    // error comes, then the failed load that ends the document.
    {"ConnectTimedOut", [](LateReportsTest& test) { return test.OpenSilentDrive(); }, [](MainFrame*) {},
     [](LateReportsTest& test, const wxString&) { return test.ConnectTimeOutRanOut(); },
     nullptr, L"E122 Cannot load data from Device!", L"late_report_connect_timed_out"},
    // The drive refuses the restart and runs on unchanged.
    {"ResetRefused", [](LateReportsTest& test) { return test.OpenDriveRefusingRestarts(); },
     [](MainFrame* frame) { LateReportsTest::Command(frame, cmd::Reset); },
     [](LateReportsTest&, const wxString& status) { return status.Contains(wxT("refused the reset")); },
     L"refused the reset", L"refused the reset. It is unchanged", L"late_report_reset_refused"},
};

INSTANTIATE_TEST_SUITE_P(WhileAboutRuns, LateReports, testing::ValuesIn(kLateReports),
                         [](const testing::TestParamInfo<LateReport>& info) { return std::string(info.param.name); });

} // namespace
