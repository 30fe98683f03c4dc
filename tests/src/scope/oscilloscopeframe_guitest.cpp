// The oscilloscope frames as the user reaches them: a scope file or a drive is
// opened the way the program opens its command line, and the main frame's
// Oscilloscope command opens the document's frame.
#include "src/scope/oscilloscopeframe.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxscopedata.h"
#include "core/lmscoperawdata.h"
#include "src/base/brandtexts.h"
#include "src/documents/dravonfiledocuments.h"
#include "src/kit/inverterview.h"
#include "src/scope/oscilloscopecontrolpanel.h"
#include "src/scope/oscilloscopediagrampanel.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/scope/scopeprompts.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/scope/scopesession_support.h"
#include "tests/src/scope/scopewindows_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

// The ids come out in menu order, so comparing them with a literal list checks the order of the
// items as well as which ones are there.
std::vector<int> ItemIds(const wxMenu* menu)
{
    std::vector<int> ids;
    for (const wxMenuItem* item : menu->GetMenuItems())
        ids.push_back(item->GetId());
    return ids;
}

// The dot is added here, so the brand text has to be the bare extension. The temporary folder's
// path is taken as UTF-8.
wxString ScopeFileName(const lmtest::TempDir& dir, const char* stem)
{
    return wxString::FromUTF8(dir.File(stem)) + wxT(".") + brand::Text(brand::kScopeFileExtension);
}

// The event goes straight to the window's handlers and has been handled when ProcessEvent returns;
// Settle then lets what it left pending happen. After wxID_EXIT the window may be gone, so callers
// keep a wxWeakRef to it and look at that instead of the window.
void Command(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
    Settle();
}

// Pixels of the colour in the diagram's curve area, as the panel paints it.
size_t CurvePixels(OscilloscopeDiagramPanel* panel, const wxColour& colour)
{
    wxBitmap bitmap(panel->GetClientSize());
    panel->RenderToBitmap(bitmap);
    // Counting is limited to the diagram's rectangle, so the same colour elsewhere in the panel
    // does not add to the result.
    return scopetest::CountPixels(bitmap.ConvertToImage(), panel->GetAreas().diagram, colour);
}

// The program's documents and templates, a configuration store and answers
// for the save dialog of the test's own.
class ScopeFrames : public scopetest::ScopeSessionTest {
protected:
    // A finished recording of a made-up drive, a record every 10 ms, written as a scope file.
    wxString WriteScopeFile(int records = 200)
    {
        // The drive lives only as long as this method, so whatever a test sees later has come
        // through the file.
        lmtest::TestFamilyDocument drive;
        drive.SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
        lmx::ScopeData* data = drive.CreateScopeData(OscilloscopeMenu::kScopeRecords, 4);
        data->SetChannelId(0, 1);
        data->SetChannelInfo(0, lmx::ChannelInfo(wxT("Speed"), wxT("rpm"), 0, *wxRED));
        for (int i = 0; i < records; ++i) {
            // A sawtooth from 0 to 975 that starts again every 40 records, or 0.4 s: record 39
            // holds 975 and record 40 holds 0. There is one value because only channel 0 has been
            // given an id.
            std::vector<double> values{(i % 40) * 25.0};
            // The product is formed in 64 bits and divided last, so a recording of 100000 records
            // neither overflows nor gathers rounding errors. Record 150 lies 1.5 s after kStart.
            data->AddSampleAt(values, scopetest::kStart + int64_t{i} * scopetest::kTicksPerSecond / 100);
        }
        data->UpdatePoints();
        data->SetState(lmx::ScopeData::StateFinished);
        const wxString path = ScopeFileName(m_config.Dir(), "recording");
        // An empty name tells the caller that saving failed; the tests assert on it before they
        // open anything.
        return drive.SaveScopeFile(path) ? path : wxString();
    }
};

TEST_F(ScopeFrames, AScopeFileOpensInTheOfflineFrameWithItsMenusAndRecording)
{
    const wxString path = WriteScopeFile();
    ASSERT_FALSE(path.empty()) << m_messages.LastMessage();
    InverterDocument* document = Open(path);
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    // The document's class follows from the file that was opened, and the offline frame expected
    // below goes with it.
    ASSERT_TRUE(document->IsKindOf(wxCLASSINFO(DravonOscilloscopeDocument)));

    OscilloscopeFrame* frame = ShowScopeFrame(document);
    ASSERT_NE(dynamic_cast<OscilloscopeFrameOffline*>(frame), nullptr);
    EXPECT_EQ(frame->GetControlPanel()->GetName(), wxString(wxT("OscilloscopeControlPanelOffline")));
    EXPECT_EQ(frame->GetDiagramPanel()->GetName(), wxString(wxT("OscilloscopeDiagramPanel")));
    EXPECT_EQ(frame->GetScopeData(), document->GetScopeData());

    wxMenuBar* menuBar = frame->GetMenuBar();
    ASSERT_EQ(menuBar->GetMenuCount(), 2u);
    EXPECT_EQ(menuBar->GetMenuLabel(0), wxString(wxT("&Oscilloscope")));
    // The ids are written out as numbers, so renumbering a command fails here; 5006 is wxID_EXIT
    // and 5032 below is wxID_COPY. 6018, the save command, is missing because a scope file's
    // document does not get it.
    EXPECT_EQ(ItemIds(menuBar->GetMenu(0)), (std::vector<int>{6019, 6020, 6021, 5006}));
    EXPECT_EQ(menuBar->GetLabel(5006), wxString(wxT("E&xit")));
    EXPECT_EQ(menuBar->GetMenuLabel(1), wxString(wxT("&Edit")));
    EXPECT_EQ(ItemIds(menuBar->GetMenu(1)), (std::vector<int>{5032}));
    EXPECT_EQ(menuBar->FindItem(5032)->GetItemLabel(), wxString(wxT("C&opy\tCTRL+C")));

    Settle();
    // The red was set on the channel before the file was written, so finding it in the curve area
    // shows that both the samples and the channel's colour came back from the file.
    EXPECT_GT(CurvePixels(frame->GetDiagramPanel(), *wxRED), 100u);
    lmtest::SaveScreenshot(frame, wxT("oscilloscopeframe_offline"));

    // Exit closes the frame through its view; the document stays open.
    wxWeakRef<wxFrame> closed(frame);
    Command(frame, wxID_EXIT);
    Settle();
    // The weak reference turns null when the frame is really deleted, which a hidden or merely
    // closed frame would not bring about.
    EXPECT_FALSE(closed);
    EXPECT_EQ(ScopeFrameOf(document), nullptr);
    EXPECT_EQ(m_manager->GetDocumentsVector().size(), 1u);
    // The frame no longer exists at this point, so its size must have been stored at the latest
    // while it was closing.
    EXPECT_TRUE(m_config.Config().Exists(wxT("/LastRun/WndOscilloscopeFrameOffline/Width")));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The columns of the diagram and of those drawn beside it, and one beyond them on each side.
size_t DrawnColumnsAtMost(const OscilloscopeDiagramPanel* diagram)
{
    // For example, a diagram 600 columns wide with 2 columns drawn beside it may draw 600 + 2 * 2
    // + 2 = 606 columns.
    return static_cast<size_t>(diagram->GetAreas().diagram.width + 2 * lmx::ScopeData::kColumnsBesideDiagram + 2);
}

// Zoomed into a long recording with the time scale's spin button and moved
// along it with the position's, the diagram's repaint takes only the records
// in view (and one on each side, for the lines to the edges) and draws only
// the diagram's columns, however long the recording.
TEST_F(ScopeFrames, AZoomedInLongRecordingRepaintsWhatIsInViewOnly)
{
    // At one record every 10 ms this is a recording of about 1000 s, so a hundredth of it is about
    // 10 s or 1000 records.
    constexpr int kRecords = 100000;
    const wxString path = WriteScopeFile(kRecords);
    ASSERT_FALSE(path.empty()) << m_messages.LastMessage();
    InverterDocument* document = Open(path);
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    OscilloscopeFrame* frame = ShowScopeFrame(document);
    ASSERT_NE(frame, nullptr);
    OscilloscopeControlPanel* controls = frame->GetControlPanel();
    OscilloscopeDiagramPanel* diagram = frame->GetDiagramPanel();
    lmx::ScopeData* data = frame->GetScopeData();
    ASSERT_EQ(data->GetNoOfSamples(), static_cast<uint32_t>(kRecords));

    // Imitates a click on a spin button: the event starts at the button and travels up to the
    // panel's handler as a real one would. The ASSERT needs a lambda without a result and leaves
    // just the lambda when it fails, not the test.
    const auto spin = [&](int id, const wxEventType& type) {
        wxWindow* button = controls->FindWindow(id);
        ASSERT_NE(button, nullptr);
        wxSpinEvent event(type, id);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    };
    // The panel's picture as its paint draws it.
    const auto repaint = [&] {
        Settle();
        wxBitmap picture;
        diagram->RenderToBitmap(picture);
    };
    // The records whose x lies in the diagram's columns and the few drawn
    // beside them, found the slow way, a pixel's time to spare on each side.
    const auto recordsInView = [&] {
        const wxRect& area = diagram->GetAreas().diagram;
        const double start = data->GetVisibleStartTime();
        const double end = data->GetVisibleEndTime();
        // The visible time is divided by the steps between columns, one fewer than the columns;
        // std::max avoids a division by zero for a diagram one column wide. With 10 s over 501
        // columns a step is 0.02 s, and with 2 columns beside the diagram the margin is 0.06 s.
        const double pixel = (end - start) / std::max(1, area.width - 1) * (lmx::ScopeData::kColumnsBesideDiagram + 1);
        const lm::ScopeRawData& raw = data->GetRawData();
        uint64_t inView = 0;
        for (auto k = raw.GetFirstSampleIndex(); k <= raw.GetLastSampleIndex(); ++k) {
            const double seconds = data->GetSampleTime(k);
            // The comparison adds 1 or 0. Going through every record keeps this count independent
            // of the reduction it is compared with.
            inView += seconds >= start - pixel && seconds <= end + pixel;
        }
        return inView;
    };
    // The repaint has to come first, since the counters read here describe the latest drawing. The
    // checks for more than zero keep an empty picture from passing as a bounded one, and the 2
    // allows for the record on each side of the view. The count is returned for a further check by
    // the caller.
    const auto expectBoundedRepaint = [&](const std::string& view) {
        SCOPED_TRACE(view);
        repaint();
        const uint64_t inView = recordsInView();
        EXPECT_GT(data->GetReducedRecords(), 0u);
        EXPECT_LE(data->GetReducedRecords(), inView + 2);
        EXPECT_GT(diagram->GetDrawnColumns(), 0u);
        EXPECT_LE(diagram->GetDrawnColumns(), DrawnColumnsAtMost(diagram));
        return inView;
    };
    repaint();
    // Before any zooming the reduction has to take all the records; this is the figure the zoomed
    // views must stay far below.
    EXPECT_EQ(data->GetReducedRecords(), static_cast<uint64_t>(kRecords)) << "the whole recording in view";

    const double whole = data->GetRecordedDuration();
    // Zooms in until at most a hundredth of the recording is visible. The limit of 30 steps ends
    // the loop if the spin button has no effect, and the assertion after it then reports that.
    for (int step = 0; step < 30 && data->GetVisibleEndTime() - data->GetVisibleStartTime() > whole / 100; ++step)
        spin(OscilloscopeControlPanel::ID_TIME_SCALE_SPIN, wxEVT_SPIN_DOWN);
    ASSERT_LE(data->GetVisibleEndTime() - data->GetVisibleStartTime(), whole / 100);
    const uint64_t atStart = expectBoundedRepaint("zoomed in at the start");
    // A hundredth of the recording is 1000 records; the 10 leaves room for those in the margins
    // beside the diagram.
    EXPECT_LE(atStart, static_cast<uint64_t>(kRecords / 100 + 10));
    for (int step = 0; step < 40; ++step)
        spin(OscilloscopeControlPanel::ID_TIME_POSITION_SPIN, wxEVT_SPIN_DOWN);
    // The first view was at most a hundredth of the recording long and lay at its start, so a
    // start beyond that mark means the view has left those records behind altogether.
    ASSERT_GT(data->GetVisibleStartTime(), whole / 100);
    expectBoundedRepaint("moved along the recording");
    lmtest::SaveScreenshot(frame, wxT("oscilloscopeframe_zoomed_in"));
    // A repaint with nothing changed draws from the same reduction.
    repaint();
    // The column count must not add up over repaints, or the second drawing of the same view would
    // exceed the limit.
    EXPECT_LE(diagram->GetDrawnColumns(), DrawnColumnsAtMost(diagram));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(ScopeFrames, TheSimulatorRecordsInTheOnlineFrameAndItsSavedFileReopensOffline)
{
    InverterDocument* drive = Open(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
    ASSERT_NE(drive, nullptr) << m_messages.LastMessage();
    // Connecting goes on while events are delivered, so the test has to wait for it before it
    // works with the drive.
    ASSERT_TRUE(DeliverUntil([&] { return drive->IsConnected(); }));

    OscilloscopeFrame* frame = ShowScopeFrame(drive);
    ASSERT_NE(dynamic_cast<OscilloscopeFrameOnline*>(frame), nullptr);
    EXPECT_EQ(frame->GetControlPanel()->GetName(), wxString(wxT("OscilloscopeControlPanelOnline")));
    wxMenuBar* menuBar = frame->GetMenuBar();
    // Here 6018 leads the menu, unlike in the offline frame: a drive's recording can be saved.
    EXPECT_EQ(ItemIds(menuBar->GetMenu(0)), (std::vector<int>{6018, 6019, 6020, 6021, 5006}));

    // Saving and exporting wait for a finished recording.
    for (int state : {1, 2, 3, 4, 1}) {
        // No events are pumped between the change and the checks, so the new state must reach the
        // menu at once. The closing 1 after the 4 shows that the items are disabled again, not
        // just enabled once.
        drive->SetScopeState(state);
        EXPECT_EQ(menuBar->IsEnabled(6018), state == 4) << state;
        EXPECT_EQ(menuBar->IsEnabled(6020), state == 4) << state;
    }

    // Record the simulated analog input, then stop.
    lmx::ScopeData* data = drive->GetScopeData();
    // The channel has to be chosen before the start command, so that the recording has something
    // to take samples of.
    data->SetChannelId(0, 0x90001);
    ASSERT_EQ(drive->SendScopeCommand(InverterDocument::ScopeStart, 60000, 20, false, false, false), 0);
    // Start and stop merely send a command; the state follows with later events. Waiting for ten
    // written records makes sure there is something to save before the recording is stopped.
    ASSERT_TRUE(DeliverUntil([&] {
        return data->GetState() == lmx::ScopeData::StateRecording &&
               drive->GetScopeRawData()->GetInput().GetWritten() >= 10;
    })) << m_messages.LastMessage();
    ASSERT_EQ(drive->SendScopeCommand(InverterDocument::ScopeStop, 0, 0, false, false, false), 0);
    ASSERT_TRUE(DeliverUntil([&] { return data->GetState() == lmx::ScopeData::StateFinished; }))
        << m_messages.LastMessage();
    EXPECT_TRUE(menuBar->IsEnabled(6018));
    EXPECT_TRUE(menuBar->IsEnabled(6020));
    Settle();
    lmtest::SaveScreenshot(frame, wxT("oscilloscopeframe_online"));

    // "Save oscilloscope data" from the frame's menu.
    m_saveAnswer.ok = true;
    m_saveAnswer.path = ScopeFileName(m_config.Dir(), "simulated");
    m_saveAnswer.directory = wxFileName(m_saveAnswer.path).GetPath();
    Command(frame, OscilloscopeMenu::kIdSaveScopeData);
    ASSERT_TRUE(wxFileExists(m_saveAnswer.path)) << m_messages.LastMessage();

    InverterDocument* file = Open(m_saveAnswer.path);
    ASSERT_NE(file, nullptr) << m_messages.LastMessage();
    OscilloscopeFrame* offline = ShowScopeFrame(file);
    ASSERT_NE(dynamic_cast<OscilloscopeFrameOffline*>(offline), nullptr);
    // Both documents are still open, so the file's records can be compared directly with those of
    // the drive they came from.
    scopetest::ExpectSameRecords(*drive->GetScopeRawData(), *file->GetScopeRawData());
    lmtest::SaveScreenshot(offline, wxT("oscilloscopeframe_reopened"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// Frames made directly for a made-up drive's document.
class ScopeFrameParts : public testing::Test {
protected:
    // Only m_drive gets a device port; m_file stays without one and serves as the document of a
    // file.
    ScopeFrameParts() { m_drive.SetDevicePort(DevicePort(wxT("serial.zsp:COM1"))); }

    // Declared before the documents, the store is set up ahead of them and outlives them. The
    // frames write their window state to it when they go.
    scopetest::ConfigStore m_config;
    lmtest::MessageRecorder m_messages;
    lmtest::TestFamilyDocument m_drive;
    lmtest::TestFamilyDocument m_file;
};

TEST_F(ScopeFrameParts, TheFrameIsThreeHalvesOfItsFittedHeightWideAndTheOnlineOneAQuarterHigher)
{
    // Both divisions drop the fraction: 401 * 3 / 2 gives 601 and 401 * 5 / 4 gives 501. The width
    // comes from the fitted height, not from the raised one, so it is 601 for four quarters and
    // for five.
    const struct {
        int fitted, quarters;
        wxSize size;
    } rows[] = {{400, 4, {600, 400}}, {401, 4, {601, 401}}, {401, 5, {601, 501}}, {0, 5, {0, 0}}};
    for (const auto& row : rows)
        EXPECT_EQ(OscilloscopeFrame::SizeFromFittedHeight(row.fitted, row.quarters), row.size) << row.fitted;

    auto* offline = new OscilloscopeFrameOffline(&m_file, nullptr, nullptr, wxID_ANY, wxT("Oscilloscope"));
    auto* online = new OscilloscopeFrameOnline(&m_drive, nullptr, nullptr, wxID_ANY, wxT("Oscilloscope"));
    // The fitted size stays the frames' least size.
    EXPECT_EQ(offline->GetSize().y, offline->GetMinSize().y);
    EXPECT_EQ(online->GetSize().y, online->GetMinSize().y * 5 / 4);
    // The width is three halves of the fitted height, but not below what the contents need.
    EXPECT_EQ(online->GetSize().x, std::max(online->GetMinSize().x, online->GetMinSize().y * 3 / 2));
    offline->Destroy();
    online->Destroy();
    // Destroy on a frame only schedules the deletion; settling carries it out while the documents
    // still exist.
    Settle();
}

TEST_F(ScopeFrameParts, TheWindowStateIsKeptUnderTheFramesClassName)
{
    // Written before a frame is made, since the frame takes up its stored state while it is being
    // constructed. The same values go to both groups, so a change to one of them can be told from
    // the other.
    const wxRect stored(120, 90, 1100, 900);
    for (const wxChar* group :
         {wxT("/LastRun/WndOscilloscopeFrameOnline/"), wxT("/LastRun/WndOscilloscopeFrameOffline/")}) {
        m_config.Config().Write(wxString(group) + wxT("XPosition"), stored.x);
        m_config.Config().Write(wxString(group) + wxT("YPosition"), stored.y);
        m_config.Config().Write(wxString(group) + wxT("Width"), stored.width);
        m_config.Config().Write(wxString(group) + wxT("Height"), stored.height);
    }
    auto* online = new OscilloscopeFrameOnline(&m_drive, nullptr, nullptr, wxID_ANY, wxT("Oscilloscope"));
    EXPECT_EQ(online->GetSize(), stored.GetSize());
    online->SetSize(wxRect(60, 50, 1200, 950));
    online->Destroy();
    Settle();
    EXPECT_EQ(m_config.Config().ReadLong(wxT("/LastRun/WndOscilloscopeFrameOnline/Width"), 0), 1200);
    // The offline group still has the 1100 it was given, although the online frame has just stored
    // 1200 in its own.
    EXPECT_EQ(m_config.Config().ReadLong(wxT("/LastRun/WndOscilloscopeFrameOffline/Width"), 0), stored.width);
    // Neither the base class's name nor "frame", the default window name of a wxFrame, may serve
    // as the key; with either, the two kinds of frame would share one state.
    EXPECT_FALSE(m_config.Config().Exists(wxT("/LastRun/WndOscilloscopeFrame")));
    EXPECT_FALSE(m_config.Config().Exists(wxT("/LastRun/Wndframe")));
}

TEST_F(ScopeFrameParts, WithoutARecordingTheFrameStaysEmpty)
{
    auto* frame = new OscilloscopeFrameOffline(nullptr, nullptr, nullptr, wxID_ANY, wxT("Oscilloscope"));
    EXPECT_EQ(frame->GetControlPanel(), nullptr);
    EXPECT_EQ(frame->GetDiagramPanel(), nullptr);
    EXPECT_EQ(frame->GetScopeData(), nullptr);
    EXPECT_EQ(frame->GetSizer(), nullptr);
    // Its menus are there and harmless.
    ASSERT_NE(frame->GetMenuBar(), nullptr);
    // There is no diagram to copy from, so the command must do nothing, without a message.
    Command(frame, wxID_COPY);
    frame->SetFocus();
    frame->Destroy();
    Settle();
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(ScopeFrameParts, WithoutADocumentThePanelsLetGoOfTheRecording)
{
    auto* frame = new OscilloscopeFrameOnline(&m_drive, nullptr, nullptr, wxID_ANY, wxT("Oscilloscope"));
    ASSERT_NE(frame->GetScopeData(), nullptr);
    // The panels stay but must drop their pointers, because the document may go before the frame
    // does. The timer has to stop as well, or it would go on working for a recording the panel no
    // longer has.
    frame->SetDocument(nullptr);
    EXPECT_EQ(frame->GetScopeData(), nullptr);
    EXPECT_EQ(frame->GetDiagramPanel()->GetScopeData(), nullptr);
    EXPECT_EQ(frame->GetDiagramPanel()->GetDocument(), nullptr);
    EXPECT_EQ(frame->GetControlPanel()->GetScopeData(), nullptr);
    EXPECT_FALSE(frame->GetDiagramPanel()->GetTimer().IsRunning());
    frame->Destroy();
    Settle();
}

// A view that will not close: the frame closes all the same.
class RefusingView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    // Returning false is how a wxView refuses to close. The count shows that the view was really
    // asked, and once only.
    bool OnClose(bool) override
    {
        ++closeRequests;
        return false;
    }
    int closeRequests = 0;
};

TEST_F(ScopeFrameParts, AFrameWhoseViewRefusesToCloseDestroysItself)
{
    // The view is a local that outlives the frame, so the frame has to take itself out of the view
    // when it goes; otherwise GetFrame would return a dangling pointer in the last check.
    RefusingView view;
    auto* frame = new OscilloscopeFrameOffline(&m_file, &view, nullptr, wxID_ANY, wxT("Oscilloscope"));
    frame->Show();
    wxWeakRef<wxFrame> alive(frame);
    Command(frame, wxID_EXIT);
    Settle();
    EXPECT_EQ(view.closeRequests, 1);
    EXPECT_FALSE(alive);
    EXPECT_EQ(view.GetFrame(), nullptr);
}

} // namespace
