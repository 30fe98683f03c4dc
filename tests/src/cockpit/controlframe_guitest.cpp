// The control frame opened as the main frame's Control command opens it: the
// manual-control layout for the document's family, "Add to sidebar" on its
// items, its menus, and where it reopens.
#include "tests/src/shell/mainframefixture.h"
#include "tests/src/shell/viewframes_support.h"

#include "src/cockpit/controlframe.h"
#include "src/cockpit/controlitem.h"
#include "src/cockpit/controlitemsetpoint.h"
#include "src/cockpit/controlitemsetpointcontroller.h"
#include "src/kit/externalopen.h"
#include "src/cockpit/mainpanelwithcontrolitems.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxcommandevent.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

using lmtest::MainFrameTest;
using lmtest::Settle;
using lmtest::TestFamilyDocument;

// Drives the control frame through the main frame's own menu command and checks what the user
// would see. A test opens a drive with OpenDrive, which fills a document with the values the
// layout looks for, and ShowFrame then posts the command and finds the frame through the
// document's "control" view. Static helpers read item ids and spacer heights back out of the
// frame. Events are queued, so Settle has to run between an action and the check on it. The
// fixture's message recorder gathers the errors raised along the way.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
constexpr lmx::ParameterId kManualControl = 852059;
constexpr lmx::ParameterId kSetpoint = 852061;
constexpr lmx::ParameterId kOnOff = 852062;

// Access level 2 is set in the constructor, so it holds before a test opens its first document.
class ControlFrameTest : public MainFrameTest {
protected:
    ControlFrameTest() { SetAccessLevel(2); }

    // A drive of the first family (unless told otherwise) with the manual-control values.
    TestFamilyDocument* OpenDrive(bool setpoint = true, bool dravon = true)
    {
        // The two flags pick the layout: setpoint decides whether kSetpoint exists at all, and
        // dravon is the answer the document gives when its family is asked for. The answer and the
        // values are in place before Enter moves the document to StateReady.
        TestFamilyDocument* doc = OpenDocument();
        doc->answers.dravon = dravon;
        doc->AddControlValue(0, kManualControl, lm::Variant(0.0));
        doc->GetParameterVector()->SetProperty(kManualControl, wxT("spc is started"), lm::Variant(false), kAssign,
                                               nullptr);
        if (setpoint)
            doc->AddControlValue(0, kSetpoint, lm::Variant(0.0));
        doc->AddControlValue(0, kOnOff, lm::Variant(false));
        for (lmx::ParameterId id : {0x20005u, 0x20007u, 0xD0001u})
            lmtest::AddValue(*doc, id, 1);
        Enter(doc, InverterDocument::StateReady);
        return doc;
    }
    ControlFrame* ShowFrame(TestFamilyDocument* doc)
    {
        // The command is posted rather than processed here, so it takes effect during Settle;
        // looking for the view earlier would find none.
        wxPostEvent(FrameOf(doc), wxCommandEvent(wxEVT_MENU, cmd::Control));
        Settle();
        wxView* view = doc->FindView(wxT("control"));
        // Returns null when no view named "control" was made or when its frame is of another
        // class, so callers assert on the result before using it.
        return view ? dynamic_cast<ControlFrame*>(view->GetFrame()) : nullptr;
    }
    static std::vector<lmx::ParameterId> ItemIds(const ControlFrame& frame)
    {
        // Keeps the order of GetItems, which lets a test compare the layout's sequence and not
        // just its contents.
        std::vector<lmx::ParameterId> ids;
        for (ControlItem* item : frame.GetItems())
            ids.push_back(item->GetValueId());
        return ids;
    }
    // The heights of the spaces in the frame's first group.
    static std::vector<int> FirstGroupSpaces(const ControlFrame& frame)
    {
        // The panel's sizer holds one sizer per group as its items, so item 0 leads to the first
        // group. Spacers are picked out by IsSpacer; a group without any gives an empty vector.
        std::vector<int> spaces;
        wxSizer* grid = frame.GetPanel()->GetSizer();
        wxSizer* first = grid->GetItem(size_t{0})->GetSizer();
        for (wxSizerItem* entry : first->GetChildren())
            if (entry->IsSpacer())
                spaces.push_back(entry->GetSize().y);
        return spaces;
    }
    static void Command(wxWindow* window, int id)
    {
        // Sends the menu command straight to the window's handler, then settles so that work put
        // off until idle, such as the deletion of a closed frame, is done on return. After ExitId
        // the window pointer must not be used again.
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(command);
        Settle();
    }

    // Counts add up over a whole test, so a test with several cases has to compare against the
    // count taken before each case.
    lmtest::MessageRecorder messages;
};

TEST_F(ControlFrameTest, TheFrameShowsTheManualControlLayoutOfTheFamily)
{
    struct Case {
        const char* what;
        bool setpoint;
        bool dravon;
        std::vector<lmx::ParameterId> ids;
        std::vector<int> spaces;
        size_t errors;
    };
    // Leaving out the set-point also drops 0x20005 and the 20 pixel space from the first group. An
    // unknown family loses 0x20005 and 0x20007 but keeps the set-point with its space, and reports
    // one error. The ids are listed in display order.
    const Case cases[] = {
        {"first family", true, true, {kManualControl, 0x20005, kSetpoint, 0x20007, kOnOff, 0xD0001}, {20}, 0},
        {"without the set-point", false, true, {kManualControl, 0x20007, kOnOff, 0xD0001}, {}, 0},
        {"no known family", true, false, {kManualControl, kSetpoint, kOnOff, 0xD0001}, {20}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = messages.Count();
        TestFamilyDocument* doc = OpenDrive(c.setpoint, c.dravon);
        ControlFrame* frame = ShowFrame(doc);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(ItemIds(*frame), c.ids);
        EXPECT_EQ(FirstGroupSpaces(*frame), c.spaces);
        // This must stop the test on a mismatch, because LastMessage below is read on the strength
        // of the count.
        ASSERT_EQ(messages.Count() - before, c.errors);
        if (c.errors != 0) {
            EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E99998"))) << messages.LastMessage();
        }
        // kManualControl leads the list in every case, so item 0 is the controller whatever the
        // family.
        EXPECT_NE(dynamic_cast<ControlItemSetpointController*>(frame->GetItems()[0]), nullptr);
        if (c.setpoint) {
            // The set-point's index depends on the family: 0x20005 stands before it in the first
            // family, giving index 2, and without that item it moves up to 1.
            EXPECT_NE(dynamic_cast<ControlItemPCSetpoint*>(frame->GetItems()[c.dravon ? 2 : 1]), nullptr);
            // The frame keeps the size its layout gives it.
            EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
            EXPECT_FALSE(frame->HasFlag(wxMAXIMIZE_BOX));
            EXPECT_EQ(frame->GetClientSize(), frame->GetSizer()->GetMinSize()) << c.what;
        }
        if (c.dravon && c.setpoint)
            lmtest::SaveScreenshot(frame, wxT("controlframe"));
        // Closing the document ends the case, so the next one opens its frame from a fresh
        // document.
        manager->CloseDocument(doc, true);
        Settle();
    }
}

TEST_F(ControlFrameTest, RightClickingAnItemOffersAddToSidebar)
{
    TestFamilyDocument* doc = OpenDrive();
    ControlFrame* frame = ShowFrame(doc);
    ASSERT_NE(frame, nullptr);
    std::vector<wxString> commands;
    // Skip lets the command travel on to the main frame's own handlers; the lambda merely listens.
    FrameOf(doc)->Bind(wxEventTypeTag<wxCommandEvent>(lmxEVT_COMMAND_TEXT), [&commands](wxCommandEvent& e) {
        commands.push_back(e.GetString());
        e.Skip();
    });
    // The last item of the first family's layout is 0xD0001, and the assertion guards the id that
    // the expected command text is built on.
    ControlItem* io = frame->GetItems().back();
    ASSERT_EQ(io->GetValueId(), 0xD0001u);

    // Between the items there is nothing to offer.
    wxContextMenuEvent between(wxEVT_CONTEXT_MENU, frame->GetId(), frame->GetPanel()->ClientToScreen(wxPoint(1, 1)));
    between.SetEventObject(frame);
    frame->ProcessWindowEvent(between);
    Settle();
    EXPECT_TRUE(commands.empty());

    bool open = true;
    // Showing a popup menu blocks until it closes, so the choice has to be queued beforehand and
    // runs inside the menu's own loop. It sends the command and then Escape to dismiss the menu.
    // If no menu opens, the call runs later, in Settle, finds open false and does nothing, so
    // commands stays empty and the test fails.
    wxTheApp->CallAfter([&open, frame] {
        if (!open)
            return;
        wxCommandEvent choose(wxEVT_MENU, ControlFrame::AddToSideBarId);
        frame->ProcessWindowEvent(choose);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    wxContextMenuEvent over(wxEVT_CONTEXT_MENU, io->GetId(), io->ClientToScreen(wxPoint(3, 3)));
    over.SetEventObject(io);
    io->ProcessWindowEvent(over);
    open = false;
    Settle();
    // The id is written in decimal: 0xD0001 is 851969.
    EXPECT_EQ(commands, std::vector<wxString>{wxT("add2sidebar(851969)")});
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

TEST_F(ControlFrameTest, TheMenusExitAndOpenTheManuals)
{
    TestFamilyDocument* doc = OpenDrive();
    ControlFrame* frame = ShowFrame(doc);
    ASSERT_NE(frame, nullptr);
    // Without manuals there is no Help menu.
    wxMenuBar* menuBar = frame->GetMenuBar();
    ASSERT_EQ(menuBar->GetMenuCount(), 1u);
    EXPECT_EQ(menuBar->GetMenuLabel(0), wxT("&Control"));
    ASSERT_NE(menuBar->FindItem(ControlFrame::ExitId), nullptr);
    EXPECT_EQ(menuBar->FindItem(ControlFrame::ExitId)->GetItemLabel(), wxT("E&xit"));
    // Exit removes the view as well as the window, so the frame and menuBar pointers are stale
    // until they are fetched again below.
    Command(frame, ControlFrame::ExitId);
    EXPECT_EQ(doc->FindView(wxT("control")), nullptr);

    lmtest::TempDir dir;
    wxFileName::Mkdir(wxString(dir.File("manuals")));
    ASSERT_TRUE(lmtest::WriteFileBytes(dir.File("manuals/Guide.pdf"), "%PDF"));
    // The directory is set while no control frame is open; the frame shown next is the one
    // expected to have the Help menu.
    lmx::SetProgramDataDir(wxString(dir.Path()));
    std::vector<std::vector<wxString>> launched;
    // Replaces the real program start by a recorder that reports success, so no viewer is opened.
    // It refers to the local vector launched, and the empty launcher set at the end drops that
    // reference.
    external::SetLauncher([&](const std::vector<wxString>& arguments) {
        launched.push_back(arguments);
        return true;
    });
    frame = ShowFrame(doc);
    ASSERT_NE(frame, nullptr);
    menuBar = frame->GetMenuBar();
    ASSERT_EQ(menuBar->GetMenuCount(), 2u);
    ASSERT_NE(menuBar->FindItem(ControlFrame::ManualsId), nullptr);
    EXPECT_EQ(menuBar->FindItem(ControlFrame::ManualsId)->GetItemLabel(), wxT("&Manuals"));
    ASSERT_NE(menuBar->FindItem(ControlFrame::FirstManualId), nullptr);
    EXPECT_EQ(menuBar->FindItem(ControlFrame::FirstManualId)->GetItemLabel(), wxT("Guide.pdf"));
    Command(frame, ControlFrame::FirstManualId);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<wxString>{wxT("xdg-open"), wxString(dir.File("manuals/Guide.pdf"))}));
    external::SetLauncher({});
    lmx::SetProgramDataDir(wxString());
}

TEST_F(ControlFrameTest, TheItemsFollowANewDocument)
{
    TestFamilyDocument* first = OpenDrive();
    ControlFrame* frame = ShowFrame(first);
    ASSERT_NE(frame, nullptr);
    TestFamilyDocument* second = OpenDrive();
    // Both documents carry the same values; what changes is the document each item points to. The
    // frame is handed back to the first one at the end.
    frame->SetDocument(second);
    for (ControlItem* item : frame->GetItems())
        EXPECT_EQ(item->GetDocument(), second);
    frame->SetDocument(first);
}

TEST_F(ControlFrameTest, TheFrameReopensWhereItWasLeftWithTheSizeOfItsLayout)
{
    TestFamilyDocument* doc = OpenDrive();
    ControlFrame* frame = ShowFrame(doc);
    ASSERT_NE(frame, nullptr);
    const wxSize size = frame->GetSize();
    frame->Move(137, 91);
    Settle();
    // The position is read back instead of assuming (137, 91), since a window manager may adjust a
    // move.
    const wxPoint left = frame->GetPosition();
    Command(frame, ControlFrame::ExitId);
    frame = ShowFrame(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPosition(), left);
    EXPECT_EQ(frame->GetSize(), size);
}

} // namespace
