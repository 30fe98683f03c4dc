// The Selection commands open each view of the document once and bring it
// forward afterwards; the side bar's and task bar's close buttons go through
// the Window commands.
#include "tests/src/shell/mainframefixture.h"
#include "tests/src/shell/viewframes_support.h"

#include "src/kit/inverterview.h"
#include "src/paramviews/parameterframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxcommandevent.h"

#include <wx/aui/framemanager.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <vector>

namespace {

using lmtest::CountingViewFrame;
using lmtest::MainFrameTest;
using lmtest::Settle;

class SelectionTest : public MainFrameTest {
protected:
    SelectionTest()
    {
        doc = OpenDocument();
        lmtest::AddActualValues(*doc, 2);
        Enter(doc, InverterDocument::StateReady);
        frame = FrameOf(doc);
        for (int kind = InverterView::Control; kind <= InverterView::LookupTable; ++kind) {
            m_programMakers.push_back(InverterView::GetFrameMaker(kind));
            InverterView::RegisterFrameMaker(kind, lmtest::MakeCountingFrame);
        }
    }
    ~SelectionTest() override
    {
        // The program's own makers again, for the tests that follow in this process.
        for (int kind = InverterView::Control; kind <= InverterView::LookupTable; ++kind)
            InverterView::RegisterFrameMaker(kind, m_programMakers[static_cast<size_t>(kind - InverterView::Control)]);
    }

    // Posts the menu command rather than handling it in place, then lets pending events run, so a
    // caller can check the result straight after the call.
    void Command(int id)
    {
        wxPostEvent(frame, wxCommandEvent(wxEVT_MENU, id));
        Settle();
    }

    // Counts every match instead of using FindView, whose single result could not show that a view
    // was opened twice.
    size_t CountViews(const wxString& name) const
    {
        size_t count = 0;
        for (wxList::compatibility_iterator node = doc->GetViews().GetFirst(); node; node = node->GetNext())
            count += static_cast<wxView*>(node->GetData())->GetViewName() == name ? 1 : 0;
        return count;
    }

    lmtest::RegisteredStandIns standIns;
    lmtest::MessageRecorder messages;
    lmtest::TestFamilyDocument* doc = nullptr;
    MainFrame* frame = nullptr;

private:
    // Slot 0 holds the maker of InverterView::Control; the slot of another kind is kind minus
    // Control.
    std::vector<InverterView::FrameMaker> m_programMakers;
};

TEST_F(SelectionTest, AnOpenViewIsBroughtForwardAndNeverOpenedTwice)
{
    struct Case {
        int command;
        const wxChar* view;
    };
    const Case cases[] = {
        {cmd::Control, wxT("control")},         {cmd::DeviceInfo, wxT("deviceInfo")},
        {cmd::ErrorState, wxT("errState")},     {cmd::Oscilloscope, wxT("oscilOnline")},
        {cmd::LookupTable, wxT("LookupTable")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // Frames opened by earlier cases stay alive, so the count is compared with its value at
        // the start of this case.
        const int framesBefore = CountingViewFrame::alive;
        Command(c.command);
        ASSERT_EQ(CountViews(c.view), 1u);
        auto* opened = dynamic_cast<CountingViewFrame*>(doc->FindView(c.view)->GetFrame());
        ASSERT_NE(opened, nullptr);
        // Minimising the frame makes the second command visible: it must restore this same frame
        // and leave both counts alone.
        opened->Iconize(true);

        Command(c.command);
        EXPECT_EQ(CountViews(c.view), 1u);
        EXPECT_EQ(CountingViewFrame::alive, framesBefore + 1);
        EXPECT_FALSE(opened->IsIconized());
    }
}

TEST_F(SelectionTest, AViewWhoseFrameIsNotPartOfTheProgramIsNotKept)
{
    // Without a maker the command has no frame to show, and the view made for it must not stay in
    // the document. The fixture's destructor registers the program's maker again.
    InverterView::RegisterFrameMaker(InverterView::DeviceInfo, nullptr);
    Command(cmd::DeviceInfo);
    EXPECT_EQ(CountViews(wxT("deviceInfo")), 0u);
    // Nor a parameter view while no parameter frame is registered.
    InverterViewParameter::RegisterFrameMaker(nullptr);
    Command(cmd::Parameter);
    EXPECT_EQ(CountViews(wxT("para")), 0u);
    // This maker lives outside the kinds that the fixture saves, so the test has to register it
    // again itself; the command then opens the view as usual.
    InverterViewParameter::RegisterFrameMaker(&ParameterFrame::Make);
    Command(cmd::Parameter);
    EXPECT_EQ(CountViews(wxT("para")), 1u);
}

TEST_F(SelectionTest, TheActualValuesFrameOpensOnce)
{
    InverterView::RegisterFrameMaker(InverterView::ActualValues, lmtest::MakeCountingFrame);
    Command(cmd::ActualValues);
    Command(cmd::ActualValues);
    EXPECT_EQ(CountViews(wxT("actValues")), 1u);
}

TEST_F(SelectionTest, OscilloscopeAndLookupTableFirstLeaveTheOscilloscopePage)
{
    for (int command : {cmd::Oscilloscope, cmd::LookupTable}) {
        SCOPED_TRACE(command);
        // Each round starts from the oscilloscope page, because the command of the round before
        // has switched the frame to Schematic.
        frame->ShowScopePage();
        ASSERT_TRUE(frame->IsScopePageShown());
        Command(command);
        EXPECT_FALSE(frame->IsScopePageShown());
        EXPECT_EQ(frame->GetCurrentPageName(), wxT("Schematic"));
    }
    // Other pages stay.
    frame->ShowLogPage();
    Command(cmd::Oscilloscope);
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Log"));
}

// A drive with lookup tables gets a tool of that name, and a click on it
// opens the Lookup Table window.
TEST_F(SelectionTest, TheLookupTableToolIsNamedForWhatItOpens)
{
    for (lmx::ParameterId id : {0x180001u, 0x190001u})
        doc->GetParameterVector()->SetValueULong(id, 0, nullptr);
    ASSERT_TRUE(doc->HasLookupTable());
    doc->answers.connected = true;
    // The document was already ready before its lookup tables existed. Leaving that state and
    // entering it again lets the frame react to the new facts and offer the tool.
    Enter(doc, InverterDocument::StateConnectingOnRequest);
    Enter(doc, InverterDocument::StateReady);
    wxToolBar* tools = frame->GetToolBar();
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(tools->FindById(cmd::LookupTable), nullptr);
    EXPECT_EQ(tools->FindById(cmd::LookupTable)->GetLabel(), wxT("Lookup Table"));
    EXPECT_EQ(tools->GetToolShortHelp(cmd::LookupTable), wxT("Show lookup table"));
    frame->Show();
    frame->Raise();
    Settle();
    lmtest::GrabWindow(frame);
    lmtest::SaveScreenArea(frame->GetScreenRect(), wxT("mainframe_lookuptable_tool"));

    // A click on the tool is imitated by an event sent to the tool bar itself, from where an
    // unhandled command event travels up to the frame.
    wxCommandEvent click(wxEVT_TOOL, cmd::LookupTable);
    click.SetEventObject(tools);
    tools->GetEventHandler()->ProcessEvent(click);
    Settle();
    EXPECT_EQ(CountViews(wxT("LookupTable")), 1u);
}

TEST_F(SelectionTest, ShowingTheOscilloscopePageClosesTheOscilloscopeFrame)
{
    Command(cmd::Oscilloscope);
    ASSERT_NE(doc->FindView(wxT("oscilOnline")), nullptr);
    frame->ShowScopePage();
    Settle();
    EXPECT_EQ(doc->FindView(wxT("oscilOnline")), nullptr);
    EXPECT_TRUE(frame->IsScopePageShown());
}

TEST_F(SelectionTest, APaneCloseButtonGoesThroughTheWindowCommand)
{
    struct Case {
        const wxChar* pane;
        // 0 stands for a pane whose close button has no command: the close is not vetoed and no
        // command follows.
        int command;
    };
    const Case cases[] = {{wxT("SideBar"), cmd::MyControls}, {wxT("TaskBar"), cmd::Taskbar}, {wxT("Other"), 0}};
    std::vector<int> posted;
    // These handlers run before the frame's own and do not call Skip, so the commands are recorded
    // without being carried out.
    for (int id : {cmd::MyControls, cmd::Taskbar})
        frame->Bind(wxEVT_MENU, [&posted](wxCommandEvent& e) { posted.push_back(e.GetId()); }, id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane);
        posted.clear();
        for (int id : {cmd::MyControls, cmd::Taskbar})
            frame->GetMenuBar()->Check(id, true);
        wxAuiPaneInfo pane;
        pane.Name(c.pane);
        wxAuiManagerEvent event(wxEVT_AUI_PANE_CLOSE);
        event.SetPane(&pane);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        // Closing is vetoed for the two panes that have a command, since the posted command does
        // that work instead.
        EXPECT_EQ(event.GetVeto(), c.command != 0);
        // The command arrives afterwards, once the docking manager is done.
        EXPECT_TRUE(posted.empty());
        Settle();
        EXPECT_EQ(posted, c.command ? std::vector<int>{c.command} : std::vector<int>{});
        // Only the item of the closed pane is unticked. For Other the command is 0, which equals
        // neither id, so both stay ticked.
        for (int id : {cmd::MyControls, cmd::Taskbar})
            EXPECT_EQ(frame->GetMenuBar()->IsChecked(id), id != c.command);
    }
}

} // namespace
