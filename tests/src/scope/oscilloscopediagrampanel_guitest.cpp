/*
 * Builds a live diagram panel in a visible frame and checks it by its pixels, its tool tip, its
 * timer and what it gives to the clipboard and to files. A test fills a Recording, hands its data
 * to NewPanel and then looks at the result in one of two ways: Render gives the picture for copy
 * and export, Paint the one on the screen. Ticks and menu commands are sent by hand and handled at
 * once, so the tests need not wait for the real timer or a user. The tests at the end leave the
 * panel out and call the curve drawing functions directly on bitmaps, comparing a reduced or
 * restricted drawing with the full one.
 */
#include "src/scope/oscilloscopediagrampanel.h"

#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxscopedata.h"
#include "src/scope/columnpolyline.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/scope/scopeexport.h"
#include "src/scope/scopeprompts.h"
#include "tests/src/scope/scopewindows_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/filefault.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/tooltip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using scopetest::CountPixels;
using scopetest::Recording;

// Counts the redraws that the timer asks for, and the paints.
class CountingPanel : public OscilloscopeDiagramPanel {
public:
    using OscilloscopeDiagramPanel::OscilloscopeDiagramPanel;
    // Nothing in the class sets the two counters back, so a test that counts one phase has to zero
    // redraws before it.
    int redraws = 0;
    int paints = 0;

    // Paint() calls Draw through the base class and lands here too, so its pictures count as
    // paints along with those the window system asks for.
    void Draw(wxDC& dc) override
    {
        ++paints;
        OscilloscopeDiagramPanel::Draw(dc);
    }

protected:
    // The base class still does its work after the count, so a counted redraw also has its real
    // effect on the panel's state, such as the shared tick count.
    void RedrawNow() override
    {
        ++redraws;
        OscilloscopeDiagramPanel::RedrawNow();
    }
};

// Gives each test a fresh settings store, a message recorder and a shown frame with an empty
// holder panel. Diagram panels become children of the holder, which owns them; tests keep plain
// pointers and delete a panel themselves only when the next case must not find it.
class DiagramPanelTest : public testing::Test {
protected:
    DiagramPanelTest()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("Oscilloscope"), wxDefaultPosition, wxSize(700, 600));
        m_holder = new wxPanel(m_frame);
        m_frame->Show();
    }
    ~DiagramPanelTest() override
    {
        // The panels go with the test's recordings; the frame itself only at the next idle time.
        m_holder->DestroyChildren();
        m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }

    // Sets the client size rather than the outer size, because the tests work out exact pixel
    // counts from it. The holder owns the returned panel. Several panels made in one test lie on
    // top of each other at the same corner.
    CountingPanel* NewPanel(lmx::ScopeData* data, const wxSize& client = wxSize(600, 500))
    {
        auto* panel = new CountingPanel(data, nullptr, m_holder);
        panel->Show();
        panel->SetClientSize(client);
        panel->Move(0, 0);
        scopetest::Settle();
        return panel;
    }

    // The panel chooses the size of the bitmap here. It is the plain client size, even for a panel
    // only 199 pixels wide; the least readable size comes in only when a picture is copied or
    // exported.
    static wxImage Render(OscilloscopeDiagramPanel* panel)
    {
        wxBitmap bitmap;
        panel->RenderToBitmap(bitmap);
        return bitmap.ConvertToImage();
    }

    // What the panel paints on screen.
    static wxImage Paint(OscilloscopeDiagramPanel* panel)
    {
        wxBitmap bitmap(panel->GetClientSize());
        {
            // The device context lives in its own block so that the bitmap is released from it
            // before the conversion; a bitmap that is still selected may not be readable on every
            // platform.
            wxMemoryDC dc(bitmap);
            panel->Draw(dc);
        }
        return bitmap.ConvertToImage();
    }

    // Handles the timer event within the call, so its redraws are already counted when Tick
    // returns, whether or not the real timer is running.
    static void Tick(OscilloscopeDiagramPanel* panel)
    {
        wxTimerEvent event(panel->GetTimer());
        panel->GetEventHandler()->ProcessEvent(event);
    }

    // The command goes to the frame, not to the panel. Command events travel from child to parent
    // and never down by themselves, so a panel answers only through a handler it has on the frame.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(event);
    }

    // Takes one pixel off every side to leave out the outline: 199 x 400 becomes 197 x 398. The
    // copy is needed because Deflate changes the rectangle it is called on.
    static wxRect Inside(const wxRect& rect) { return wxRect(rect).Deflate(1); }

    // Members are built before the constructor's body and destroyed after the destructor's, so the
    // settings store and the recorder are there for as long as the windows that use them.
    scopetest::ConfigStore m_config;
    lmtest::MessageRecorder m_messages;
    wxFrame* m_frame;
    wxPanel* m_holder;
};

TEST_F(DiagramPanelTest, TooNarrowShowsOnlyTheWhiteBackgroundWithItsOutline)
{
    Recording recording(64, 2);
    recording.AddSines(50);
    OscilloscopeDiagramPanel* panel = NewPanel(&recording.data, wxSize(199, 400));
    lmtest::SaveScreenshot(panel, wxT("scope_diagram_too_narrow"));
    const wxImage image = Render(panel);
    ASSERT_EQ(image.GetSize(), wxSize(199, 400));
    const wxRect all(0, 0, 199, 400);
    // All 78406 pixels inside the outline must be white, so a single pixel of grid, text or curve
    // would fail the test.
    EXPECT_EQ(CountPixels(image, Inside(all), *wxWHITE), static_cast<size_t>(197 * 398));
    // The outline is black or, where the corners are smoothed, nearly so.
    auto dark = [&image](int x, int y) {
        // Taking the largest of the three components means that all of them must be low; a strong
        // colour with only one high component does not pass as dark.
        return std::max({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}) <= 32;
    };
    for (int x = 0; x < 199; ++x)
        EXPECT_TRUE(dark(x, 0) && dark(x, 399)) << x;
    for (int y = 0; y < 400; ++y)
        EXPECT_TRUE(dark(0, y) && dark(198, y)) << y;
}

TEST_F(DiagramPanelTest, SixChannelsGiveFourLegendEntriesAndCurvesButSixValues)
{
    Recording recording(64, 6);
    recording.AddSines(50);
    OscilloscopeDiagramPanel* panel = NewPanel(&recording.data);
    lmtest::SaveScreenshot(panel, wxT("scope_diagram_six_channels"));
    const wxImage image = Render(panel);
    const auto& areas = panel->GetAreas();
    ASSERT_EQ(panel->GetLegendCount(), 4);
    for (uint32_t channel = 0; channel < 6; ++channel) {
        // Counts inside the diagram only, since the legend may use the channel colours as well and
        // would hide a missing curve.
        const size_t curve = CountPixels(image, Inside(areas.diagram), scopetest::ChannelColour(channel));
        if (channel < 4) {
            EXPECT_EQ(panel->GetLegendEntry(static_cast<int>(channel)).legendText,
                      wxString::Format(wxT("Ch%u: 1 V"), channel + 1));
            EXPECT_GT(curve, 100u) << channel;
        } else {
            EXPECT_EQ(curve, 0u) << channel;
        }
    }
    EXPECT_EQ(panel->GetLegendEntry(0).topText, wxT("5.00 V"));
    EXPECT_EQ(panel->GetLegendEntry(0).bottomText, wxT("-5.00 V"));

    // Over the first record the tool tip reads out every valid channel.
    panel->UpdateCursorInfo(wxPoint(areas.diagram.x + 1, areas.diagram.y + 10));
    // The expected text is put together from record 0 of all six channels, so channels 5 and 6
    // must appear although they have neither a legend entry nor a curve.
    wxString expected = wxT("Time = 0.00 s");
    for (uint32_t channel = 0; channel < 6; ++channel)
        expected += wxString::Format(wxT("\nCh%u = "), channel + 1) +
                    lmx::FormatDouble(recording.data.GetSampleValue(channel, 0), 2, -1, wxT("V"), wxT(" "),
                                      wxT(" "), wxString());
    EXPECT_EQ(panel->GetToolTipText(), expected);
}

TEST_F(DiagramPanelTest, HiddenChannelKeepsItsLegendCellAndDrawsNothing)
{
    Recording recording(64, 3);
    recording.AddSines(50);
    recording.data.SetChannelVisible(1, false);
    OscilloscopeDiagramPanel* panel = NewPanel(&recording.data);
    lmtest::SaveScreenshot(panel, wxT("scope_diagram_hidden_channel"));
    const wxImage image = Render(panel);
    const auto& areas = panel->GetAreas();
    EXPECT_EQ(panel->GetLegendCount(), 3);
    EXPECT_FALSE(panel->GetLegendEntry(1).shown);
    EXPECT_FALSE(areas.legendCells[1].IsEmpty());
    // Equal distances between the three cells show that the hidden channel's cell keeps its full
    // width and the third does not move up.
    EXPECT_EQ(areas.legendCells[2].x - areas.legendCells[1].x, areas.legendCells[1].x - areas.legendCells[0].x);
    // Searches the whole picture, so the hidden channel may leave no pixel of its colour in the
    // legend or beside the diagram either. The next check makes sure that its neighbour is still
    // drawn.
    EXPECT_EQ(CountPixels(image, wxRect(image.GetSize()), scopetest::ChannelColour(1)), 0u);
    EXPECT_GT(CountPixels(image, wxRect(image.GetSize()), scopetest::ChannelColour(2)), 100u);
}

TEST_F(DiagramPanelTest, GroundSymbolOnlyForZeroLinesInsideTheDiagram)
{
    Recording recording(64, 2);
    recording.AddSines(50);
    recording.data.SetChannelPosition(6, 1); // the zero line lies above the diagram
    OscilloscopeDiagramPanel* panel = NewPanel(&recording.data);
    lmtest::SaveScreenshot(panel, wxT("scope_diagram_zero_outside"));
    const wxImage image = Render(panel);
    const wxRect zeroColumn = panel->GetAreas().zeroSymbols;
    // The symbol is drawn in its channel's colour, so the two channels can be told apart within
    // the one column they share.
    EXPECT_GT(CountPixels(image, zeroColumn, scopetest::ChannelColour(0)), 5u);
    EXPECT_EQ(CountPixels(image, zeroColumn, scopetest::ChannelColour(1)), 0u);
}

TEST_F(DiagramPanelTest, RangeBarShowsTheVisiblePartOfTheDuration)
{
    Recording recording(64, 1);
    recording.AddSines(50);
    OscilloscopeDiagramPanel* panel = NewPanel(&recording.data);
    struct Case {
        double duration;
        bool rightEndFilled;
    };
    // The diagram shows 1 s, ten divisions of 0.1 s. Of a 10 s recording that is the first tenth,
    // so the right end of the bar stays empty; with a duration of 1 s the visible part fills the
    // bar, and a duration of 0 counts as full too.
    const Case cases[] = {{10.0, false}, {0.0, true}, {1.0, true}};
    for (const Case& c : cases) {
        recording.data.SetDuration(c.duration);
        const wxImage image = Paint(panel);
        const wxRect bar = panel->GetAreas().rangeBar;
        // A strip two pixels wide just inside the right end, kept two pixels away from the top and
        // bottom so that the bar's outline is not counted.
        const wxRect rightEnd(bar.GetRight() - 4, bar.y + 2, 2, bar.height - 4);
        const size_t grey = CountPixels(image, rightEnd, *wxLIGHT_GREY);
        // Compares two truth values: the strip must be grey throughout exactly when the case says
        // so. A partly filled strip counts as not filled.
        EXPECT_EQ(grey == static_cast<size_t>(rightEnd.width * rightEnd.height), c.rightEndFilled) << c.duration;
        EXPECT_GT(CountPixels(image, wxRect(bar.x + 2, bar.y + 2, 2, bar.height - 4), *wxLIGHT_GREY), 0u);
        // The exported or copied picture shows the recording without the bar, which only works on screen.
        const wxImage picture = Render(panel);
        EXPECT_EQ(CountPixels(picture, bar, *wxWHITE), static_cast<size_t>(bar.width * bar.height)) << c.duration;
    }
    recording.data.SetDuration(0.0);
    lmtest::SaveScreenshot(panel, wxT("scope_diagram_duration_zero"));
}

TEST_F(DiagramPanelTest, LeftOfTimeZeroOnlyTheSnappedTimeIsShown)
{
    Recording recording(64, 2);
    recording.AddSines(50);
    // The interval is deliberately no divisor of the division's 0.1 s, so the cursor falls between
    // two sample times and the snapping becomes visible in the text.
    recording.data.SetSampleInterval(0.03);
    recording.data.SetTimePosition(2); // time 0 lies two divisions right of the left edge
    OscilloscopeDiagramPanel* panel = NewPanel(&recording.data);
    lmtest::SaveScreenshot(panel, wxT("scope_diagram_before_time_zero"));
    const wxRect diagram = panel->GetAreas().diagram;

    // One division right of the left edge is -0.1 s: three intervals of 0.03 s before 0 is the nearest.
    panel->UpdateCursorInfo(wxPoint(diagram.x + diagram.width / 10, diagram.GetBottom() - 3));
    // The full text is compared, which also proves that no channel line follows: before time 0
    // there is no record to read a value from.
    EXPECT_EQ(panel->GetToolTipText(), wxT("Time = -0.09 s"));

    // Outside the diagram the tool tip goes away.
    panel->UpdateCursorInfo(wxPoint(diagram.x - 5, diagram.y + 5));
    // A null pointer means that the tool tip was removed, not just set to an empty text.
    EXPECT_EQ(panel->GetToolTip(), nullptr);
}

TEST_F(DiagramPanelTest, StartAndEndTimeLabelsShareOneForm)
{
    struct Case {
        double start;
        double end;
        const wchar_t* startLabel;
        const wchar_t* endLabel;
    };
    // One form serves both labels, so a start of 0 reads "0.00 s" beside an end of 1 s but "0:00"
    // beside 90 s. In the last case the end of 70 s turns the start of -30 s into "-0:30".
    const Case cases[] = {
        {0.0, 1.0, L"0.00 s", L"1.00 s"},
        {0.0, 90.0, L"0:00", L"1:30"},     // the end chose the clock form
        {-0.2, 0.8, L"-0.20 s", L"0.80 s"}, // truncated, not rounded down
        {-30.0, 70.0, L"-0:30", L"1:10"},
    };
    const lmx::DurationFormat format;
    for (const Case& c : cases) {
        wxString start;
        wxString end;
        OscilloscopeDiagramPanel::FormatTimeLabels(c.start, c.end, format, start, end);
        EXPECT_EQ(start, wxString(c.startLabel)) << c.end;
        EXPECT_EQ(end, wxString(c.endLabel)) << c.end;
    }
    Recording recording(64, 1);
    recording.AddSines(50);
    // Ten divisions of 9 s make the visible 90 s of the second case, so the screenshot shows the
    // clock form.
    recording.data.SetTimePerDivision(9.0);
    OscilloscopeDiagramPanel* panel = NewPanel(&recording.data);
    lmtest::SaveScreenshot(panel, wxT("scope_diagram_clock_labels"));
}

TEST_F(DiagramPanelTest, UpdateIntervalIsWrittenWhenMissingAndReadWhenPresent)
{
    Recording recording(64, 1);
    OscilloscopeDiagramPanel* first = NewPanel(&recording.data);
    // The fallback of -1 tells a missing entry from a written one: 100 can only come back if the
    // panel stored its default when it was made.
    EXPECT_EQ(m_config.Config().ReadLong(wxT("/LastRun/WndOscilloscopeDiagramPanel/UpdateInterval"), -1), 100);
    EXPECT_EQ(first->GetTimer().GetInterval(), 100);
    EXPECT_TRUE(first->GetTimer().IsRunning());

    // Written between the two panels, because the interval is read when a panel is created. The
    // second panel must take the 250 and leave the entry as it is.
    m_config.Config().Write(wxT("/LastRun/WndOscilloscopeDiagramPanel/UpdateInterval"), 250L);
    OscilloscopeDiagramPanel* second = NewPanel(&recording.data);
    EXPECT_EQ(second->GetTimer().GetInterval(), 250);
    EXPECT_EQ(m_config.Config().ReadLong(wxT("/LastRun/WndOscilloscopeDiagramPanel/UpdateInterval"), -1), 250);

    // Taking the data away stops the timer, and giving data back does not start it again. Code
    // that swaps the data in this way has to start the timer itself.
    second->SetScopeData(nullptr);
    EXPECT_FALSE(second->GetTimer().IsRunning());
    second->SetScopeData(&recording.data);
    EXPECT_FALSE(second->GetTimer().IsRunning());
}

TEST_F(DiagramPanelTest, TimerRedrawsOnChangesAndWhileRecordingAtTheDecimatedRate)
{
    struct Case {
        const char* name;
        double duration;
        unsigned records;
        lmx::ScopeData::ScopeState state;
        int redrawsIn12Ticks;
    };
    // Duration and number of records each slow the redraws on their own: 90 s or 10001 records
    // give every second tick, 1800 s or 20001 records every fourth. Two hours leave one redraw in
    // the 12 ticks. A finished recording gets none unless something changes.
    const Case cases[] = {
        {"finished, nothing changed", 1.0, 50, lmx::ScopeData::StateFinished, 0},
        {"short recording", 1.0, 50, lmx::ScopeData::StateRecording, 12},
        {"over a minute", 90.0, 50, lmx::ScopeData::StateRecording, 6},
        {"more than 10000 records", 1.0, 10001, lmx::ScopeData::StateRecording, 6},
        {"30 minutes", 1800.0, 50, lmx::ScopeData::StateRecording, 3},
        {"more than 20000 records", 1.0, 20001, lmx::ScopeData::StateRecording, 3},
        {"two hours", 7200.0, 50, lmx::ScopeData::StateRecording, 1},
    };
    for (const Case& c : cases) {
        Recording recording(c.records, 1);
        for (unsigned i = 0; i < c.records; ++i)
            recording.Add(i * 0.001, {0.5});
        recording.data.SetState(c.state);
        recording.data.SetDuration(c.duration);
        CountingPanel* panel = NewPanel(&recording.data);
        panel->GetTimer().Stop(); // only the driven ticks count
        // A redraw counts as drawn only once the panel is on screen; a loaded
        // machine may map the window only after several yields.
        ASSERT_TRUE(lmtest::YieldUntil([panel] { return panel->paints > 0; })) << c.name;
        // Setting a comment is a cheap way to mark the data as changed without touching the
        // records or the duration, on which the rate depends.
        recording.data.SetComment(wxT("start"));
        panel->redraws = 0;
        Tick(panel); // a change: one redraw, which restarts the shared tick count
        EXPECT_EQ(panel->redraws, 1) << c.name;
        // The count is shared by all panels, so ticks left over from the previous case would shift
        // this one. With the count at 0, the 12 ticks below start from the same point in every
        // case.
        EXPECT_EQ(OscilloscopeDiagramPanel::GetTickCounter(), 0u) << c.name;
        panel->redraws = 0;
        for (int tick = 0; tick < 12; ++tick)
            Tick(panel);
        EXPECT_EQ(panel->redraws, c.redrawsIn12Ticks) << c.name;

        // A change always redraws at the next tick.
        panel->redraws = 0;
        // Even at the slowest rate, where the next regular redraw may be many ticks away, one tick
        // must be enough to show a change.
        recording.data.SetComment(wxT("changed"));
        Tick(panel);
        EXPECT_EQ(panel->redraws, 1) << c.name;
        // Panel and recording are made anew for each case; the panel goes first because it points
        // to the recording's data, which ends with this pass of the loop.
        panel->Destroy();
    }
}

// A panel smaller than a readable picture hands on the picture at the least
// readable size; a larger one at its own size.
TEST_F(DiagramPanelTest, CopyPutsThePictureOnTheClipboard)
{
    Recording recording(64, 2);
    recording.AddSines(50);
    const wxSize least(OscilloscopeDiagramPanel::kPictureMinimumWidth, OscilloscopeDiagramPanel::kPictureMinimumHeight);
    // Width and height are raised separately: 300 x 700 becomes 800 x 700, so only the side that
    // is too short grows.
    const struct {
        wxSize client;
        wxSize picture;
    } cases[] = {{wxSize(400, 300), least}, {wxSize(900, 650), wxSize(900, 650)}, {wxSize(300, 700), wxSize(800, 700)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client.x);
        OscilloscopeDiagramPanel* panel = NewPanel(&recording.data, c.client);
        lmtest::SaveScreenshot(panel, wxT("scope_diagram_copied"));
        Command(OscilloscopeDiagramPanel::kIdCopy);
        ASSERT_TRUE(wxTheClipboard->Open());
        EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
        wxBitmapDataObject data;
        EXPECT_TRUE(wxTheClipboard->GetData(data));
        wxTheClipboard->Close();
        EXPECT_EQ(data.GetBitmap().GetSize(), c.picture);
        // The panel on the screen keeps the areas of its own size.
        EXPECT_LE(panel->GetAreas().diagram.GetRight(), panel->GetClientSize().x);
        // The copy command is sent to the frame, so the old panel must be gone before the next
        // case sends it, or two panels could answer.
        panel->Destroy();
        scopetest::Settle();
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(DiagramPanelTest, ImageExportWritesThePanelPictureAndRemembersTheFolder)
{
    Recording recording(64, 2);
    recording.AddSines(50);
    OscilloscopeDiagramPanel* panel = NewPanel(&recording.data, wxSize(420, 310));
    lmtest::SaveScreenshot(panel, wxT("scope_diagram_exported"));
    struct Case {
        int filterIndex;
        const char* file;
        wxBitmapType type;
    };
    const Case cases[] = {{0, "diagram.png", wxBITMAP_TYPE_PNG}, {1, "diagram.bmp", wxBITMAP_TYPE_BMP}};
    for (const Case& c : cases) {
        std::vector<scope::SaveFileRequest> asked;
        const wxString path = wxString::FromUTF8(m_config.Dir().File(c.file));
        scope::SaveFileAsker previous = scope::SetSaveFileAsker([&](const scope::SaveFileRequest& request) {
            asked.push_back(request);
            return scope::SaveFileAnswer{true, path, wxString::FromUTF8(m_config.Dir().Path()), c.filterIndex};
        });
        Command(OscilloscopeMenu::kIdExportImage);
        scope::SetSaveFileAsker(previous);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].message, wxT("Select image file"));
        EXPECT_EQ(asked[0].parent, panel);
        wxImage image;
        // Loading with a fixed type fails if the content has another format, so this checks what
        // was written and not just the name's ending.
        ASSERT_TRUE(image.LoadFile(path, c.type)) << c.file;
        // The panel has only 420 x 310 pixels, so the file shows that export enlarges the picture
        // to the least size just as copying does.
        EXPECT_EQ(image.GetSize(), wxSize(OscilloscopeDiagramPanel::kPictureMinimumWidth,
                                          OscilloscopeDiagramPanel::kPictureMinimumHeight));
    }
    // What is stored is the folder from the dialog's answer, not the path of the file.
    wxString stored;
    EXPECT_TRUE(m_config.Config().Read(wxT("/LastRun/WndOscilloscopeDiagramPanel/PathImageFiles"), &stored));
    EXPECT_EQ(stored, wxString::FromUTF8(m_config.Dir().Path()));
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(DiagramPanelTest, ImageThatCannotBeWrittenIsReportedAndTheOldFileStays)
{
    Recording recording(64, 2);
    recording.AddSines(50);
    OscilloscopeDiagramPanel* panel = NewPanel(&recording.data, wxSize(420, 310));
    lmtest::TempDir dir;
    const std::string target = dir.File("old.png");
    lmtest::WriteFileBytes(target, "old picture");
    scope::SaveFileAsker previous = scope::SetSaveFileAsker([&](const scope::SaveFileRequest&) {
        return scope::SaveFileAnswer{true, wxString::FromUTF8(target), wxString::FromUTF8(dir.Path()), 0};
    });
    {
        // Holds only within this block. The picture needs more than 64 bytes, so writing breaks
        // off with EFBIG; the limit is gone again before the checks below read the folder.
        lmtest::FileSizeLimit limit(64);
        panel->SaveImage();
    }
    scope::SetSaveFileAsker(previous);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), scope::GetFileWriteErrorText(wxString::FromUTF8(target), true, EFBIG));
    // The old content must survive in full, so a failed export may not have opened the target for
    // overwriting.
    EXPECT_EQ(lmtest::ReadFileBytes(target), "old picture");
    // With old.png as the only entry, the failed attempt has left no partial or temporary file
    // behind.
    EXPECT_EQ(lmtest::FolderEntries(dir.Path()), std::vector<std::string>{"old.png"});
}

TEST_F(DiagramPanelTest, CancelledImageExportWritesNothing)
{
    Recording recording(64, 1);
    OscilloscopeDiagramPanel* panel = NewPanel(&recording.data);
    // An answer with nothing filled in stands for a cancelled dialog. The folder must not be
    // remembered then, and no message may appear.
    scope::SaveFileAsker previous =
        scope::SetSaveFileAsker([](const scope::SaveFileRequest&) { return scope::SaveFileAnswer{}; });
    panel->SaveImage();
    scope::SetSaveFileAsker(previous);
    EXPECT_FALSE(m_config.Config().HasEntry(wxT("/LastRun/WndOscilloscopeDiagramPanel/PathImageFiles")));
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(DiagramPanelTest, ContextMenuHoldsCopyAndTheScopeCommands)
{
    Recording recording(64, 1);
    OscilloscopeDiagramPanel* panel = NewPanel(&recording.data);
    wxMenu menu;
    panel->AppendContextMenuItems(menu);
    std::vector<int> ids;
    for (const wxMenuItem* item : menu.GetMenuItems())
        ids.push_back(item->GetId());
    // Compares numbers and order at once. The ids are written out as literals, so renumbering a
    // command fails here even if its constant is changed everywhere else.
    EXPECT_EQ(ids, (std::vector<int>{5032, 6019, 6020, 6021}));
    EXPECT_EQ(menu.FindItem(5032)->GetItemLabel(), wxT("C&opy\tCTRL+C"));
}

// A long curve drawn whole and drawn from its column extremes covers the same pixels.
TEST_F(DiagramPanelTest, ReducedCurveDrawsTheSamePixelsAsTheWholeCurve)
{
    // 60000 points at 150 per column fill columns 0 to 399. The two waves reach at most 145 from
    // the middle at 150, so with the offset of 5 the curve stays inside the 420 x 320 bitmap.
    std::vector<wxPoint> points;
    for (int i = 0; i < 60000; ++i)
        points.emplace_back(i / 150, 150 + static_cast<int>(120 * std::sin(i * 0.0007) + 25 * std::sin(i * 0.37)));
    std::vector<wxPoint> reduced;
    // Fewer than 2000 of the 60000 points may remain, which is less than five per column on
    // average.
    scope::ReduceToColumnExtremes(points.data(), points.size(), reduced);
    ASSERT_LT(reduced.size(), points.size() / 30);

    auto draw = [](const std::vector<wxPoint>& curve) {
        wxBitmap bitmap(420, 320, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(*wxRED, 1, wxPENSTYLE_SOLID));
        scope::DrawCrispLines(dc, curve.data(), curve.size(), wxPoint(5, 5));
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    const wxImage whole = draw(points);
    const wxImage fromExtremes = draw(reduced);
    ASSERT_EQ(whole.GetSize(), fromExtremes.GetSize());
    size_t differing = 0;
    for (int y = 0; y < whole.GetHeight(); ++y)
        for (int x = 0; x < whole.GetWidth(); ++x)
            if (whole.GetRed(x, y) != fromExtremes.GetRed(x, y) || whole.GetGreen(x, y) != fromExtremes.GetGreen(x, y) ||
                whole.GetBlue(x, y) != fromExtremes.GetBlue(x, y))
                ++differing;
    EXPECT_EQ(differing, 0u);
    // Two blank pictures would also be equal; more than 400 red pixels show that a curve was
    // really drawn.
    EXPECT_GT(CountPixels(whole, wxRect(whole.GetSize()), *wxRED), 400u);
}

// Every column of the 420-pixel bitmaps below, drawn at an offset of 5.
constexpr scope::ShownColumns kWholeBitmap{-5, 414};

// A curve drawn as a column plot: the same pixels whole and reduced, every
// column filled from its lowest to its highest point, and nothing that the
// stroked polyline would not cover; a sparse curve stays one polyline.
TEST_F(DiagramPanelTest, ColumnPlotFillsEachColumnBetweenItsExtremes)
{
    auto draw = [](const std::vector<wxPoint>& curve, bool columns) {
        wxBitmap bitmap(420, 320, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(*wxRED, 1, wxPENSTYLE_SOLID));
        if (columns)
            scope::DrawColumnCurve(dc, curve.data(), curve.size(), wxPoint(5, 5), kWholeBitmap);
        else
            scope::DrawCrispLines(dc, curve.data(), curve.size(), wxPoint(5, 5));
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    auto isRed = [](const wxImage& image, int x, int y) {
        return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
    };
    struct Case {
        const char* name;
        int records;
        int perColumn; // records per pixel column, 0: one every third column
    };
    for (const Case& c : {Case{"dense", 60000, 150}, Case{"a few per column", 1600, 4}, Case{"sparse", 130, 0}}) {
        SCOPED_TRACE(c.name);
        std::vector<wxPoint> points;
        // The factor 150 / perColumn gives the slow wave the same step of 0.105 per column in both
        // column cases: 150 x 0.0007 and 4 x 0.02625. The sparse case has a perColumn of 0, which
        // std::max keeps out of the division.
        for (int i = 0; i < c.records; ++i)
            points.emplace_back(c.perColumn > 0 ? i / c.perColumn : 3 * i,
                                150 + static_cast<int>(120 * std::sin(i * 0.0007 * 150 / std::max(1, c.perColumn)) +
                                                       25 * std::sin(i * 0.37)));
        std::vector<wxPoint> reduced;
        scope::ReduceToColumnExtremes(points.data(), points.size(), reduced);
        const wxImage whole = draw(points, true);
        const wxImage fromExtremes = draw(reduced, true);
        const wxImage stroked = draw(points, false);
        size_t differing = 0;
        size_t strayed = 0;
        size_t painted = 0;
        for (int y = 0; y < whole.GetHeight(); ++y)
            for (int x = 0; x < whole.GetWidth(); ++x) {
                differing += isRed(whole, x, y) != isRed(fromExtremes, x, y);
                // Looks in one direction only: the column plot may leave out pixels that the
                // stroked line covers but may not add any.
                strayed += isRed(whole, x, y) && !isRed(stroked, x, y);
                painted += isRed(whole, x, y);
            }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(strayed, 0u);
        EXPECT_GT(painted, 300u);
        // For the sparse curve the counts must match as well. With no strayed pixel, that means
        // both drawings cover the same pixels.
        if (c.perColumn == 0) {
            EXPECT_EQ(painted, CountPixels(stroked, wxRect(stroked.GetSize()), *wxRED));
            continue;
        }
        // Every column from its lowest to its highest point.
        size_t gaps = 0;
        // Goes through the points in runs of equal x and collects the lowest and highest y of each
        // run. The first point always belongs to its own run, so end moves past begin and the loop
        // comes to an end.
        for (size_t begin = 0; begin < points.size();) {
            size_t end = begin;
            int low = points[begin].y;
            int high = low;
            while (end < points.size() && points[end].x == points[begin].x) {
                low = std::min(low, points[end].y);
                high = std::max(high, points[end].y);
                ++end;
            }
            for (int y = low; y <= high; ++y)
                gaps += !isRed(whole, points[begin].x + 5, y + 5);
            begin = end;
        }
        EXPECT_EQ(gaps, 0u);
    }
}

// A column plot far wider than the diagram, drawn for the diagram's columns
// and the few beside them, puts the same pixels into the diagram as the whole
// curve, and hands on no more columns than those and one beyond each side.
TEST_F(DiagramPanelTest, ColumnPlotDrawsOnlyTheShownColumnsWithTheSamePixelsThere)
{
    const wxRect diagram(50, 10, 300, 280);
    constexpr int kBeside = lmx::ScopeData::kColumnsBesideDiagram;
    const auto draw = [&](const std::vector<wxPoint>& curve, const scope::ShownColumns& shown, size_t& columns) {
        wxBitmap bitmap(420, 320, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(*wxRED, 1, wxPENSTYLE_SOLID));
        {
            // The clipper sits in its own block so that the clipping is lifted before the bitmap
            // is taken out of the device context.
            wxDCClipper clip(dc, diagram);
            columns = scope::DrawColumnCurve(dc, curve.data(), curve.size(), diagram.GetTopLeft(), shown);
        }
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    for (int perColumn : {40, 3}) {
        SCOPED_TRACE(perColumn);
        std::vector<wxPoint> points;
        // Makes 4000 columns, from -2000 to 1999, of which the diagram shows 300. That leaves long
        // stretches on both sides for the restricted drawing to skip.
        for (int i = 0; i < 4000 * perColumn; ++i) {
            // Now and then far above or below the diagram, so that steep lines cross it.
            const int jump = i % 97 == 0 ? 900 : i % 89 == 0 ? -900 : 0;
            points.emplace_back(i / perColumn - 2000,
                                140 + static_cast<int>(120 * std::sin(i * 0.003 / perColumn) + 9 * std::sin(i * 0.7)) +
                                    jump);
        }
        size_t wholeColumns = 0;
        size_t shownColumns = 0;
        // The limits lie far outside the curve's columns, so this call leaves nothing out and
        // serves as the reference.
        const wxImage whole = draw(points, {-1000000, 1000000}, wholeColumns);
        const wxImage shown = draw(points, {-kBeside, diagram.width - 1 + kBeside}, shownColumns);
        // Red and green are enough here, as the drawing is red on white and the two already differ
        // in green.
        size_t differing = 0;
        for (int y = 0; y < whole.GetHeight(); ++y)
            for (int x = 0; x < whole.GetWidth(); ++x)
                differing += whole.GetRed(x, y) != shown.GetRed(x, y) || whole.GetGreen(x, y) != shown.GetGreen(x, y);
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(CountPixels(shown, diagram, *wxRED), 300u);
        EXPECT_GT(wholeColumns, 3000u);
        // The shown range holds 300 columns plus kBeside on each side; the last 2 allow for one
        // further column at either end, which the lines entering from outside need.
        EXPECT_LE(shownColumns, static_cast<size_t>(diagram.width + 2 * kBeside + 2));
    }
}

// The column plot fills its spans with the pen's colour and leaves the device
// context as it found it: what is drawn after it still uses the context's own
// pen and brush (the panel draws several curves and its texts in one paint).
TEST_F(DiagramPanelTest, ColumnPlotLeavesThePenAndBrushOfTheDeviceContext)
{
    // Gives 100 columns of 20 points, with y from 60 to 98 in steps of 2. The odd rows hold no
    // point, so they turn red only if the spans are really filled.
    std::vector<wxPoint> points;
    for (int i = 0; i < 2000; ++i)
        points.emplace_back(i / 20, 60 + (i % 20) * 2);
    wxBitmap bitmap(200, 200, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(*wxRED, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(*wxGREEN_BRUSH);
        scope::DrawColumnCurve(dc, points.data(), points.size(), wxPoint(0, 0), {0, 199});
        // Lies to the right of the curve, which ends at column 99, so the two pixel counts below
        // cannot mix.
        dc.DrawRectangle(120, 120, 40, 40);
    }
    const wxImage image = bitmap.ConvertToImage();
    // Every column from 60 to 98 in red.
    EXPECT_EQ(CountPixels(image, wxRect(0, 60, 100, 39), *wxRED), 100u * 39u);
    // The rectangle after it: outlined with the red pen, filled with the green brush.
    EXPECT_EQ(CountPixels(image, wxRect(121, 121, 38, 38), *wxGREEN), 38u * 38u);
    // The outline of a 40 x 40 rectangle has 156 pixels; asking for 152 leaves room for corners
    // that are drawn differently.
    EXPECT_GE(CountPixels(image, wxRect(120, 120, 40, 40), *wxRED), 4u * 38u);
}

} // namespace
