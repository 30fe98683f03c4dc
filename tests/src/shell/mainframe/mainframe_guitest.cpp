/*
 * Drives real main frames through their states and checks page, title, status bar and number of
 * frames after each step. The fixture supplies the document manager and helpers: OpenDocument
 * yields a document, FrameOf finds its frame, Enter puts the document into a connection state.
 * Settle follows actions whose effects may come later, such as showing or closing a window. State
 * is shared through the manager's document list and the static list of frames, so expected counts
 * hold only when a test starts without leftovers.
 */
#include "tests/src/shell/mainframefixture.h"

#include "src/kit/inverterview.h"
#include "src/kit/mainpanel.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/mainpanelconnect.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxversion.h"

#include <wx/app.h>
#include <wx/menu.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using lmtest::MainFrameTest;
using lmtest::Settle;

TEST_F(MainFrameTest, StartsOnTheWelcomePageWithTheFileMenu)
{
    MainFrame* frame = MainFrame::FindOrCreate(manager.get());
    frame->Show();
    Settle();
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Schematic"));
    ASSERT_NE(frame->GetCurrentPage(), nullptr);
    // The Schematic page serves with and without a drive, so the name alone does not prove the
    // welcome page; the missing document does.
    EXPECT_EQ(frame->GetCurrentPage()->GetDocument(), nullptr);
    EXPECT_EQ(frame->GetTitle(), PlainTitle());
    EXPECT_EQ(frame->GetSize(), wxSize(1000, 700));
    EXPECT_EQ(frame->GetMinSize(), wxSize(700, 500));
    EXPECT_NE(dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar()), nullptr);
    wxMenuBar* menuBar = frame->GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    // The wxID values are enumerators and 8049 is a plain int. Braced lists need one element type,
    // hence the int{} around each enumerator.
    for (int id : {int{wxID_OPEN}, int{wxID_CLOSE}, int{wxID_SAVE}, int{wxID_SAVEAS}, 8049, int{wxID_EXIT}})
        EXPECT_NE(menuBar->FindItem(id), nullptr) << id;
    // A frame without a document is handed out again, so a second call must not build another.
    EXPECT_EQ(MainFrame::FindOrCreate(manager.get()), frame);
    lmtest::SaveScreenshot(frame, wxT("mainframe_welcome"));
}

TEST_F(MainFrameTest, FollowsTheDocumentThroughConnectingReadingAndReady)
{
    lmtest::TestFamilyDocument* doc = OpenDocument();
    MainFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDocument(), doc);
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Schematic"));

    // Set before the state changes, so that the frame already finds this answer while it reacts to
    // Enter.
    doc->answers.dravon = true;
    Enter(doc, InverterDocument::StateConnectingAfterOpen);
    ASSERT_EQ(frame->GetCurrentPageName(), wxT("Connect"));
    auto* connect = dynamic_cast<MainPanelConnect*>(frame->GetCurrentPage());
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->GetMessage(), wxT("Trying to connect to '' device on port 'COM3' ..."));
    lmtest::SaveScreenshot(frame, wxT("mainframe_connecting"));

    Enter(doc, InverterDocument::StateReadingDevice);
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Schematic"));
    // Reading and ready both show Schematic. They differ in the page's document: null while values
    // are still being read, doc once the drive is ready.
    EXPECT_EQ(frame->GetCurrentPage()->GetDocument(), nullptr);
    EXPECT_EQ(dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar())->GetConnectionState(), lmx::StatusBar::Connected);

    Enter(doc, InverterDocument::StateReady);
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Schematic"));
    EXPECT_EQ(frame->GetCurrentPage()->GetDocument(), doc);
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
    EXPECT_NE(statusBar->GetTextCtrl(6043), nullptr);
    EXPECT_GT(doc->CountCalls("ShowActualState"), 0u);
}

// When the read begins the frame takes the connect page down with its
// container: both go, and the container, going itself, is not asked to close.
TEST_F(MainFrameTest, TheConnectPageLeavesWithItsContainerWhenTheReadBegins)
{
    lmtest::TestFamilyDocument* doc = OpenDocument();
    MainFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    doc->answers.dravon = true;
    Enter(doc, InverterDocument::StateConnectingAfterOpen);
    auto* connect = dynamic_cast<MainPanelConnect*>(frame->GetCurrentPage());
    ASSERT_NE(connect, nullptr);
    EXPECT_TRUE(connect->IsShown());
    wxWindow* container = connect->GetHostWindow();
    // Were the page its own host, the set below would hold one entry and could not show that two
    // windows went.
    ASSERT_NE(container, connect);
    std::set<wxWindow*> destroyed;
    int closeRequests = 0;
    // The cast gives both list elements the type wxWindow*, which the braced list needs.
    for (wxWindow* window : {container, static_cast<wxWindow*>(connect)}) {
        // Destroy events travel up to parent windows, so the container also hears of its
        // children's end. Comparing the event's object with the bound window keeps a child's event
        // from counting as the container's.
        window->Bind(wxEVT_DESTROY, [&destroyed, window](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == window)
                destroyed.insert(window);
            event.Skip();
        });
    }
    // Close() sends this event while Destroy() does not, so a count of 0 shows that the container
    // was taken down directly.
    container->Bind(wxEVT_CLOSE_WINDOW, [&closeRequests](wxCloseEvent& event) {
        ++closeRequests;
        event.Skip();
    });

    Enter(doc, InverterDocument::StateReadingDevice);
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Schematic"));
    // Both pointers dangle by now; they are compared as addresses and must not be dereferenced.
    EXPECT_EQ(destroyed, (std::set<wxWindow*>{container, connect}));
    EXPECT_EQ(closeRequests, 0);
    lmtest::SaveScreenshot(frame, wxT("mainframe_connect_left"));
}

TEST_F(MainFrameTest, AGivenUpConnectionIsReportedAndClosesOnlyItsOwnDocument)
{
    // Without the second family an automatic port that failed is given up too.
    for (InverterDocument::ConnectionState failed :
         {InverterDocument::StateEnded, InverterDocument::StateAutoPortFailed}) {
        SCOPED_TRACE(static_cast<int>(failed));
        lmtest::TestFamilyDocument* first = OpenDocument(wxT("serial.zsp:COM3"));
        lmtest::TestFamilyDocument* second = OpenDocument(wxT("serial.auto:COM4"));
        MainFrame* firstFrame = FrameOf(first);
        ASSERT_NE(FrameOf(second), firstFrame);
        // The manager's current document is the first one; the failure is the second's.
        first->GetFirstView()->Activate(true);

        // Created anew in each round, so the count of 1 covers this failure alone.
        lmtest::MessageRecorder recorder;
        Enter(second, failed);
        ASSERT_EQ(recorder.Count(), 1u);
        EXPECT_EQ(recorder.LastMessage(), wxT("E122 Cannot load data from Device!"));
        ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
        EXPECT_EQ(manager->GetDocumentsVector()[0], first);
        EXPECT_EQ(lmx::DocFrame::GetFrames().size(), 1u);
        EXPECT_EQ(FrameOf(first), firstFrame);
        // The first document is still open here. Without this the next round would start with it
        // and the counts of 1 would fail.
        manager->CloseDocuments(true);
        Settle();
    }
}

TEST_F(MainFrameTest, AFirstDocumentTakesTheFrameThatWaitsForOne)
{
    // The empty frame has to exist before OpenDocument, or there would be nothing for the document
    // to take over.
    MainFrame* frame = MainFrame::FindOrCreate(manager.get());
    frame->Show();
    Settle();
    lmtest::TestFamilyDocument* doc = OpenDocument();
    EXPECT_EQ(FrameOf(doc), frame);
    EXPECT_EQ(lmx::DocFrame::GetFrames().size(), 1u);
    EXPECT_EQ(frame->GetTitle(), manager->MakeFrameTitle(doc));
}

TEST_F(MainFrameTest, ASecondDocumentGetsAFrameOfItsOwnMovedDownAndRight)
{
    lmtest::TestFamilyDocument* first = OpenDocument(wxT("serial.zsp:COM3"));
    lmtest::TestFamilyDocument* second = OpenDocument(wxT("serial.zsp:COM4"));
    MainFrame* firstFrame = FrameOf(first);
    MainFrame* secondFrame = FrameOf(second);
    ASSERT_NE(firstFrame, secondFrame);
    // The offset is relative to the first frame: with that at (100, 80), the second belongs at
    // (130, 110).
    EXPECT_EQ(secondFrame->GetPosition(), firstFrame->GetPosition() + wxPoint(30, 30));
    EXPECT_EQ(secondFrame->GetDocument(), second);
}

TEST_F(MainFrameTest, ClosingTheLastDocumentBringsBackTheWelcomePage)
{
    lmtest::TestFamilyDocument* doc = OpenDocument();
    MainFrame* frame = FrameOf(doc);
    // Makes sure the title differs beforehand, so that the plain title at the end proves a change.
    EXPECT_NE(frame->GetTitle(), PlainTitle());
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    frame->GetEventHandler()->ProcessEvent(close);
    Settle();
    EXPECT_TRUE(manager->GetDocumentsVector().empty());
    ASSERT_EQ(lmx::DocFrame::GetFrames().size(), 1u);
    EXPECT_FALSE(frame->HasDocument());
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Schematic"));
    EXPECT_EQ(frame->GetCurrentPage()->GetDocument(), nullptr);
    EXPECT_EQ(frame->GetTitle(), PlainTitle());
}

TEST_F(MainFrameTest, FileCloseActsOnTheFramesOwnDocument)
{
    lmtest::TestFamilyDocument* first = OpenDocument(wxT("serial.zsp:COM3"));
    lmtest::TestFamilyDocument* second = OpenDocument(wxT("serial.zsp:COM4"));
    MainFrame* firstFrame = FrameOf(first);
    // Makes the other document current: a close that went by the manager's current document would
    // then remove the wrong one.
    second->GetFirstView()->Activate(true);
    ASSERT_EQ(manager->GetCurrentDocument(), second);

    // A new update event counts as not enabled, so a true result means a handler enabled the
    // command.
    wxUpdateUIEvent update(wxID_CLOSE);
    firstFrame->GetEventHandler()->ProcessEvent(update);
    EXPECT_TRUE(update.GetEnabled());
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    firstFrame->GetEventHandler()->ProcessEvent(close);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    EXPECT_EQ(manager->GetDocumentsVector()[0], second);
}

TEST_F(MainFrameTest, ClosingTheFrameClosesItsDocument)
{
    lmtest::TestFamilyDocument* first = OpenDocument(wxT("serial.zsp:COM3"));
    lmtest::TestFamilyDocument* second = OpenDocument(wxT("serial.zsp:COM4"));
    // False means the close is not forced, so it takes the ordinary path on which a handler may
    // refuse.
    FrameOf(second)->Close(false);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    EXPECT_EQ(manager->GetDocumentsVector()[0], first);
    EXPECT_EQ(lmx::DocFrame::GetFrames().size(), 1u);
}

namespace {

// A device window that records close requests and may refuse them.
class RecordingFrame : public wxFrame {
public:
    // The name becomes the window title, which is what the close handler logs. The log is kept by
    // reference and must outlive the frame.
    RecordingFrame(bool refuse, std::vector<wxString>& log, const wxString& name)
        : wxFrame(nullptr, wxID_ANY, name), m_refuse(refuse), m_log(log)
    {
        // The handler does not skip the event, so wxFrame's default closing does not run and an
        // agreeing frame has to destroy itself.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            m_log.push_back(GetTitle());
            if (m_refuse)
                event.Veto();
            else
                Destroy();
        });
    }

private:
    bool m_refuse;
    std::vector<wxString>& m_log;
};

class FramedView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    // Agrees without touching the frame, which leaves the frame's end to its own close handler or
    // to the test.
    bool OnClose(bool) override { return true; }
};

} // namespace

TEST_F(MainFrameTest, CloseViewFramesAsksTheOtherViewsInOrderUntilOneRefuses)
{
    lmtest::TestFamilyDocument* doc = OpenDocument();
    std::vector<wxString> asked;
    // SetDocument appends the view to the document's list, so the order of these calls is the
    // order in which the views are asked.
    auto addView = [&](const wxString& name, bool refuse) {
        auto* view = new FramedView;
        view->SetViewName(name);
        view->SetDocument(doc);
        view->SetFrame(new RecordingFrame(refuse, asked, name));
        return view;
    };
    addView(wxT("control"), false);
    wxView* refusing = addView(wxT("errState"), true);
    wxView* last = addView(wxT("actValues"), false);

    FrameOf(doc)->CloseViewFrames();
    // Traced: control agrees and is logged, errState is logged and vetoes, and the round ends
    // there. That makes two entries, and actValues is not asked.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], wxT("control"));
    EXPECT_EQ(asked[1], wxT("errState"));
    EXPECT_FALSE(last->GetFrame()->IsBeingDeleted());
    // Destroy() sends no close event, so it removes even the frame that refuses. The control frame
    // is left out because it destroyed itself when it agreed.
    for (wxView* view : {refusing, last})
        view->GetFrame()->Destroy();
}
