// The actual-values frame and page on real documents of the test family.
#include "tests/src/shell/mainframefixture.h"
#include "tests/src/shell/viewframes_support.h"

#include "src/cockpit/actualvaluesframe.h"
#include "src/cockpit/controlitem.h"
#include "src/cockpit/controlitemerror.h"
#include "src/shell/mainframe/menurules.h"
#include "src/kit/inverterview.h"
#include "src/shell/mainframe/inverterviewmain.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxrefreshtimerctrl.h"
#include "common.wx/lmxstatusbar.h"

#include <wx/display.h>
#include <wx/menu.h>

#include <algorithm>
#include <wx/uiaction.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

namespace {

using lmtest::MainFrameTest;
using lmtest::Settle;
using lmtest::TestFamilyDocument;

// The number of items in each column sizer of the row, fixed columns first.
std::vector<size_t> ItemsPerColumn(wxBoxSizer* row)
{
    std::vector<size_t> counts;
    for (wxSizerItem* column : row->GetChildren()) {
        size_t items = 0;
        // Only windows count, so spacers and nested sizers inside a column leave the number
        // unchanged. Every entry of the row must itself be a sizer, because its GetSizer() is used
        // without a null check.
        for (wxSizerItem* child : column->GetSizer()->GetChildren())
            items += child->IsWindow() ? 1 : 0;
        counts.push_back(items);
    }
    return counts;
}

// Returns the first horizontal box sizer directly inside the page's sizer, or null. Items that
// hold a window have no sizer, and the cast of that null pointer simply skips them.
wxBoxSizer* RowOfPage(MainPanel* page)
{
    for (wxSizerItem* item : page->GetSizer()->GetChildren()) {
        auto* row = dynamic_cast<wxBoxSizer*>(item->GetSizer());
        if (row && row->GetOrientation() == wxHORIZONTAL)
            return row;
    }
    return nullptr;
}

// Whether the window holds the second-family hint.
bool HasHint(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        auto* text = dynamic_cast<wxStaticText*>(child);
        // The label must match exactly. The search goes down through all descendants, so the hint
        // is found however deeply it is nested.
        if ((text && text->GetLabel() == wxT("Drag values to My Controls for cyclic update!")) || HasHint(child))
            return true;
    }
    return false;
}

// Records the text commands that reach the main frame.
struct TextCommands {
    explicit TextCommands(wxWindow* frame)
    {
        // The handler keeps a pointer to this object, so the recorder must stay where it is while
        // text commands can arrive.
        frame->Bind(wxEventTypeTag<wxCommandEvent>(lmxEVT_COMMAND_TEXT), [this](wxCommandEvent& e) { texts.push_back(e.GetString()); });
    }
    std::vector<wxString> texts;
};

// Tests first call Open for a document with its main frame, then either OpenFrame for the separate
// frame or the main frame's page. Values that a test adds itself go in between, before the frame
// or page is built.
class ActualValuesTest : public MainFrameTest {
protected:
    // A drive (or, without port, a file) document with two identification
    // values and the given number of actual values, shown in a main frame.
    TestFamilyDocument* Open(int actualValues, const wxString& port = wxT("serial.zsp:COM3"),
                             TestFamilyDocument* doc = nullptr)
    {
        if (!doc)
            doc = new TestFamilyDocument;
        doc->SetDocumentTemplate(docTemplate);
        // The port string doubles as the file name of a drive document. With an empty port the
        // document gets a plain path and no device port, which makes it a file document.
        doc->SetFilename(port.empty() ? wxString(wxT("/tmp/drive.tst")) : port, false);
        if (!port.empty())
            doc->SetDevicePort(DevicePort(port));
        manager->AddDocument(doc);
        // These two ids belong to different fixed columns, which is why the expected column counts
        // in the tests below begin with 1, 1.
        lmtest::AddValue(*doc, 0x30005, 7);
        lmtest::AddValue(*doc, 0x90003, 8);
        lmtest::AddActualValues(*doc, actualValues);
        auto* view = new InverterViewMain;
        view->SetDocument(doc);
        view->OnCreate(doc, 0);
        Settle();
        return doc;
    }

    // Does not settle, so a caller can look at the frame before its first idle pass. The result is
    // null if the view's frame has another type, hence the ASSERT in the callers.
    ActualValuesFrame* OpenFrame(TestFamilyDocument* doc)
    {
        InverterView* view = CreateInverterView(doc, InverterView::ActualValues);
        return dynamic_cast<ActualValuesFrame*>(view->GetFrame());
    }

    lmtest::MessageRecorder messages;
};

TEST_F(ActualValuesTest, TheFrameSplitsTheActualValuesAfterTheFixedColumns)
{
    struct Case {
        int count;
        std::vector<size_t> columns;
    };
    // The first two numbers are the fixed columns. Up to 30 values make two columns, even when
    // both are empty; 31 values make three of 31 / 3 rounded up, so 11, 11 and the remaining 9.
    const Case cases[] = {{0, {1, 1, 0, 0}}, {30, {1, 1, 15, 15}}, {31, {1, 1, 11, 11, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TestFamilyDocument* doc = Open(c.count);
        ActualValuesFrame* frame = OpenFrame(doc);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(ItemsPerColumn(frame->GetRowSizer()), c.columns);
        // The fixed columns come first, then the actual values in their order.
        ASSERT_EQ(frame->GetItems().size(), static_cast<size_t>(2 + c.count));
        EXPECT_EQ(frame->GetItems()[0]->GetValueId(), 0x30005u);
        EXPECT_EQ(frame->GetItems()[1]->GetValueId(), 0x90003u);
        // With no actual values the list ends after index 1, so index 2 may only be read when
        // there are some.
        if (c.count > 0) {
            EXPECT_EQ(frame->GetItems()[2]->GetValueId(), 0x60001u);
        }
        if (c.count == 31)
            lmtest::SaveScreenshot(frame, wxT("actualvalues_frame_31"));
        // Closing and settling inside the loop lets pending window work finish before the next
        // case opens its own document.
        manager->CloseDocument(doc, true);
        Settle();
    }
}

TEST_F(ActualValuesTest, ThePageHoldsAtMost500ValuesPerColumn)
{
    TestFamilyDocument* doc = Open(1001);
    MainFrame* main = FrameOf(doc);
    main->ShowActualValuesPage();
    Settle();
    EXPECT_EQ(main->GetCurrentPageName(), wxT("ActualValues"));
    EXPECT_TRUE(main->GetCurrentPage()->NeedsUpdate());
    wxBoxSizer* row = RowOfPage(main->GetCurrentPage());
    ASSERT_NE(row, nullptr);
    // 1001 is two full columns and one value over, so it shows both the limit and the start of a
    // further column. The fixed columns stand apart from this split.
    EXPECT_EQ(ItemsPerColumn(row), (std::vector<size_t>{1, 1, 500, 500, 1}));
}

TEST_F(ActualValuesTest, APageWithoutActualValuesHasOnlyTheFixedColumns)
{
    TestFamilyDocument* doc = Open(0);
    MainFrame* main = FrameOf(doc);
    main->ShowActualValuesPage();
    Settle();
    // Unlike the frame, which keeps two empty columns for no values, the page adds none.
    EXPECT_EQ(ItemsPerColumn(RowOfPage(main->GetCurrentPage())), (std::vector<size_t>{1, 1}));
    lmtest::SaveScreenshot(main, wxT("actualvalues_page"));
}

// The error lists among the window's descendants.
size_t CountErrorLists(wxWindow* window)
{
    // The search also continues below a match, so a list nested in another one would be counted
    // too.
    size_t count = 0;
    for (wxWindow* child : window->GetChildren())
        count += (dynamic_cast<ControlItemError*>(child) ? 1 : 0) + CountErrorLists(child);
    return count;
}

// One error list decodes all four error words; the frame and the page show it once.
TEST_F(ActualValuesTest, TheFourErrorWordsShowAsOneErrorList)
{
    TestFamilyDocument* doc = Open(2);
    int groupIndex = 100;
    for (lmx::ParameterId word : {0x7008Du, 0x70075u, 0x70076u, 0x70077u})
        lmtest::AddValue(*doc, word, 0, groupIndex++);
    MainFrame* main = FrameOf(doc);
    wxCommandEvent show(wxEVT_MENU, cmd::ActualValues);
    main->ProcessWindowEvent(show);
    Settle();
    // The menu command returns no frame, so it is looked up through the document by its view name.
    auto* frame = dynamic_cast<ActualValuesFrame*>(doc->FindView(wxT("actValues"))->GetFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(CountErrorLists(frame), 1u);
    // Two identification values, two actual values and the one list.
    EXPECT_EQ(frame->GetItems().size(), 5u);
    lmtest::SaveScreenshot(frame, wxT("actualvalues_frame_one_error_list"));

    main->ShowActualValuesPage();
    Settle();
    EXPECT_EQ(CountErrorLists(main->GetCurrentPage()), 1u);
    lmtest::SaveScreenshot(main, wxT("actualvalues_page_one_error_list"));
}

// Many values make the frame taller than the screen: it opens inside the screen and scrolls.
TEST_F(ActualValuesTest, ATallFrameFitsTheScreenItOpensOn)
{
    // 150 values are above the two-column limit and make three columns of 50 rows.
    TestFamilyDocument* doc = Open(150);
    MainFrame* main = FrameOf(doc);
    wxCommandEvent show(wxEVT_MENU, cmd::ActualValues);
    main->ProcessWindowEvent(show);
    Settle();
    auto* frame = dynamic_cast<ActualValuesFrame*>(doc->FindView(wxT("actValues"))->GetFrame());
    ASSERT_NE(frame, nullptr);
    // The client area leaves out task bars and the like. The check takes the first display as the
    // one the frame opens on.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(screen.Contains(frame->GetScreenRect())) << frame->GetScreenRect().height << " > " << screen.height;
    // The content is taller than the window: the panel scrolls to it.
    EXPECT_GT(frame->GetPanel()->GetVirtualSize().y, frame->GetPanel()->GetClientSize().y);
    lmtest::SaveScreenshot(frame, wxT("actualvalues_frame_fits_screen"));
}

// A second-family drive is read once; the hint sends the user to the side bar.
TEST_F(ActualValuesTest, ASecondFamilyPageRequestsOnlyOnce)
{
    struct Case {
        TestFamilyDocument* doc;
        const wxChar* port;
        size_t requestsAfterTwoTicks;
    };
    // One round asks for three values, two for identification and one actual value. Two calls
    // therefore give 6 requests on a first-family drive, but 3 on a second-family one, where the
    // second call asks for nothing.
    const Case cases[] = {{new TestFamilyDocument, wxT("serial.zsp:COM3"), 6},
                          {new lmtest::SecondFamilyTestDocument, wxT("serial.axleassist:COM4"), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        Open(1, c.port, c.doc);
        MainFrame* main = FrameOf(c.doc);
        main->ShowActualValuesPage();
        // Drops the requests made while the page opened. No events are settled between here and
        // the count, so a timer tick cannot add to it.
        c.doc->ClearCalls();
        main->GetCurrentPage()->RequestValues();
        main->GetCurrentPage()->RequestValues();
        EXPECT_EQ(c.doc->CountCalls("RequestValue"), c.requestsAfterTwoTicks);
        EXPECT_EQ(HasHint(main->GetCurrentPage()), c.doc->IsSolmara());
        manager->CloseDocument(c.doc, true);
        Settle();
    }
}

TEST_F(ActualValuesTest, AFileFrameHasNoToolBarAndRefreshesOnceOnItsFirstIdlePass)
{
    TestFamilyDocument* doc = Open(2, wxString());
    doc->ClearCalls();
    ActualValuesFrame* frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetToolBar(), nullptr);
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
    ASSERT_NE(statusBar, nullptr);
    EXPECT_EQ(statusBar->GetConnectionState(), lmx::StatusBar::NoDevice);
    // Building the frame must not request anything yet; the first round comes with the events that
    // Settle runs.
    EXPECT_EQ(doc->CountCalls("RequestValue"), 0u);
    Settle();
    // The second pass gives a repeated refresh the chance to show up: it would lengthen the id
    // list and fail the exact comparison below.
    Settle();
    const std::vector<TestFamilyDocument::Call> requests = doc->CallsNamed("RequestValue");
    std::vector<lmx::ParameterId> ids;
    for (const auto& call : requests)
        ids.push_back(call.id);
    // Every item in list order, then the end of the round.
    EXPECT_EQ(ids, (std::vector<lmx::ParameterId>{0x30005, 0x90003, 0x60001, 0x60002, actualvalues::kRoundId}));
}

TEST_F(ActualValuesTest, ATickRequestsEveryItemThenTheRoundsEnd)
{
    TestFamilyDocument* doc = Open(1);
    doc->answers.connected = true;
    ActualValuesFrame* frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    Settle();
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
    frame->UpdateStatusBar();
    EXPECT_EQ(statusBar->GetConnectionState(), lmx::StatusBar::Connected);
    ASSERT_NE(frame->GetToolBar(), nullptr);
    auto* refresh = dynamic_cast<lmx::RefreshTimerCtrl*>(frame->GetToolBar()->FindControl(ActualValuesFrame::RefreshTimerId));
    ASSERT_NE(refresh, nullptr);
    EXPECT_DOUBLE_EQ(refresh->GetMinRefreshTime(), 0.2);

    doc->ClearCalls();
    wxCommandEvent tick(lmxEVT_REFRESH_TIMER_TICK, ActualValuesFrame::RefreshTimerId);
    // ProcessEvent handles the tick before it returns, so the requests can be read at once without
    // settling. As a command event the tick can travel from the control up its parents to the
    // frame.
    refresh->GetEventHandler()->ProcessEvent(tick);
    std::vector<lmx::ParameterId> ids;
    for (const auto& call : doc->CallsNamed("RequestValue"))
        ids.push_back(call.id);
    EXPECT_EQ(ids, (std::vector<lmx::ParameterId>{0x30005, 0x90003, 0x60001, actualvalues::kRoundId}));

    // The frame hears of the round's end.
    const InverterDocument::Listener round{frame, ActualValuesFrame::NotificationId, actualvalues::kRoundId};
    const auto& listeners = doc->GetListeners();
    // Exactly one entry may match in handler, notification id and value id together, so
    // registering twice fails as well.
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), round), 1);
    doc->NotifyParameterChanged(actualvalues::kRoundId);
    Settle();
    lmtest::SaveScreenshot(frame, wxT("actualvalues_frame_connected"));
}

TEST_F(ActualValuesTest, ASecondFamilyFrameShowsTheHintAndHasNoRefreshControl)
{
    auto* doc = new lmtest::SecondFamilyTestDocument;
    Open(2, wxT("serial.axleassist:COM4"), doc);
    ActualValuesFrame* frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetToolBar(), nullptr);
    // The tool bar itself remains and only the refresh control is left out, whereas a file frame
    // has no tool bar at all.
    EXPECT_EQ(frame->GetToolBar()->FindControl(ActualValuesFrame::RefreshTimerId), nullptr);
    EXPECT_TRUE(HasHint(frame->GetPanel()));
    lmtest::SaveScreenshot(frame, wxT("actualvalues_frame_second_family"));
}

TEST_F(ActualValuesTest, AddToSidebarPostsTheItemsIdToTheMainFrame)
{
    TestFamilyDocument* doc = Open(1);
    MainFrame* main = FrameOf(doc);
    TextCommands commands(main);
    ActualValuesFrame* frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    Settle();
    // Index 2 is the first entry after the two identification values, so it has the id 0x60001,
    // which is 393217 in the decimal form expected at the end.
    ControlItem* item = frame->GetItems()[2];
    // An item's rectangle is relative to its parent, and FindItemAt takes points in the same
    // coordinates. Context menu events carry screen positions, so the points are converted for
    // them below.
    const wxPoint inside = item->GetRect().GetPosition() + wxPoint(2, 2);
    EXPECT_EQ(frame->FindItemAt(inside), 2);
    EXPECT_EQ(frame->FindItemAt(wxPoint(-5, -5)), -1);

    // Outside every item no menu shows, and the command has no item to refer to.
    wxContextMenuEvent outside(wxEVT_CONTEXT_MENU, frame->GetId(), frame->GetPanel()->ClientToScreen(wxPoint(-5, -5)));
    frame->ProcessWindowEvent(outside);
    wxCommandEvent add(wxEVT_MENU, ActualValuesFrame::AddToSideBarId);
    frame->ProcessWindowEvent(add);
    Settle();
    EXPECT_TRUE(commands.texts.empty());

    // Over an item the menu shows; "Add to sidebar" is chosen, then Esc closes it.
    bool open = true;
    // Showing a menu blocks until it closes, so the choice has to be queued before the event that
    // opens it. Without the Escape key the call would not return.
    wxTheApp->CallAfter([&open, frame] {
        if (!open)
            return;
        wxCommandEvent choose(wxEVT_MENU, ActualValuesFrame::AddToSideBarId);
        frame->ProcessWindowEvent(choose);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    wxContextMenuEvent over(wxEVT_CONTEXT_MENU, frame->GetId(), frame->GetPanel()->ClientToScreen(inside));
    frame->ProcessWindowEvent(over);
    // If the queued call has not run by now, the Settle below runs it while this flag still
    // exists. It then does nothing, and the missing command fails the check.
    open = false;
    Settle();
    EXPECT_EQ(commands.texts, (std::vector<wxString>{wxT("add2sidebar(393217)")}));
}

TEST_F(ActualValuesTest, TheFrameLeavesItsDocumentWhenItCloses)
{
    TestFamilyDocument* doc = Open(1);
    ActualValuesFrame* frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    Settle();
    doc->NotifyParameterChanged(actualvalues::kRoundId);
    const size_t before = doc->GetListeners().size();
    frame->Close();
    // The frame and each of its three items have left the lists.
    EXPECT_EQ(doc->GetListeners().size(), before - 4);
    // The size alone could also drop because others left, so the frame is looked for by its
    // address too.
    for (const InverterDocument::Listener& listener : doc->GetListeners())
        EXPECT_NE(listener.handler, static_cast<wxEvtHandler*>(frame));
    Settle();
    EXPECT_EQ(doc->FindView(wxT("actValues")), nullptr);
}

} // namespace
