// The parameter window in its four modes, driven as a user would: menus and
// tool bar by mode, access level, family and port; the group filter and its
// memory per mode; the read and write commands while connected; automatic
// writing; new entries by number; the definition-file import and the manuals.
#include "tests/support/testpaths.h"
#include "src/paramviews/parameterframe.h"

#include "src/base/appservices.h"
#include "src/comm/deviceport.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/errortexts.h"
#include "src/kit/externalopen.h"
#include "src/kit/inverterview.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/paramviews/parametergrid.h"
#include "tests/support/canceledfiledialog.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxcombobox.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstatusbar.h"

#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Mode = ParameterFrame::FrameType;

// A first-family test document whose entries are real drive records.
class FrameDocument : public lmtest::TestFamilyDocument {
public:
    // The document keeps one DravonParameterObjectVector for its whole life; answers.dravon is
    // what it tells the window about its family. Tests flip that flag later, which changes the
    // answers but not the records held.
    FrameDocument() : TestFamilyDocument(new DravonParameterObjectVector) { answers.dravon = true; }
};

// Shared setup: one document in one manager, and at most one window made through Open. Windows
// made by CreateParameterView are not stored in frame, so CloseFrame does not touch them.
class ParameterFrameTest : public testing::Test {
protected:
    ParameterFrameTest()
    {
        lmx::SetResourcesDir(wxString::FromUTF8(lmtest::SourceResourcesDir()));
        // What an earlier test left under /LastRun must not reach this one; the group test, for
        // instance, expects a first window to start at group -1.
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        // Level 5 is what the menus for new entries and imports need; at 4 those items are
        // missing, as the level test below shows.
        SetAccessLevel(5);
        manager = std::make_unique<lmx::DocManager>();
        doc = new FrameDocument;
        manager->AddDocument(doc);
        doc->SetTitle(wxT("drive"));
    }
    ~ParameterFrameTest() override
    {
        // The window works on the document, so it goes first. The documents are closed next, and
        // Settle lets pending events run before the manager itself is released. Access level and
        // resource folder are global to the process and are put back last.
        CloseFrame();
        manager->CloseDocuments(true);
        lmtest::Settle();
        manager.reset();
        SetAccessLevel(2);
        lmx::SetResourcesDir(wxString());
    }

    // A parameter entry in a filter group; returns its filter group.
    int AddEntry(int index, int group)
    {
        const lmx::ParameterId id = doc->AddParameter(2, index, 0);
        // The filter group is read back from the document after "group" is set, since the group
        // box works with that number. Tests compare with the returned value instead of assuming it
        // equals the argument.
        doc->SetParameterProperty(id, wxT("group"), lm::Variant(int32_t{group}), false, nullptr, -1);
        // A new entry would otherwise count as changed, and the write and automatic-write tests
        // depend on a document without changes.
        doc->GetParameterVector()->MarkAllUnmodified(nullptr);
        return doc->GetPropertyLong(id, wxT("filter_group"), -1);
    }
    void BindToPort(bool connected)
    {
        // Port and connection are set apart, because the menus depend on the port and the enabled
        // state on the connection. Call this before Open: the tests expect the Device menu in
        // windows opened with a port already set.
        doc->SetDevicePort(DevicePort(wxT("serial.zsp:COM7")));
        doc->answers.connected = connected;
    }
    ParameterFrame* Open(Mode mode, int group = -1)
    {
        // The previous window is gone before the next is built, so a mode opened again has to take
        // its group from what was stored, not from a window still alive.
        CloseFrame();
        frame = new ParameterFrame(mode, group, doc, nullptr, nullptr, wxString());
        lmtest::Settle();
        return frame;
    }
    void CloseFrame()
    {
        if (!frame)
            return;
        // wxWidgets defers the deletion of a top-level window until the event loop is idle. The
        // pointer is cleared at once so that nobody uses the dying window, and Settle then lets
        // the deletion happen.
        frame->Destroy();
        frame = nullptr;
        lmtest::Settle();
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
        lmtest::Settle();
    }
    // Picks the entry of the group box as a user would.
    void ChooseGroup(int group)
    {
        lmx::ComboBox* box = frame->GetGroupBox();
        // A fatal failure leaves this helper but not the calling test, which goes on with the
        // group unchanged.
        ASSERT_TRUE(box->SelectValue(group)) << group;
        // The selection is made first and the event then carries the same index, so a handler sees
        // one choice whether it asks the box or the event.
        wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(box->GetSelection());
        box->GetEventHandler()->ProcessEvent(event);
    }
    wxString MenuTitles() const
    {
        // Mnemonics stay in the titles and a bar follows each one, as in "&Parameter|&Device|".
        // The closing bar lets a test ask with EndsWith for the last menu; a window without a menu
        // bar gives an empty text.
        wxString titles;
        if (wxMenuBar* bar = frame->GetMenuBar())
            for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                titles += bar->GetMenuLabel(i) + wxT("|");
        return titles;
    }
    bool HasMenuItem(int id) const { return frame->GetMenuBar() && frame->GetMenuBar()->FindItem(id); }

    // Declared first and so destroyed last: message boxes raised while the destructor closes
    // window and documents are still recorded.
    lmtest::MessageRecorder messages{wxID_NO};
    std::unique_ptr<lmx::DocManager> manager;
    // Handed to the manager in the constructor and closed through it, so it must not be deleted
    // here.
    FrameDocument* doc = nullptr;
    ParameterFrame* frame = nullptr;
};

TEST_F(ParameterFrameTest, EachModeHasItsNameCaptionMenusAndTools)
{
    AddEntry(1, 3);
    BindToPort(true);
    // The expected look of one mode: menus is compared with MenuTitles, and readHelp stays unused
    // where toolBar is false.
    struct Case {
        Mode mode;
        const char* window;
        const char* menus;
        int listMode;
        bool toolBar;
        const char* readHelp;
        bool autoWrite;
    };
    const Case cases[] = {
        {Mode::ParValue, "ParValue", "&Parameter|&Device|", ParameterGrid::ParValue, true,
         "Read everything from device", true},
        {Mode::ParAdmin, "ParAdmin", "&Parameter Administration|&Device|",
         ParameterGrid::ParAdmin, true, "Read parameters from device", false},
        {Mode::ParSelect, "ParSelect", "&Device|", ParameterGrid::ParSelect, false, "", false},
        {Mode::MMIAdmin, "MMIAdmin", "&MMI Administration|&Device|", ParameterGrid::MMIAdmin,
         true, "Read MMI data from device", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Open(c.mode);
        EXPECT_TRUE(frame->IsShown());
        EXPECT_EQ(frame->GetName(), c.window);
        EXPECT_EQ(MenuTitles(), c.menus);
        EXPECT_EQ(frame->GetGrid()->GetListMode(), c.listMode);
        EXPECT_EQ(frame->GetGrid()->GetDocument(), doc);
        EXPECT_EQ(frame->GetToolBar() != nullptr, c.toolBar);
        EXPECT_EQ(frame->GetAutoWriteBox() != nullptr, c.autoWrite);
        EXPECT_TRUE(HasMenuItem(ParameterFrame::kReadId));
        // The selection list has the menu item although it has no tool bar and therefore no
        // AutoWrite box, so this expectation differs from the autoWrite column.
        EXPECT_EQ(HasMenuItem(ParameterFrame::kAutoWriteMenuId), c.mode == Mode::ParValue || c.mode == Mode::ParSelect);
        if (wxToolBar* tools = frame->GetToolBar()) {
            EXPECT_EQ(tools->GetName(), wxT("toolbar"));
            for (int id : {int{wxID_SAVE}, 6010, int{ParameterFrame::kWriteId}, int{ParameterFrame::kReadId}})
                EXPECT_NE(tools->FindById(id), nullptr) << id;
            EXPECT_EQ(tools->GetToolShortHelp(ParameterFrame::kReadId), c.readHelp);
            ASSERT_NE(frame->GetGroupBox(), nullptr);
            EXPECT_EQ(frame->GetGroupBox()->GetId(), ParameterFrame::kGroupBoxId);
        }
        if (c.mode == Mode::ParValue) {
            EXPECT_EQ(frame->GetAutoWriteBox()->GetName(), wxT("check"));
            EXPECT_EQ(frame->GetAutoWriteBox()->GetLabel(), wxT(" AutoWrite"));
            EXPECT_FALSE(lmtest::SaveScreenshot(frame, wxT("parameterframe_parvalue")).empty());
        }
        if (c.mode == Mode::ParAdmin) {
            EXPECT_FALSE(lmtest::SaveScreenshot(frame, wxT("parameterframe_paradmin")).empty());
        }
    }
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

TEST_F(ParameterFrameTest, EntryAndImportItemsNeedDeveloperLevelAndTheFirstFamilyForParameters)
{
    struct Case {
        Mode mode;
        int level;
        bool secondFamily;
        bool items;
        const char* newText;
    };
    // The first two rows are the ones with the items. Lowering the level to 4 removes them in both
    // administrations, the second family removes them from the parameter administration, and the
    // value list lacks them even at level 5.
    const Case cases[] = {
        {Mode::ParAdmin, 5, false, true, "&New Parameter"},   {Mode::MMIAdmin, 5, false, true, "&New MMI-Entry"},
        {Mode::ParAdmin, 4, false, false, ""},                {Mode::MMIAdmin, 4, false, false, ""},
        {Mode::ParAdmin, 5, true, false, ""},                 {Mode::ParValue, 5, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " level " << c.level << (c.secondFamily ? " second" : ""));
        SetAccessLevel(c.level);
        // Both flags change together so that the document claims exactly one family in each row.
        doc->answers.solmara = c.secondFamily;
        doc->answers.dravon = !c.secondFamily;
        Open(c.mode);
        EXPECT_EQ(HasMenuItem(ParameterFrame::kNewEntryId), c.items);
        EXPECT_EQ(HasMenuItem(ParameterFrame::kImportId), c.items);
        if (c.items) {
            EXPECT_EQ(frame->GetMenuBar()->FindItem(ParameterFrame::kNewEntryId)->GetItemLabel(), c.newText);
        }
        // Without a port there is no Device menu and no read or write tool.
        EXPECT_FALSE(MenuTitles().Contains(wxT("&Device")));
        // The tool bar is used without a check because the modes in this table all have one; a
        // ParSelect row would need its own handling.
        EXPECT_EQ(frame->GetToolBar()->FindById(ParameterFrame::kReadId), nullptr);
    }
}

TEST_F(ParameterFrameTest, EachModeKeepsItsOwnGroupAndAGroupNoLongerOfferedFallsBackToAll)
{
    const int first = AddEntry(1, 3);
    const int second = AddEntry(2, 5);
    // With equal filter groups the steps below could not tell one mode's memory from the other's.
    ASSERT_NE(first, second);
    Open(Mode::ParValue);
    EXPECT_EQ(frame->GetGroup(), -1);
    ChooseGroup(second);
    EXPECT_EQ(frame->GetGroup(), second);
    EXPECT_EQ(frame->GetGrid()->GetFilterGroup(), second);
    // Index 1 is in the first group, so the filter leaves index 2 alone in the grid.
    EXPECT_EQ(frame->GetGrid()->GetIds(), std::vector<lmx::ParameterId>{ZSP::ParameterIndexToId(2)});
    Open(Mode::ParAdmin);
    // The value list has just stored the second group, yet the administration starts with all
    // entries: the memory is per mode.
    EXPECT_EQ(frame->GetGroup(), -1);
    ChooseGroup(first);
    Open(Mode::ParValue);
    EXPECT_EQ(frame->GetGroup(), second);
    EXPECT_EQ(frame->GetGroupBox()->GetSelectedValue(), second);
    EXPECT_EQ(frame->GetGrid()->GetFilterGroup(), second);
    // The selection list shows the group it is opened for.
    Open(Mode::ParSelect, first);
    EXPECT_EQ(frame->GetGroup(), first);
    EXPECT_EQ(frame->GetGrid()->GetFilterGroup(), first);
    // The stored group's entries are gone: all are shown.
    doc->GetParameterVector()->Remove(ZSP::ParameterIndexToId(2));
    // Index 1 is still there, so the first group is still offered, but the value list had stored
    // the second. With index 2 removed that group has no entries, and the result is -1 rather than
    // some other group.
    Open(Mode::ParValue);
    EXPECT_EQ(frame->GetGroup(), -1);
    EXPECT_EQ(frame->GetGroupBox()->GetSelectedValue(), -1);
}

TEST_F(ParameterFrameTest, ReadAndWriteAreEnabledExactlyWhileTheDocumentIsConnected)
{
    BindToPort(false);
    Open(Mode::ParValue);
    // True when tool and menu item are both enabled, so in the connected pass one lagging behind
    // the other fails the test.
    auto enabled = [this](int id) {
        return frame->GetToolBar()->GetToolEnabled(id) && frame->GetMenuBar()->IsEnabled(id);
    };
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
    ASSERT_NE(statusBar, nullptr);
    // The first pass checks the state the window opened in, the other two the change to connected
    // and back.
    for (bool connected : {false, true, false}) {
        doc->answers.connected = connected;
        // Changing the answer alone does not tell the window; this call makes it look again, and
        // tools, menu and status bar are checked right after it.
        frame->UpdateStatusBar();
        EXPECT_EQ(enabled(ParameterFrame::kReadId), connected);
        EXPECT_EQ(enabled(ParameterFrame::kWriteId), connected);
        EXPECT_EQ(statusBar->GetConnectionState(),
                  connected ? lmx::StatusBar::Connected : lmx::StatusBar::Disconnected);
    }
}

TEST_F(ParameterFrameTest, ReadRunsTheModesReadDialogAndThenShowsWhatTheDocumentHolds)
{
    AddEntry(1, 3);
    BindToPort(true);
    for (Mode mode : {Mode::ParValue, Mode::MMIAdmin}) {
        SCOPED_TRACE(mode);
        Open(mode);
        // Calls made while the window opened must not be counted as part of the read.
        doc->ClearCalls();
        // Added after the window was built, so the grid and the group box can show it only if the
        // window refreshes after the read.
        const int entry = AddEntry(2, 5);
        lmtest::ModalDriver driver;
        Command(ParameterFrame::kReadId);
        EXPECT_EQ(driver.Opened().size(), 1u);
        // The parameter read collects the document's read list; the MMI read walks the entries itself.
        EXPECT_EQ(doc->CountCalls("CollectReadIds"), mode == Mode::ParValue ? 1u : 0u);
        if (mode == Mode::ParValue) {
            EXPECT_NE(frame->GetGrid()->FindRow(ZSP::ParameterIndexToId(2)), -1);
            // Here SelectValue serves as a question: it succeeds when the box offers the group.
            // The box is then put back to all entries.
            EXPECT_TRUE(frame->GetGroupBox()->SelectValue(entry));
            frame->GetGroupBox()->SelectValue(-1);
        }
        // The next pass adds index 2 again and needs it to be free.
        doc->GetParameterVector()->Remove(ZSP::ParameterIndexToId(2));
    }
}

TEST_F(ParameterFrameTest, WriteAsksForTheModesSelectionWhenNothingWasChanged)
{
    AddEntry(1, 3);
    BindToPort(true);
    const std::pair<Mode, const wxChar*> cases[] = {{Mode::ParValue, wxT("writeValuesQuestion")},
                                                    {Mode::ParAdmin, wxT("writeParameterQuestion")},
                                                    {Mode::MMIAdmin, wxT("writeMMIQuestion")}};
    for (const auto& [mode, question] : cases) {
        SCOPED_TRACE(question);
        Open(mode);
        messages.Clear();
        Command(ParameterFrame::kWriteId);
        // AddEntry left the entry unmodified, so there are no changes to send and the window has
        // to ask. Exactly one question is expected, with the text of its own mode.
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.LastMessage(), GetApplicationText(question));
    }
}

TEST_F(ParameterFrameTest, TheAutoWriteBoxAndMenuItemFollowTheDocument)
{
    BindToPort(true);
    Open(Mode::ParValue);
    wxCheckBox* box = frame->GetAutoWriteBox();
    // SetValue sends no event in wxWidgets, so the click is sent by hand, with 1 for checked.
    box->SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    click.SetInt(1);
    box->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(doc->IsAutoWrite());
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ParameterFrame::kAutoWriteMenuId));
    // Nothing was changed, so nothing is written and nothing asked.
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    wxCommandEvent menu(wxEVT_MENU, ParameterFrame::kAutoWriteMenuId);
    // The event's number is what IsChecked reports, so 0 means switched off. It goes through the
    // menu this time, and the box has to follow the document without being touched.
    menu.SetInt(0);
    frame->GetEventHandler()->ProcessEvent(menu);
    EXPECT_FALSE(doc->IsAutoWrite());
    EXPECT_FALSE(box->GetValue());
}

TEST_F(ParameterFrameTest, NewEntriesAreCheckedCreatedAndShownAtTheEnd)
{
    AddEntry(1, 3);
    // An empty error means the number is accepted; created is 0 where no new entry is expected.
    struct Case {
        Mode mode;
        const char* typed;
        const char* error;
        lmx::ParameterId created;
    };
    // 4294967296 is 2^32, too large for 32 bits, and counts as invalid input; smaller numbers out
    // of range count as an invalid index. Cut to 16 bits, 65548 would become 12, -65535 would
    // become 1 and 65541 would become 5. The last two exist by then, so cutting them would show up
    // as E502 instead of E503. Keep the order of the rows: 65548 has to come before 12 is created,
    // 65541 after 5.
    const Case cases[] = {
        {Mode::ParAdmin, "abc", "E501 Invalid input!", 0},
        {Mode::ParAdmin, "4294967296", "E501 Invalid input!", 0},
        {Mode::ParAdmin, "481", "E503 Invalid index!", 0},
        {Mode::ParAdmin, "1", "E502 Index already exists!", 0},
        // Numbers the id's 16 bits cannot hold are refused, never cut to another index.
        {Mode::ParAdmin, "65548", "E503 Invalid index!", 0},
        {Mode::ParAdmin, "-65535", "E503 Invalid index!", 0},
        {Mode::ParAdmin, "12", "", ZSP::ParameterIndexToId(12)},
        {Mode::MMIAdmin, "1024", "E503 Invalid index!", 0},
        {Mode::MMIAdmin, "5", "", ZSP::MMIIndexToId(5)},
        {Mode::MMIAdmin, "65541", "E503 Invalid index!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The window stays open while the mode is the same, so several entries in a row are tried
        // on one window; at the start there is none yet.
        if (!frame || frame->GetMode() != c.mode)
            Open(c.mode);
        messages.Clear();
        lmtest::ModalDriver driver({[&](wxDialog* dialog) {
            auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->GetTitle(), wxT("New Entry"));
            entry->SetValue(wxString::FromUTF8(c.typed));
            lmtest::PressButton(entry, wxID_OK);
        }});
        Command(ParameterFrame::kNewEntryId);
        // The first character decides: a terminating zero means no message is expected.
        EXPECT_EQ(messages.Count(), *c.error ? 1u : 0u);
        if (*c.error) {
            EXPECT_EQ(messages.LastMessage(), c.error);
        }
        if (c.created) {
            EXPECT_TRUE(doc->ParameterExists(c.created));
            EXPECT_EQ(frame->GetGrid()->GetIds().back(), c.created);
            // Rows count from 0, so the last is the number of rows less one. The false accepts a
            // cell that is partly in view.
            const int row = frame->GetGrid()->GetNumberRows() - 1;
            EXPECT_TRUE(frame->GetGrid()->IsVisible(row, 0, false));
        }
    }
    lmtest::SaveScreenshot(frame, wxT("parameterframe_newentry"));
    // A second-family document decides itself which numbers it takes.
    doc->answers.dravon = false;
    // The same 481 that a first-family document refused above now has to be created.
    Open(Mode::ParAdmin);
    lmtest::ModalDriver driver({[](wxDialog* dialog) {
        dynamic_cast<wxTextEntryDialog*>(dialog)->SetValue(wxT("481"));
        lmtest::PressButton(dialog, wxID_OK);
    }});
    Command(ParameterFrame::kNewEntryId);
    EXPECT_TRUE(doc->ParameterExists(ZSP::ParameterIndexToId(481)));
}

TEST_F(ParameterFrameTest, TheImportRemembersItsFolderAndShowsTheNewEntries)
{
    lmtest::TempDir dir;
    // The part after the index, shared by the data rows. With the heading as row 1, index 0 is row
    // 2, 33 is row 3 and 70000 is row 4, which is the row the message names.
    const std::string row = ";3;1;2;1;0;7;Name;User;rpm;0;100;4;5\n";
    const std::string path = dir.File("quillset.csv");
    lmtest::WriteFileBytes(path, "PLK;a;b;c;d;e;f;g;h;i;j;k;l;m\n0" + row + "33" + row + "70000" + row);
    for (Mode mode : {Mode::ParAdmin, Mode::MMIAdmin}) {
        SCOPED_TRACE(mode);
        Open(mode);
        {
            lmtest::CanceledFileDialog files;
            Command(ParameterFrame::kImportId);
            ASSERT_EQ(files.opened, 1);
            EXPECT_EQ(files.title, mode == Mode::ParAdmin ? wxT("Select Quillset file") : wxT("Select HMI config file"));
            EXPECT_TRUE(files.wildcard.StartsWith(mode == Mode::ParAdmin ? wxT("Quillset files") : wxT("HMI config files")))
                << files.wildcard;
            EXPECT_TRUE(files.wildcard.Contains(wxT("*.csv")));
            EXPECT_TRUE(files.style & wxFD_FILE_MUST_EXIST);
        }
        messages.Clear();
        // The dialog is cancelled in this test, so the chosen file is passed in directly. The bad
        // last row must give one message and must not undo the rows before it.
        frame->ImportChosenFile(wxString::FromUTF8(path));
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.LastMessage(), wxT("E602 Invalid index '70000' in row '4'"));
        // The same file serves both modes: 33 becomes a parameter id in one and an MMI id in the
        // other.
        const lmx::ParameterId created =
            mode == Mode::ParAdmin ? ZSP::ParameterIndexToId(33) : ZSP::MMIIndexToId(33);
        EXPECT_NE(frame->GetGrid()->FindRow(created), -1);
        lmtest::CanceledFileDialog files;
        Command(ParameterFrame::kImportId);
        // The dialog has to start in the folder of the file just imported.
        EXPECT_EQ(files.directory, wxString::FromUTF8(dir.Path()));
    }
    lmtest::SaveScreenshot(frame, wxT("parameterframe_mmiadmin_import"));
}

TEST_F(ParameterFrameTest, TheHelpMenuListsTheManualsAndOpensThem)
{
    lmtest::TempDir dir;
    // The temporary folder has no "manuals" folder yet, so the first window must come without a
    // Help menu.
    lmx::SetProgramDataDir(wxString::FromUTF8(dir.Path()));
    Open(Mode::ParValue);
    EXPECT_FALSE(MenuTitles().Contains(wxT("&Help")));
    wxMkdir(wxString::FromUTF8(dir.File("manuals")));
    lmtest::WriteFileBytes(dir.File("manuals/Service.pdf"), "%PDF");
    std::vector<wxString> opened;
    // Takes the place of the real launcher, so no viewer starts and the arguments can be checked.
    // It refers to the local variable opened and must be removed before the test ends.
    external::SetLauncher([&](const std::vector<wxString>& arguments) {
        opened = arguments;
        return true;
    });
    // The manual was added while a window was open; a new window is opened to pick it up.
    Open(Mode::ParValue);
    EXPECT_TRUE(MenuTitles().EndsWith(wxT("&Help|")));
    wxMenuItem* manual = frame->GetMenuBar()->FindItem(ParameterFrame::kFirstManualId);
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->GetItemLabel(), wxT("Service.pdf"));
    Command(ParameterFrame::kFirstManualId);
    // Both global settings are put back before the next fatal check, which would leave the test at
    // once.
    external::SetLauncher(nullptr);
    lmx::SetProgramDataDir(wxString());
    ASSERT_FALSE(opened.empty());
    // The file to open is the last argument; whatever precedes it is left open.
    EXPECT_EQ(opened.back(), wxString::FromUTF8(dir.File("manuals/Service.pdf")));
}

TEST_F(ParameterFrameTest, TheParameterViewsOpenTheWindowInTheirMode)
{
    // The numbers are the ones CreateParameterView takes; they are compared with GetMode and cast
    // to Mode for the window name.
    const std::pair<int, const wxChar*> cases[] = {
        {0, wxT(" - Parameter : ")}, {1, wxT(" - Parameter Administration : ")}, {3, wxT(" - MMI Administration : ")}};
    for (const auto& [mode, caption] : cases) {
        SCOPED_TRACE(mode);
        InverterViewParameter* view = CreateParameterView(doc, mode);
        auto* opened = dynamic_cast<ParameterFrame*>(view->GetFrame());
        ASSERT_NE(opened, nullptr);
        lmtest::Settle();
        EXPECT_TRUE(opened->IsShown());
        EXPECT_EQ(opened->GetMode(), mode);
        EXPECT_EQ(opened->GetName(), ParameterFrame::GetWindowName(static_cast<Mode>(mode)));
        EXPECT_TRUE(opened->GetTitle().Contains(caption)) << opened->GetTitle();
    }
}

// Selection > Parameter opens the window wide enough that every column,
// the last one's heading ("Acceptance") included, shows whole.
TEST_F(ParameterFrameTest, TheWindowOpensWideEnoughForEveryColumnHeading)
{
    InverterViewParameter* view = CreateParameterView(doc, 0);
    auto* opened = dynamic_cast<ParameterFrame*>(view->GetFrame());
    ASSERT_NE(opened, nullptr);
    lmtest::Settle();
    ParameterGrid* grid = opened->GetGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->GetNumberCols(), 0);
    // Adds the row labels and all columns to get the right edge of the last column in pixels. If
    // that fits the grid's client width, no heading is cut off or needs scrolling.
    int columnsRight = grid->GetRowLabelSize();
    for (int col = 0; col < grid->GetNumberCols(); ++col)
        columnsRight += grid->GetColSize(col);
    EXPECT_LE(columnsRight, grid->GetClientSize().x) << grid->GetColLabelValue(grid->GetNumberCols() - 1);
    lmtest::SaveScreenshot(opened, wxT("parameterframe_selection_all_columns"));
}

// Selection > Parameter on a drive opens the window wide enough for its
// whole tool bar: the group box shows "All Parameters" and every group name
// whole, its arrow beside them, and AutoWrite after it, all inside the
// window at the size it opened at.
TEST_F(ParameterFrameTest, TheWindowOpensWideEnoughForItsWholeToolBar)
{
    // The entry gives the box a group besides "All Parameters", and the port brings the read and
    // write tools, so the bar is at its full width.
    AddEntry(1, 3);
    BindToPort(true);
    InverterViewParameter* view = CreateParameterView(doc, 0);
    auto* opened = dynamic_cast<ParameterFrame*>(view->GetFrame());
    ASSERT_NE(opened, nullptr);
    lmtest::Settle();
    lmx::ComboBox* box = opened->GetGroupBox();
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->GetCount(), 1u);
    EXPECT_EQ(box->GetStringSelection(), wxT("All Parameters"));
    int widest = 0;
    for (const wxString& entry : box->GetStrings())
        widest = std::max(widest, box->GetTextExtent(entry).x);
    // The arrow button is about as wide as the box is high.
    const wxSize best = box->GetBestSize();
    // With a widest text of 120 pixels and a height of 24, the box must ask for at least 144. The
    // next check makes sure the tool bar really gave it that width.
    EXPECT_GE(best.x, widest + best.y) << "widest entry " << widest;
    EXPECT_GE(box->GetSize().x, best.x);
    wxCheckBox* autoWrite = opened->GetAutoWriteBox();
    ASSERT_NE(autoWrite, nullptr);
    // Screen coordinates make the tools comparable with the window, whatever their parents are.
    const wxRect window = opened->GetScreenRect();
    for (wxWindow* tool : {static_cast<wxWindow*>(box), static_cast<wxWindow*>(autoWrite)}) {
        EXPECT_TRUE(tool->IsShownOnScreen()) << tool->GetName();
        EXPECT_LE(tool->GetScreenRect().GetRight(), window.GetRight())
            << tool->GetName() << " past the right edge of a window " << window.width << " wide";
    }
    // The tool bar lies outside the client area: the whole window is taken from the screen.
    lmtest::GrabWindow(opened);
    lmtest::SaveScreenArea(window, wxT("parameterframe_whole_tool_bar"));
}

} // namespace
