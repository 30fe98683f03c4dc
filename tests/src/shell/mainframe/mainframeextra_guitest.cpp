/*
 * Drives a real main frame through menu events, text commands and mouse double clicks, and checks
 * the frames, panes and dialogs that result. Most cases open a fake connected document with
 * OpenReady, send a command through Command, and let a ModalDriver answer the modal dialogs. A
 * changed access level replaces the frame objects, so the tests ask FrameOf for the current frame
 * after such a command instead of keeping the old pointer. The fixture closes the documents before
 * it clears the stored pane settings, because frames write those settings as they go.
 */
#include "tests/src/shell/mainframefixture.h"
#include "tests/src/shell/viewframes_support.h"

#include "src/comm/invertercommand.h"
#include "src/shell/dialogs/accessleveldialog.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/panes/taskbarpanel.h"
#include "tests/support/closedocuments.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/manualsfolder.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstatusbar.h"

#include <wx/choicdlg.h>
#include <wx/config.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

using lmtest::MainFrameTest;
using lmtest::ModalDriver;
using lmtest::Settle;
using lmtest::TestFamilyDocument;

namespace {

// A file of the test family that only users of level 3 and above may save.
class LevelThreeDocument : public TestFamilyDocument {
public:
    int GetDocumentAccessLevel() const override { return 3; }
};

// Keeps the order of DocFrame::GetFrames, which the rebuild test compares. Frames already marked
// for deletion are skipped, because a destroyed top-level window can stay listed until pending
// deletions have run.
std::vector<MainFrame*> OpenMainFrames()
{
    std::vector<MainFrame*> frames;
    for (lmx::DocFrame* frame : lmx::DocFrame::GetFrames()) {
        if (auto* main = dynamic_cast<MainFrame*>(frame); main && !main->IsBeingDeleted())
            frames.push_back(main);
    }
    return frames;
}

// ProcessEvent runs the handler before it returns, so a modal dialog opened by the command is over
// by then; Settle then handles what the handler left pending. The event carries no check state, so
// a test of a checkable item sets the mark itself first.
void Command(wxWindow* frame, int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(command);
    Settle();
}

void RunTextCommand(wxWindow* frame, const wxString& text)
{
    lmxCommandEvent command(text);
    frame->GetEventHandler()->ProcessEvent(command);
    Settle();
}

// The access-level dialog's step: choose the level and press the button.
ModalDriver::Step ChooseLevel(int level, int button = wxID_OK)
{
    // The step runs later, when the dialog opens, so level and button are captured by value.
    return [level, button](wxDialog* dialog) {
        auto* levels = static_cast<wxComboBox*>(dialog->FindWindow(AccessLevelDialog::ID_LEVELS));
        // Selections count from 0, so the level equal to kLowestChoice is entry 0 and the next
        // level is entry 1.
        levels->SetSelection(level - AccessLevelDialog::kLowestChoice);
        // OK goes through the real button and its handler. Any other code ends the dialog
        // directly, with the new level already selected, so a cancel case also shows that a
        // selection alone has no effect.
        if (button == wxID_OK)
            lmtest::PressButton(dialog, wxID_OK);
        else
            dialog->EndModal(button);
    };
}

// The window is dereferenced without a check, so the caller must pass a control that exists.
void DoubleClick(wxWindow* window)
{
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(click);
    Settle();
}

class MainFrameExtraTest : public MainFrameTest {
protected:
    // Frames keep their Window check marks in the settings when they go:
    // the next test starts with none stored.
    ~MainFrameExtraTest() override
    {
        // The order matters: a frame closed after the entries were deleted would store its marks
        // again for the next test.
        lmtest::CloseAllDocuments(*manager);
        for (const wxChar* key : {wxT("WndSideBar"), wxT("WndTaskBar")})
            wxConfigBase::Get()->DeleteEntry(wxString(wxT("/LastRun/WndMainFrame/")) + key);
    }

    // Builds a document of the given type with values and a view, and brings it to the ready
    // state. The state is entered last, so the view and its frame already exist and the connected
    // answer is already set when the document becomes ready.
    template <typename Document = TestFamilyDocument>
    Document* OpenReady(const wxString& port)
    {
        auto* doc = new Document;
        doc->SetDocumentTemplate(docTemplate);
        doc->SetFilename(port, false);
        doc->SetDevicePort(DevicePort(port));
        manager->AddDocument(doc);
        lmtest::AddActualValues(*doc, 2);
        lmtest::AddValue(*doc, 0x20001, 1);
        doc->answers.connected = true;
        auto* view = new InverterViewMain;
        view->SetDocument(doc);
        view->OnCreate(doc, 0);
        Settle();
        Enter(doc, InverterDocument::StateReady);
        return doc;
    }

    lmtest::RegisteredStandIns standIns;
    lmtest::MessageRecorder messages;
};

// The two frames differ in size, position and My Controls mark, and only the first gets a side bar
// name and a page, so a rebuild that mixed up their state would fail.
TEST_F(MainFrameExtraTest, ANewAccessLevelRebuildsEveryFrameWithItsDocumentAndLook)
{
    SetAccessLevel(2);
    TestFamilyDocument* first = OpenReady(wxT("serial.zsp:COM3"));
    TestFamilyDocument* second = OpenReady(wxT("serial.zsp:COM4"));
    MainFrame* oldFirst = FrameOf(first);
    MainFrame* oldSecond = FrameOf(second);
    ASSERT_NE(oldFirst, oldSecond);
    // Both wide enough for the whole tool bar, which a narrower frame widens to.
    oldFirst->SetSize(wxRect(10, 50, 1240, 610));
    oldSecond->SetSize(wxRect(20, 130, 1250, 640));
    oldSecond->GetMenuBar()->Check(cmd::MyControls, false);
    RunTextCommand(oldFirst, MakeTextCommandWithText(TextCommand::kSetSideBarName, wxT("Mine")));
    RunTextCommand(oldFirst, MakeTextCommandNoArgument(TextCommand::kActualValuesPanel));
    ASSERT_EQ(oldFirst->GetCurrentPageName(), wxT("ActualValues"));
    // Read back rather than taken from the SetSize calls, because the window system may grant a
    // different rectangle from the one requested.
    const wxRect firstRect = oldFirst->GetRect();
    const wxRect secondRect = oldSecond->GetRect();

    ModalDriver driver({ChooseLevel(4)});
    Command(oldFirst, cmd::AccessLevel);
    Settle();

    EXPECT_EQ(GetAccessLevel(), 4);
    EXPECT_EQ(driver.Opened(), std::vector<wxString>{wxT("AccessLevelDialog")});
    MainFrame* newFirst = FrameOf(first);
    MainFrame* newSecond = FrameOf(second);
    ASSERT_NE(newFirst, nullptr);
    ASSERT_NE(newSecond, nullptr);
    // The order counts too: the second document's frame is listed before the first's, although the
    // first document was opened earlier.
    EXPECT_EQ(OpenMainFrames(), (std::vector<MainFrame*>{newSecond, newFirst}));
    EXPECT_EQ(newFirst->GetDocument(), first);
    EXPECT_EQ(newSecond->GetDocument(), second);
    EXPECT_EQ(newFirst->GetView(), first->GetFirstView());
    EXPECT_EQ(newFirst->GetSize(), firstRect.GetSize());
    EXPECT_EQ(newSecond->GetSize(), secondRect.GetSize());
    EXPECT_EQ(newFirst->GetPosition(), firstRect.GetPosition());
    EXPECT_EQ(newSecond->GetPosition(), secondRect.GetPosition());
    EXPECT_TRUE(newFirst->GetMenuBar()->IsChecked(cmd::MyControls));
    EXPECT_FALSE(newSecond->GetMenuBar()->IsChecked(cmd::MyControls));
    EXPECT_EQ(newFirst->GetSideBarName(), wxT("Mine"));
    // The last page command is replayed on the new frame.
    EXPECT_EQ(newFirst->GetCurrentPageName(), wxT("ActualValues"));
    EXPECT_EQ(newFirst->GetLastPageCommand(), MakeTextCommandNoArgument(TextCommand::kActualValuesPanel));
    // The new frames are built for the new level: Disconnect is offered from level 3 on.
    EXPECT_NE(newSecond->GetMenuBar()->FindItem(cmd::Disconnect), nullptr);
    // The frame that gave the command was rebuilt last and has the focus.
    if (wxWindow* focus = wxWindow::FindFocus()) {
        // The focus usually sits on a child control, so its top-level parent is compared. With no
        // focused window in the program this check is skipped.
        EXPECT_EQ(wxGetTopLevelParent(focus), newFirst);
    }
    EXPECT_EQ(messages.Count(), 0u);
    lmtest::SaveScreenArea(newFirst->GetScreenRect(), wxT("mainframe_rebuilt"));
}

// Each step isolates one reason to do nothing: the first selects 5 while 3 is in force but
// cancels, the second presses OK on 3 itself. An unchanged frame pointer shows that no rebuild
// took place.
TEST_F(MainFrameExtraTest, CancelOrTheSameLevelChangesNothing)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenReady(wxT("serial.zsp:COM3"));
    MainFrame* frame = FrameOf(doc);
    for (ModalDriver::Step step : {ChooseLevel(5, wxID_CANCEL), ChooseLevel(3)}) {
        ModalDriver driver({step});
        Command(frame, cmd::AccessLevel);
        EXPECT_EQ(driver.Opened().size(), 1u);
        EXPECT_EQ(GetAccessLevel(), 3);
        EXPECT_EQ(FrameOf(doc), frame);
        EXPECT_EQ(OpenMainFrames(), std::vector<MainFrame*>{frame});
    }
}

// The document needs level 3. Going from 4 to 2 falls below it and disables saving; going from 2
// to 3 just reaches it and allows saving again.
TEST_F(MainFrameExtraTest, AfterARebuildBelowTheDocumentsLevelSavingIsDisabled)
{
    SetAccessLevel(4);
    auto* doc = OpenReady<LevelThreeDocument>(wxT("motor.tst"));
    ModalDriver driver({ChooseLevel(2)});
    Command(FrameOf(doc), cmd::AccessLevel);
    ASSERT_EQ(GetAccessLevel(), 2);
    EXPECT_FALSE(doc->saveAllowed);
    EXPECT_FALSE(doc->saveAsAllowed);
    // Fetched again because the command replaced the frame.
    MainFrame* frame = FrameOf(doc);
    // Menu items get their enabled state from update events, normally sent in idle time; this
    // forces them before the state is read.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(wxID_SAVE));
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(wxID_SAVEAS));

    driver.Add(ChooseLevel(3));
    Command(frame, cmd::AccessLevel);
    EXPECT_TRUE(doc->saveAllowed);
    EXPECT_TRUE(doc->saveAsAllowed);
}

TEST_F(MainFrameExtraTest, ChoosingTheCurrentLanguageDoesNothing)
{
    // The stored language is the one in use.
    const wxString stored = lmx::GetConfiguredLanguageId();
    // The last line of the test puts the stored id back. The checks between are EXPECTs, which
    // carry on after a failure; an ASSERT here could leave en_US set for later tests.
    lmx::SetLanguageId(wxT("en_US"));
    TestFamilyDocument* doc = OpenReady(wxT("serial.zsp:COM3"));
    MainFrame* frame = FrameOf(doc);
    ModalDriver driver({[](wxDialog* dialog) {
        // The list opens on the language in use; OK keeps it.
        lmtest::PressButton(dialog, wxID_OK);
    }});
    Command(frame, cmd::Language);
    EXPECT_EQ(driver.Opened().size(), 1u);
    EXPECT_EQ(FrameOf(doc), frame);
    EXPECT_EQ(OpenMainFrames(), std::vector<MainFrame*>{frame});
    lmx::SetLanguageId(stored);
}

TEST_F(MainFrameExtraTest, StatusBarFieldsAnswerADoubleClick)
{
    TestFamilyDocument* doc = OpenReady(wxT("serial.zsp:COM3"));
    MainFrame* frame = FrameOf(doc);
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
    // Cancelled, so the level stays as it was for the rest of the test.
    ModalDriver driver({ChooseLevel(2, wxID_CANCEL)});
    DoubleClick(statusBar->GetTextCtrl(field::AccessLevel));
    EXPECT_EQ(driver.Opened(), std::vector<wxString>{wxT("AccessLevelDialog")});

    doc->AddControlValue(0, 0xD005D, lm::Variant(0.0));
    doc->GetParameterVector()->SetProperty(0xD005D, wxT("manual override"), lm::Variant(true),
                                           lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    // The drive confirmed the control taken.
    doc->NoteControlReply(0xD005D, 0);
    // Updated twice on purpose: if each update connected the double click again, one click would
    // record the Control page twice.
    doc->UpdateAllViews();
    doc->UpdateAllViews();
    Settle();
    wxTextCtrl* notice = statusBar->GetTextCtrl(field::ManualOverride);
    ASSERT_NE(notice, nullptr);
    DoubleClick(notice);
    // Connected once, however often the frame followed the document.
    EXPECT_EQ(standIns.record.pages,
              (std::vector<std::pair<MainFrame::PageKind, int>>{{MainFrame::PageKind::Control, 0}}));
}

TEST_F(MainFrameExtraTest, ALevelTheProgramNeverStoresIsReportedOnce)
{
    // Two frames are built at this level but only one message is expected, so the second frame
    // must not repeat the report.
    SetAccessLevel(7);
    auto* first = new MainFrame(manager.get(), wxT("first"));
    auto* second = new MainFrame(manager.get(), wxT("second"));
    Settle();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E99998")));
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(second->GetStatusBar());
    EXPECT_EQ(statusBar->GetTextCtrl(field::AccessLevel)->GetValue(), wxString());
    // These frames have no document, so closing documents would not remove them. Destroy may defer
    // the deletion, and Settle lets it finish within the test.
    first->Destroy();
    second->Destroy();
    Settle();
}

TEST_F(MainFrameExtraTest, WindowItemsShowAndHideThePanes)
{
    TestFamilyDocument* doc = OpenReady(wxT("serial.zsp:COM3"));
    MainFrame* frame = FrameOf(doc);
    // The ready document came with the program's own task bar.
    EXPECT_NE(dynamic_cast<TaskBarPanel*>(frame->GetTaskBar()), nullptr);
    struct Row {
        int id;
        // A function rather than a pointer, because the commands create and remove the pane and it
        // must be looked up anew after each one.
        std::function<wxWindow*()> pane;
    };
    for (const Row& row : {Row{cmd::MyControls, [&] { return frame->GetSideBar(); }},
                           Row{cmd::Taskbar, [&] { return frame->GetTaskBar(); }}}) {
        SCOPED_TRACE(row.id);
        // Sets the mark as a user's click would before the command is sent.
        frame->GetMenuBar()->Check(row.id, true);
        Command(frame, row.id);
        EXPECT_NE(row.pane(), nullptr);
        if (row.id == cmd::Taskbar) {
            // The command made a task bar of its own.
            EXPECT_NE(dynamic_cast<TaskBarPanel*>(row.pane()), nullptr);
        }
        frame->GetMenuBar()->Check(row.id, false);
        Command(frame, row.id);
        EXPECT_EQ(row.pane(), nullptr);
    }
}

TEST_F(MainFrameExtraTest, TheProfinetNameOpensOnlyForDrivesThatKnowIt)
{
    TestFamilyDocument* doc = OpenReady(wxT("serial.zsp:COM3"));
    MainFrame* frame = FrameOf(doc);
    // One driver covers all the commands, and Opened collects the names in order. The empty list
    // after the first command shows that the drive without the feature got no dialog.
    ModalDriver driver;
    Command(frame, cmd::ProfinetName);
    EXPECT_TRUE(driver.Opened().empty());
    doc->SetFeature(L"FeatureProfiNetName", lm::Variant(true));
    Command(frame, cmd::ProfinetName);
    Command(frame, cmd::BluetoothName);
    Command(frame, wxID_ABOUT);
    EXPECT_EQ(driver.Opened(), (std::vector<wxString>{wxT("ProfinetNameDialog"), wxT("BluetoothNameDialog"),
                                                      wxT("AboutDialog")}));
    // The dialogs are gone once they closed.
    for (const char* name : {"ProfinetNameDialog", "BluetoothNameDialog", "AboutDialog"})
        for (wxWindow* child : frame->GetChildren())
            EXPECT_FALSE(child->IsKindOf(wxClassInfo::FindClass(name))) << name;
}

TEST_F(MainFrameExtraTest, AManualOpensWithTheDefaultApplication)
{
    lmtest::ManualsFolder manuals;
    auto* frame = new MainFrame(manager.get(), wxT("manuals"));
    Command(frame, cmd::FirstManual);
    Command(frame, cmd::FirstManual + 1);
    // Two commands were sent but one launch is expected, so the id after FirstManual must start
    // nothing.
    EXPECT_EQ(manuals.Launched(), (std::vector<std::vector<wxString>>{{wxT("xdg-open"), manuals.GuidePath()}}));
    frame->Destroy();
    Settle();
}

} // namespace
