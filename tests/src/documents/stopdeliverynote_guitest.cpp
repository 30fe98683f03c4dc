// File > Close or Device > Disconnect of a first-family drive the user runs by
// hand, on the fake drive the program opened, while the drive answers late: the
// command waits for the stop and the release with a busy cursor, shows the note
// that it waits for the drive once the wait is long, paints it while it waits,
// keeps the main frame from taking input meanwhile, and takes the note away
// when the drive took both.
#include "src/base/appservices.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zsptableops.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/stopdelivery.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxdocview.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr int kComPort = 14;
const wxString kNoteText = wxT("Waiting for the drive to take the stop ...");
// Every reply leaves this much later than the line would carry it: well inside
// the link's time-out (1.3 s), so the stop and the release still reach the
// drive, but the close waits for them several times as long as the note's
// delay, also on a loaded machine where the close itself takes a while before
// it begins to wait.
constexpr int kLateReplyMs = 500;
// The close's clock runs this many times as fast as the real one.
constexpr int kClockSpeed = 10;

int64_t RealMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A control of the window or of a window inside it that shows the text.
bool ShowsText(wxWindow* window, const wxString& text)
{
    if (auto* control = dynamic_cast<wxControl*>(window); control && control->GetLabelText() == text)
        return true;
    for (wxWindow* child : window->GetChildren()) {
        if (ShowsText(child, text))
            return true;
    }
    return false;
}

// The shown top-level window that carries the note, or null.
wxTopLevelWindow* FindNote()
{
    for (wxWindow* window : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (top && !top->IsBeingDeleted() && top->IsShown() && ShowsText(top, kNoteText))
            return top;
    }
    return nullptr;
}

// What the window shows, taken without letting anything paint: what the user
// sees of it at that moment.
wxImage Showing(wxWindow* window)
{
    const wxSize size = window->GetSize();
    if (size.x <= 0 || size.y <= 0)
        return wxImage();
    wxBitmap bitmap(size);
    {
        wxMemoryDC memory(bitmap);
        wxWindowDC source(window);
        if (!memory.Blit(0, 0, size.x, size.y, &source, 0, 0))
            return wxImage();
    }
    return bitmap.ConvertToImage();
}

// Any window, shown or about to be deleted, that still carries the note.
bool NoteWindowExists()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (ShowsText(window, kNoteText))
            return true;
    }
    return false;
}

// How the user ends the link: the menu command, the answer to the question it
// may ask, and whether the document is gone afterwards.
struct EndingRow {
    const char* name;
    int command;
    bool checkItem;
    int answer;
    bool documentCloses;
};

void PrintTo(const EndingRow& row, std::ostream* out)
{
    *out << row.name;
}

class StopDeliveryNoteTest : public lmtest::DriveSessionTest, public testing::WithParamInterface<EndingRow> {
protected:
    ~StopDeliveryNoteTest() override
    {
        CloseSession();
        stopdelivery::ResetClock();
    }

    // What the close's wait saw of itself, from inside its loop on the GUI thread.
    struct Seen {
        int clockCalls = 0;
        bool busyCursor = false;
        bool noteBeforeDelay = false;
        int64_t noteShownAtMs = 0;
        // The main frame took input while the note showed.
        bool frameEnabledUnderNote = false;
        // The note showed more than its empty window while the close still waited.
        bool notePainted = false;
        size_t noteColours = 0;
        wxString screenshot;
    };

    // The close's clock runs kClockSpeed times as fast as the real one. Each
    // time the wait asks it, it looks at the windows without letting anything
    // paint: once the wait has lasted longer than the note's delay and the note
    // is there, it grabs what the note shows until its text is painted (or
    // kPaintedWithinMs passed), then saves the screenshot while the wait still
    // runs.
    void WatchTheWait(Seen& seen, wxWindow* frame, const wxString& screenshot)
    {
        const int64_t realStart = RealMs();
        stopdelivery::SetClock([&seen, frame, screenshot, realStart] {
            const int64_t now = RealMs();
            const int64_t waited = (now - realStart) * kClockSpeed;
            ++seen.clockCalls;
            seen.busyCursor = seen.busyCursor || wxIsBusy();
            wxTopLevelWindow* note = FindNote();
            if (note && waited < stopdelivery::kShowWaitingAfterMs)
                seen.noteBeforeDelay = true;
            if (note && seen.screenshot.empty()) {
                if (seen.noteShownAtMs == 0)
                    seen.noteShownAtMs = now;
                seen.frameEnabledUnderNote = seen.frameEnabledUnderNote || frame->IsEnabled();
                const wxImage shown = Showing(note);
                seen.noteColours = shown.IsOk() ? lmtest::CountColours(shown) : 0;
                // A plain window is one colour; its text brings the edges of the letters.
                seen.notePainted = seen.noteColours > 2;
                // The screenshot for review, once the check above looked at the note as it was.
                if (seen.notePainted || now - seen.noteShownAtMs > kPaintedWithinMs)
                    seen.screenshot = lmtest::SaveScreenshot(note, screenshot);
            }
            return waited;
        });
    }

    static constexpr int64_t kPaintedWithinMs = 500;

    lmtest::ControlWarningAnswer m_warning{wxID_FORWARD};
};

TEST_P(StopDeliveryNoteTest, WhileTheDriveAnswersLateTheNoteShowsUntilStopAndReleaseArrived)
{
    const EndingRow& row = GetParam();
    // The user takes control, confirming the warning, and starts the motor.
    DravonDeviceDocument* document = OpenDriveRunningUnderControl(kComPort);
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(FindNote(), nullptr);

    // From now on the drive answers late; the user chooses the row's command.
    m_drive.SetFault({fakedrive::Fault::LateReply, kLateReplyMs, -1});
    Seen seen;
    WatchTheWait(seen, main, wxString::Format(wxT("stopdeliverynote_%s"), row.name));
    m_messages.SetAnswer(row.answer);
    {
        // The menu command runs inside the program's main loop.
        wxGUIEventLoop mainLoop;
        wxEventLoopActivator active(&mainLoop);
        if (row.checkItem)
            main->GetMenuBar()->Check(row.command, true);
        wxCommandEvent command(wxEVT_MENU, row.command);
        command.SetEventObject(main);
        if (row.checkItem)
            command.SetInt(1);
        main->GetEventHandler()->ProcessEvent(command);
    }
    stopdelivery::ResetClock();

    EXPECT_GT(seen.clockCalls, 0);
    EXPECT_TRUE(seen.busyCursor);
    EXPECT_FALSE(seen.noteBeforeDelay);
    EXPECT_NE(seen.noteShownAtMs, 0);
    EXPECT_TRUE(seen.notePainted) << seen.noteColours << " colours";
    EXPECT_FALSE(seen.frameEnabledUnderNote);
    EXPECT_FALSE(seen.screenshot.empty());

    // The stop and then the release reached the drive, nothing went wrong, and
    // the note and the busy cursor are gone.
    m_drive.SetFault({});
    Settle();
    if (row.documentCloses) {
        ASSERT_TRUE(DeliverUntil([&] { return m_manager->GetDocumentsVector().empty(); }));
    } else {
        EXPECT_TRUE(main->IsEnabled());
    }
    EXPECT_EQ(RemoteWords(), (std::vector<std::string>{"stop", "release"}));
    EXPECT_FALSE(wxIsBusy());
    EXPECT_FALSE(NoteWindowExists());
    for (const lmx::MessageBoxRequest& request : m_messages.Messages())
        EXPECT_FALSE(request.message.Contains(wxT("may still be running"))) << request.message;
}

// File > Close discards the changed values; Disconnect is the Device menu's check item.
INSTANTIATE_TEST_SUITE_P(Endings, StopDeliveryNoteTest,
                         testing::Values(EndingRow{"close", wxID_CLOSE, false, wxID_CLOSE, true},
                                         EndingRow{"disconnect", cmd::Disconnect, true, wxID_OK, false}),
                         [](const testing::TestParamInfo<EndingRow>& info) { return std::string(info.param.name); });

// The link to a drive the program controlled is found lost while a dialog
// runs (Help > About read meanwhile): the loss is said in the frame's status
// line, where it stays after the dialog, and no box stands over the dialog.
// With no dialog running it is a box.
TEST(LinkLostUnderControl, IsSaidInTheStatusLineWhileADialogRunsAndInABoxOtherwise)
{
    lmtest::MessageRecorder messages;
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("drive"));
    frame->CreateStatusBar();
    frame->Show();
    const wxString said = wxT("The link to the drive COM4 was lost while the PC controlled it. The drive may still "
                              "be running: check it and stop it at the drive.");
    {
        wxDialog about(frame, wxID_ANY, wxT("About"));
        lmtest::ModalDriver driver({[&](wxDialog* running) {
            stopdelivery::ReportLostUnderControl(wxT("COM4"), frame);
            lmtest::SaveScreenshot(frame, wxT("linklost_statusline_under_dialog"));
            running->EndModal(wxID_OK);
        }});
        EXPECT_EQ(about.ShowModal(), wxID_OK);
    }
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), said);

    stopdelivery::ReportLostUnderControl(wxT("COM4"), frame);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), said);
    frame->Destroy();
}

} // namespace
