/*
 * Opens real main frames, bare or with a test document, and compares their menus, tool bar, status
 * bar and closing questions with expected values. A document gets its access level, parameters and
 * faked answers first and then enters a connection state; the frame reacts to that, and small
 * helpers read the result back as ids and titles. A frame outlives its document and takes the next
 * one, so items can carry over from an earlier access level. The stored configuration, the recent
 * files and the menu check marks are shared between frames, which is why several tests clear or
 * restore them. Settle runs after opening, closing and destroying, before the outcome is looked
 * at.
 */
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/mainframefixture.h"

#include "src/base/appservices.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/recentfiles.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxrefreshtimerctrl.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/display.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <optional>

using lmtest::MainFrameTest;
using lmtest::Settle;
using lmtest::TestFamilyDocument;

namespace {

// Stands in the expected id lists wherever a separator belongs, so a comparison with MenuIds or
// ToolIds also fails when a separator is missing, doubled or in the wrong place.
constexpr int SEP = wxID_SEPARATOR;

// A first-family device file whose connection state the test sets, as the family does.
class TestDeviceFile : public DravonDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
};

// The ids of the menu's items in order; separators as SEP.
std::vector<int> MenuIds(wxMenu* menu)
{
    std::vector<int> ids;
    for (wxMenuItem* item : menu->GetMenuItems())
        ids.push_back(item->IsSeparator() ? SEP : item->GetId());
    return ids;
}

// Returns null when the bar has no menu of that title, which the tests use to check that a
// document menu is absent. MenuIds dereferences its argument, so a result passed straight into it
// needs the menu to be there.
wxMenu* MenuTitled(MainFrame* frame, const lmx::ResText& title)
{
    const int index = frame->GetMenuBar()->FindMenu(title.GetText());
    return index == wxNOT_FOUND ? nullptr : frame->GetMenuBar()->GetMenu(static_cast<size_t>(index));
}

// GetMenuLabel keeps the mnemonic ampersands, so the titles are compared with the full resource
// texts, accelerators included.
std::vector<wxString> MenuTitles(MainFrame* frame)
{
    std::vector<wxString> titles;
    for (size_t i = 0; i < frame->GetMenuBar()->GetMenuCount(); ++i)
        titles.push_back(frame->GetMenuBar()->GetMenuLabel(i));
    return titles;
}

// The id has to be in the menu bar: wxWidgets asserts on an unknown one instead of just answering
// false. An item that may be absent is looked up with FindItem.
bool IsEnabled(MainFrame* frame, int id)
{
    return frame->GetMenuBar()->IsEnabled(id);
}

// Null if the frame's status bar is of another class; the callers use the result without a check.
lmx::StatusBar* StatusBarOf(MainFrame* frame)
{
    return dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
}

// Gives the document parameters, actual values, an error history and manual control.
void FillGroups(InverterDocument* doc)
{
    // One value is enough to make a group exist. Callers do this before the document enters its
    // state, so the menus and tools built then already find the groups. The tool bar test takes
    // the last two ids out again for its smallest case.
    InverterParameterObjectVector* vector = doc->GetParameterVector();
    for (lmx::ParameterId id : {0x20001u, 0x60001u, 0xB0000u, 0xD0001u})
        vector->SetValueULong(id, 1, nullptr);
}

// Controls placed in the tool bar count as tools in wxWidgets, so they appear in the list with
// their own ids, in their position among the buttons.
std::vector<int> ToolIds(wxToolBar* toolBar)
{
    std::vector<int> ids;
    for (size_t i = 0; i < toolBar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = toolBar->GetToolByPos(static_cast<int>(i));
        ids.push_back(tool->IsSeparator() ? SEP : tool->GetId());
    }
    return ids;
}

// The choice outlives a document and a test run. Clearing it before the test gives the box its
// initial value, and clearing it afterwards keeps an unticked box from reaching other tests.
void ClearStoredAutoWrite()
{
    wxConfigBase::Get()->DeleteEntry(wxT("/LastRun/WndMainFrame/CheckboxAutoWriteSelected"));
}

// The frame with its menu bar and tool bar, which lie outside its client area.
void SaveWholeFrame(MainFrame* frame, const wxString& name)
{
    // The picture is cut from the screen at the frame's rectangle, so the frame has to be visible
    // first.
    frame->Show();
    lmtest::GrabWindow(frame);
    lmtest::SaveScreenArea(frame->GetScreenRect(), name);
}

class MainFrameMenusTest : public MainFrameTest {
protected:
    // A drive of the test family with its groups, connected and ready.
    TestFamilyDocument* OpenReadyDrive(const wxString& port = wxT("serial.zsp:COM3"))
    {
        // The groups and the connected answer are in place before Enter, because the frame reads
        // them when the state changes. Changing an answer later notifies nobody: a test that does
        // so calls UpdateMenuStates itself.
        TestFamilyDocument* doc = OpenDocument(port);
        FillGroups(doc);
        doc->answers.connected = true;
        Enter(doc, InverterDocument::StateReady);
        return doc;
    }

    // Builds by hand what opening a file would: the document gets its template and a name without
    // a port, goes to the manager, and then gets a view whose OnCreate makes the frame. There is
    // no drive to step through the states, so ready is set directly and the views are told by
    // UpdateAllViews.
    TestDeviceFile* OpenReadyDeviceFile()
    {
        auto* doc = new TestDeviceFile;
        doc->SetDocumentTemplate(docTemplate);
        doc->SetFilename(wxT("drive.tst"), false);
        manager->AddDocument(doc);
        FillGroups(doc);
        auto* view = new InverterViewMain;
        view->SetDocument(doc);
        view->OnCreate(doc, 0);
        Settle();
        doc->SetConnectionState(InverterDocument::StateReady);
        doc->UpdateAllViews();
        Settle();
        return doc;
    }
};

// Checks each item against the rule tables for label, help and kind, then checks the order against
// literal ids. The lookup by id alone would not notice an item in the wrong menu or place. Two
// levels are run because Disconnect is left out of the menu below level 3, not merely disabled.
TEST_F(MainFrameMenusTest, AFreshFrameHasTheFixedMenusWithTheirTexts)
{
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        SetAccessLevel(level);
        auto* frame = new MainFrame(manager.get(), wxT("menus"));
        frame->Show();
        Settle();
        using namespace menurules;
        const std::vector<wxString> titles{FileTitle().GetText(), DeviceTitle().GetText(), ExtraTitle().GetText(),
                                           WindowTitle().GetText(), HelpTitle().GetText()};
        EXPECT_EQ(MenuTitles(frame), titles);
        for (const std::vector<MenuItemSpec>* table : {&FileMenu(), &DeviceMenu(), &ExtraMenu(), &WindowMenu()}) {
            for (const MenuItemSpec& spec : *table) {
                if (spec.id == SEP)
                    continue;
                wxMenuItem* item = frame->GetMenuBar()->FindItem(spec.id);
                if (spec.id == cmd::Disconnect && level < 3) {
                    EXPECT_EQ(item, nullptr) << "Disconnect needs level 3";
                    continue;
                }
                ASSERT_NE(item, nullptr) << spec.id;
                EXPECT_EQ(item->GetItemLabel(), spec.label->GetText()) << spec.id;
                EXPECT_EQ(item->GetHelp(), spec.help ? spec.help->GetText() : wxString()) << spec.id;
                EXPECT_EQ(item->GetKind(), spec.kind) << spec.id;
            }
        }
        // Level 2 ends with 8058, level 3 adds 8059 behind it. The expected list has one
        // separator, as the groups that need a document are not there.
        std::vector<int> deviceIds{6001, 8054, SEP, 6007, 8056, 8057, 6008, 8058};
        if (level >= 3)
            deviceIds.push_back(8059);
        EXPECT_EQ(MenuIds(MenuTitled(frame, DeviceTitle())), deviceIds);
        EXPECT_EQ(MenuIds(MenuTitled(frame, ExtraTitle())), (std::vector<int>{8062, 8060}));
        EXPECT_EQ(frame->GetMenuBar()->FindItem(wxID_ABOUT)->GetItemLabel(), wxT("&About DRAVONpc"));
        // Both panes are wanted until the user says otherwise.
        EXPECT_TRUE(frame->GetMenuBar()->IsChecked(cmd::MyControls));
        EXPECT_TRUE(frame->GetMenuBar()->IsChecked(cmd::Taskbar));
        // Without a document nothing that needs one is enabled; the two panes'
        // items choose what the next document shows.
        for (int id : {8054, 8071, int{wxID_SAVEAS}, cmd::Reset})
            EXPECT_FALSE(IsEnabled(frame, id)) << id;
        for (int id : {cmd::MyControls, cmd::Taskbar})
            EXPECT_TRUE(IsEnabled(frame, id)) << id;
        // Whether a family can be connected depends on where the test runs, so the item is
        // compared with that answer and not with a fixed value.
        EXPECT_EQ(IsEnabled(frame, cmd::Connect), InverterDocument::IsAnyFamilyAvailable());
        if (level == 3)
            SaveWholeFrame(frame, wxT("mainframe_menus"));
        // Destroy only queues a top level window for deletion. Settle lets it go before the next
        // level builds its own frame.
        frame->Destroy();
        Settle();
    }
}

// Without a document every enabled item does something: Recent Files waits
// for a first file, Reset for a drive; My Controls and the task bar choose
// what the next document shows, and their choice is kept.
TEST_F(MainFrameMenusTest, WithoutADocumentOnlyItemsThatActAreEnabled)
{
    lmtest::ForgetRecentFiles(*manager);
    // A side bar choice left in the configuration by an earlier frame could start My Controls
    // unticked; without the entry both items are expected ticked.
    wxConfigBase::Get()->DeleteEntry(wxT("/LastRun/WndMainFrame/WndSideBar"));
    auto* frame = new MainFrame(manager.get(), wxT("menus"));
    frame->Show();
    Settle();
    frame->DoMenuUpdates();
    EXPECT_FALSE(IsEnabled(frame, cmd::RecentFiles));
    EXPECT_FALSE(IsEnabled(frame, cmd::Reset));
    for (int id : {cmd::MyControls, cmd::Taskbar}) {
        EXPECT_TRUE(IsEnabled(frame, id)) << id;
        EXPECT_TRUE(frame->GetMenuBar()->IsChecked(id)) << id;
    }
    SaveWholeFrame(frame, wxT("mainframe_menus_without_document"));

    // The user unticks My Controls: nothing opens or breaks, and the next
    // frame starts with the choice.
    frame->GetMenuBar()->Check(cmd::MyControls, false);
    // Check only moves the mark and raises no event, so the command a click would send is sent by
    // hand, with 0 as the state of an unticked item.
    wxCommandEvent toggle(wxEVT_MENU, cmd::MyControls);
    toggle.SetInt(0);
    toggle.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(toggle);
    Settle();
    EXPECT_EQ(frame->GetSideBar(), nullptr);
    frame->GetMenuBar()->Check(cmd::MyControls, true);
    frame->GetEventHandler()->ProcessEvent(toggle);
    Settle();
    EXPECT_EQ(frame->GetSideBar(), nullptr) << "no side bar without a document";

    // A file was opened once: the list has something to show.
    manager->GetFileHistory()->AddFileToHistory(wxT("/data/first.drv"));
    // Adding to the history does not itself enable the item; DoMenuUpdates runs the update
    // handlers now instead of at the next idle time.
    frame->DoMenuUpdates();
    EXPECT_TRUE(IsEnabled(frame, cmd::RecentFiles));
    lmtest::ForgetRecentFiles(*manager);
    frame->Destroy();
    Settle();
}

TEST_F(MainFrameMenusTest, AConnectedDriveGetsItsDeviceItemsAndDocumentMenus)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenReadyDrive();
    MainFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    using namespace menurules;
    EXPECT_EQ(MenuIds(MenuTitled(frame, DeviceTitle())),
              (std::vector<int>{6001, 8054, SEP, 6003, 6004, 6005, SEP, 8055, SEP, 6007, 8056, 8057, 6008, 8058, 8059}));
    const std::vector<wxString> titles{FileTitle().GetText(),   DeviceTitle().GetText(),
                                       SelectionTitle().GetText(), AdministrationTitle().GetText(),
                                       ExtraTitle().GetText(),  WindowTitle().GetText(),
                                       HelpTitle().GetText()};
    EXPECT_EQ(MenuTitles(frame), titles);
    EXPECT_EQ(MenuIds(MenuTitled(frame, SelectionTitle())), (std::vector<int>{6012, 6013, 6014, SEP, 6015, 6016}));
    EXPECT_EQ(MenuIds(MenuTitled(frame, AdministrationTitle())), (std::vector<int>{8051}));
    for (int id : {6003, 8055, 8054, 8069, 8070, 8071})
        EXPECT_TRUE(IsEnabled(frame, id)) << id;
    SaveWholeFrame(frame, wxT("mainframe_drive_ready"));

    // The same items stay in their places; reading and commissioning need the connection.
    doc->answers.connected = false;
    // The answer was changed behind the frame's back, so the states are evaluated again by hand.
    // The id list must stay the same: a lost connection disables items but moves and removes none.
    frame->UpdateMenuStates();
    EXPECT_EQ(MenuIds(MenuTitled(frame, DeviceTitle())),
              (std::vector<int>{6001, 8054, SEP, 6003, 6004, 6005, SEP, 8055, SEP, 6007, 8056, 8057, 6008, 8058, 8059}));
    EXPECT_FALSE(IsEnabled(frame, 6003));
    EXPECT_FALSE(IsEnabled(frame, 8055));

    // Losing the document takes the document's items, menus and surplus separators with it.
    manager->CloseDocument(doc, true);
    Settle();
    // Of the 15 entries with a drive 9 remain: the items 6003, 6004, 6005 and 8055 go, and with
    // them the two separators that set them off. One separator stays between 8054 and 6007.
    EXPECT_EQ(MenuIds(MenuTitled(frame, DeviceTitle())),
              (std::vector<int>{6001, 8054, SEP, 6007, 8056, 8057, 6008, 8058, 8059}));
    EXPECT_EQ(MenuTitled(frame, SelectionTitle()), nullptr);
    EXPECT_EQ(MenuTitled(frame, AdministrationTitle()), nullptr);
    EXPECT_EQ(frame->GetToolBar(), nullptr);
}

// Each menu depends on something different: Selection on the ready state, Administration on ready
// and level 3, Control on ready and, for the vendor kessa, on level 3 as well. So at level 2 the
// vendor Dravon has Control and kessa has not, while at level 3 both have it.
TEST_F(MainFrameMenusTest, DocumentMenusFollowStateLevelAndBrand)
{
    struct Row {
        const char* name;
        int level;
        const wxChar* vendor;
        bool ready;
        bool selection;
        bool administration;
        bool control;
    };
    // The connecting row uses the highest level of the table, so a missing menu there can only be
    // due to the state.
    const Row rows[] = {
        {"connecting", 5, wxT("Dravon"), false, false, false, false},
        {"user", 2, wxT("Dravon"), true, true, false, true},
        {"oem", 3, wxT("Dravon"), true, true, true, true},
        {"kessa user", 2, wxT("kessa"), true, true, false, false},
        {"kessa oem", 3, wxT("kessa"), true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetAccessLevel(row.level);
        // The override is declared inside the loop and set before the document opens, so the row's
        // vendor is in force when the menus are built.
        lmtest::BrandOverride brand;
        ASSERT_TRUE(brand.Set(wxT("Vendor"), row.vendor));
        TestFamilyDocument* doc = OpenDocument();
        FillGroups(doc);
        Enter(doc, row.ready ? InverterDocument::StateReady : InverterDocument::StateReadingDevice);
        MainFrame* frame = FrameOf(doc);
        wxMenu* selection = MenuTitled(frame, menurules::SelectionTitle());
        EXPECT_EQ(selection != nullptr, row.selection);
        EXPECT_EQ(MenuTitled(frame, menurules::AdministrationTitle()) != nullptr, row.administration);
        EXPECT_EQ(frame->GetMenuBar()->FindItem(cmd::Control) != nullptr, row.control);
        // Before ready there may be no tool bar at all; that counts as having no Control tool,
        // which is what the first row expects.
        EXPECT_EQ(frame->GetToolBar() && frame->GetToolBar()->FindById(cmd::Control), row.control);
        manager->CloseDocument(doc, true);
        Settle();
    }
}

TEST_F(MainFrameMenusTest, ItemsBehindASharedAnchorComeInReverseAndKeepTheirPlaces)
{
    // Shown in one pass: the later table row lands nearer the anchor.
    TestFamilyDocument* doc = OpenDocument();
    MainFrame* frame = FrameOf(doc);
    // Item 8064 belongs to this feature and 8063 to the next one. Both are inserted directly
    // behind 8060: 8064 goes in first, then 8063 pushes it one place down, which gives 8060, 8063,
    // 8064.
    doc->SetFeature(L"FeatureProfiNetName", lm::Variant(true));
    doc->SetFeature(L"FeatureEthercatFile", lm::Variant(true));
    frame->UpdateMenuStates();
    EXPECT_EQ(MenuIds(MenuTitled(frame, menurules::ExtraTitle())), (std::vector<int>{8062, 8060, 8063, 8064}));
    // A second pass with nothing changed must neither insert the items again nor reorder them.
    frame->UpdateMenuStates();
    EXPECT_EQ(MenuIds(MenuTitled(frame, menurules::ExtraTitle())), (std::vector<int>{8062, 8060, 8063, 8064}));

    // An item already shown keeps its place when another joins later.
    doc->SetFeature(L"FeatureProfiNetName", lm::Variant(false));
    frame->UpdateMenuStates();
    EXPECT_EQ(MenuIds(MenuTitled(frame, menurules::ExtraTitle())), (std::vector<int>{8062, 8060, 8063}));
    doc->SetFeature(L"FeatureProfiNetName", lm::Variant(true));
    frame->UpdateMenuStates();
    // Now 8063 is already there when 8064 comes back, so 8064 lands directly behind 8060 and the
    // two stand the other way round than after the single pass.
    EXPECT_EQ(MenuIds(MenuTitled(frame, menurules::ExtraTitle())), (std::vector<int>{8062, 8060, 8064, 8063}));
}

TEST_F(MainFrameMenusTest, UpdateUiNeedsAPortAndTheFactorySettingsFeature)
{
    TestFamilyDocument* drive = OpenReadyDrive();
    MainFrame* frame = FrameOf(drive);
    frame->DoMenuUpdates();
    // The drive has a port but not yet the feature, so Reset is enabled alone; adding the feature
    // then enables Factory Settings too.
    EXPECT_TRUE(IsEnabled(frame, cmd::Reset));
    EXPECT_FALSE(IsEnabled(frame, cmd::FactorySettings));
    drive->SetFeature(L"FactorySettings", lm::Variant(true));
    frame->DoMenuUpdates();
    EXPECT_TRUE(IsEnabled(frame, cmd::FactorySettings));

    TestDeviceFile* file = OpenReadyDeviceFile();
    MainFrame* fileFrame = FrameOf(file);
    // The file gets the feature as well, so that only its missing port can be what keeps Factory
    // Settings disabled.
    file->SetFeature(L"FactorySettings", lm::Variant(true));
    fileFrame->DoMenuUpdates();
    EXPECT_FALSE(IsEnabled(fileFrame, cmd::Reset));
    EXPECT_FALSE(IsEnabled(fileFrame, cmd::FactorySettings));
}

// A placement stored narrower than the tool bar (stored with fewer tools, or
// in a language with shorter words) would leave tools beyond the frame's edge:
// the frame widens to its tool bar, as far as its screen allows and never past it.
TEST_F(MainFrameMenusTest, AFrameStoredNarrowerThanItsToolBarWidensWithinItsScreen)
{
    SetAccessLevel(3);
    TestFamilyDocument* first = OpenReadyDrive();
    // The configuration path is asked of a real frame, so the placements below are written where a
    // frame of this kind looks for its own.
    const wxString path = lmx::GetWindowConfigPath(FrameOf(first));
    manager->CloseDocument(first, true);
    Settle();
    const wxRect screen = wxDisplay(0u).GetClientArea();
    constexpr int kStoredWidth = 400;
    // The left position leaves room to grow to the right. The right one does not: on a screen from
    // 0 to 1919 the frame starts at 1519 and its 400 pixels end at 1918, so it can only widen by
    // moving left.
    struct Row {
        const char* name;
        int x;
    } const rows[] = {{"at the screen's left", screen.x + 10}, {"at the screen's right edge", screen.GetRight() - kStoredWidth}};
    wxConfigBase* config = wxConfigBase::Get();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops whatever the previous frame stored under the same path, so the row starts from
        // exactly the values written here.
        config->DeleteGroup(path);
        config->Write(path + wxT("/XPosition"), static_cast<long>(row.x));
        config->Write(path + wxT("/YPosition"), static_cast<long>(screen.y + 10));
        config->Write(path + wxT("/Width"), static_cast<long>(kStoredWidth));
        config->Write(path + wxT("/Height"), 500L);
        config->Write(path + wxT("/State"), wxT("normal"));
        TestFamilyDocument* doc = OpenReadyDrive();
        MainFrame* frame = FrameOf(doc);
        wxToolBar* toolBar = frame->GetToolBar();
        ASSERT_NE(toolBar, nullptr);
        // The three checks belong together: the frame grew at all, it grew enough for the whole
        // tool bar, and it did not leave the screen in doing so.
        EXPECT_GT(frame->GetSize().x, kStoredWidth);
        EXPECT_LE(toolBar->GetBestSize().x, frame->GetClientSize().x) << frame->GetSize().x;
        EXPECT_TRUE(screen.Contains(frame->GetScreenRect())) << frame->GetScreenRect().x;
        manager->CloseDocument(doc, true);
        Settle();
    }
    // Later frames would otherwise start from the narrow placement of the last row.
    config->DeleteGroup(path);
}

TEST_F(MainFrameMenusTest, TheToolBarFollowsTheDocument)
{
    struct Row {
        const char* name;
        int level;
        std::vector<int> tools;
        double minRefresh;
    };
    // Level 3 adds a separator and 6002 at the end. Level 4 has the same tools as level 3 but lets
    // the refresh time go down to 0.02 instead of 0.2.
    const Row rows[] = {
        {"drive, user", 2,
         {5000, 5003, SEP, 6001, 6004, 6003, SEP, 6013, 6012, 6014, 6015, 6016, SEP, 8174, SEP, 8175}, 0.2},
        {"drive, oem", 3,
         {5000, 5003, SEP, 6001, 6004, 6003, SEP, 6013, 6012, 6014, 6015, 6016, SEP, 8174, SEP, 8175, SEP, 6002},
         0.2},
        {"drive, application", 4,
         {5000, 5003, SEP, 6001, 6004, 6003, SEP, 6013, 6012, 6014, 6015, 6016, SEP, 8174, SEP, 8175, SEP, 6002},
         0.02},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetAccessLevel(row.level);
        TestFamilyDocument* doc = OpenReadyDrive();
        MainFrame* frame = FrameOf(doc);
        wxToolBar* toolBar = frame->GetToolBar();
        ASSERT_NE(toolBar, nullptr);
        EXPECT_EQ(ToolIds(toolBar), row.tools);
        auto* refresh = dynamic_cast<lmx::RefreshTimerCtrl*>(toolBar->FindControl(cmd::RefreshTime));
        ASSERT_NE(refresh, nullptr);
        EXPECT_DOUBLE_EQ(refresh->GetMinRefreshTime(), row.minRefresh);
        ASSERT_NE(frame->GetAutoWriteBox(), nullptr);
        EXPECT_EQ(frame->GetAutoWriteBox()->GetLabel(), wxT("AutoWrite "));
        // Every tool is in sight: the whole tool bar fits the frame it opened in.
        EXPECT_LE(toolBar->GetBestSize().x, frame->GetClientSize().x) << frame->GetSize().x;
        EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(frame->GetScreenRect()));
        EXPECT_EQ(toolBar->GetToolShortHelp(6001), wxT("Connect to device"));
        EXPECT_EQ(toolBar->GetToolLongHelp(6004), wxT("Write parameter values to device"));
        if (row.level == 3) {
            SaveWholeFrame(frame, wxT("mainframe_toolbar_drive"));
        }
        manager->CloseDocument(doc, true);
        Settle();
    }

    // The frame built at the user level above takes the file: no Disconnect item.
    SetAccessLevel(3);
    TestDeviceFile* file = OpenReadyDeviceFile();
    MainFrame* frame = FrameOf(file);
    ASSERT_NE(frame->GetToolBar(), nullptr);
    // The file holds the same groups as the drives above, since both went through FillGroups. What
    // is missing, 6003, 6015, 6016 and everything behind them, is missing because there is no
    // connection to read from.
    EXPECT_EQ(ToolIds(frame->GetToolBar()), (std::vector<int>{5000, 5003, SEP, 6001, 6004, SEP, 6013, 6012, 6014}));
    EXPECT_EQ(frame->GetToolBar()->FindControl(cmd::RefreshTime), nullptr);
    EXPECT_EQ(frame->GetAutoWriteBox(), nullptr);
    // A device file writes its values without a port while a family can be connected.
    EXPECT_EQ(MenuIds(MenuTitled(frame, menurules::DeviceTitle())),
              (std::vector<int>{6001, 8054, 6004, SEP, 6007, 8056, 8057, 6008, 8058}));
    EXPECT_EQ(IsEnabled(frame, cmd::WriteValues), InverterDocument::IsAnyFamilyAvailable());
    EXPECT_EQ(MenuIds(MenuTitled(frame, menurules::AdministrationTitle())),
              (std::vector<int>{8051, 8052, SEP, 8046, 8047}));
    SaveWholeFrame(frame, wxT("mainframe_toolbar_devicefile"));
}

// One look at every access level and for both families: the tools show their
// labels everywhere or nowhere (where the screen is too narrow for the widest
// tool bar with labels), and the whole tool bar is in sight in the frame.
TEST_F(MainFrameMenusTest, TheToolBarHasOneLookAtEveryLevelAndForBothFamilies)
{
    enum Tools { Few, Usual, Every };
    struct Case {
        bool secondFamily;
        Tools tools; // few: parameters and actual values; every: a lookup table as well
    };
    // Empty until the first tool bar is seen, which then sets the look for all the others. The
    // screen may decide either way, but a choice made for each tool bar separately would fail: the
    // first case has the fewest tools and the last the most.
    std::optional<bool> labelled;
    for (const Case c : {Case{false, Few}, Case{false, Usual}, Case{true, Usual}, Case{false, Every}, Case{true, Every}}) {
        for (int level = 1; level <= 5; ++level) {
            SCOPED_TRACE(wxString::Format(wxT("level %d%s, tools %d"), level,
                                          c.secondFamily ? wxT(", second family") : wxT(""), static_cast<int>(c.tools)));
            SetAccessLevel(level);
            TestFamilyDocument* doc = OpenDocument();
            FillGroups(doc);
            if (c.tools == Few) {
                // Takes out two of the four groups FillGroups put in, before the document enters
                // ready and the tool bar is built.
                doc->GetParameterVector()->Remove(0xB0000u);
                doc->GetParameterVector()->Remove(0xD0001u);
            }
            if (c.tools == Every) {
                for (lmx::ParameterId id : {0x180001u, 0x190001u})
                    doc->GetParameterVector()->SetValueULong(id, 1, nullptr);
            }
            // The document answers for exactly one family, and like the connection this is settled
            // before Enter. Both families then go through the same checks.
            doc->answers.dravon = !c.secondFamily;
            doc->answers.solmara = c.secondFamily;
            doc->answers.solmaraStandard = c.secondFamily;
            doc->answers.connected = true;
            Enter(doc, InverterDocument::StateReady);
            MainFrame* frame = FrameOf(doc);
            wxToolBar* toolBar = frame->GetToolBar();
            ASSERT_NE(toolBar, nullptr);
            if (!labelled)
                labelled = toolBar->HasFlag(wxTB_TEXT);
            EXPECT_EQ(toolBar->HasFlag(wxTB_TEXT), *labelled);
            EXPECT_LE(toolBar->GetBestSize().x, frame->GetClientSize().x) << frame->GetSize().x;
            EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(frame->GetScreenRect()));
            if (level == 5 && c.tools == Every)
                SaveWholeFrame(frame, c.secondFamily ? wxT("mainframe_toolbar_level5_second")
                                                     : wxT("mainframe_toolbar_level5"));
            manager->CloseDocument(doc, true);
            Settle();
        }
    }
}

TEST_F(MainFrameMenusTest, AutoWriteStartsCheckedAndThenKeepsTheUsersChoice)
{
    ClearStoredAutoWrite();
    TestFamilyDocument* first = OpenReadyDrive();
    MainFrame* frame = FrameOf(first);
    wxCheckBox* box = frame->GetAutoWriteBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetValue());
    EXPECT_TRUE(first->IsAutoWrite());

    // The user unchecks the box.
    box->SetValue(false);
    // SetValue changes the box without an event, so the click is sent by hand; it is the event
    // that carries the choice to the document.
    wxCommandEvent click(wxEVT_CHECKBOX, cmd::AutoWriteBox);
    click.SetEventObject(box);
    click.SetInt(0);
    box->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(first->IsAutoWrite());

    manager->CloseDocument(first, true);
    Settle();
    // The box is destroyed with the tool bar, so the pointer taken above must not be used from
    // here on; the new box is fetched from the frame.
    EXPECT_EQ(frame->GetAutoWriteBox(), nullptr);

    TestFamilyDocument* second = OpenReadyDrive(wxT("serial.zsp:COM4"));
    // The emptied frame takes the second document although its port is another one, so the
    // unticked state has to survive both a new document and a newly made box.
    ASSERT_EQ(FrameOf(second), frame);
    ASSERT_NE(frame->GetAutoWriteBox(), nullptr);
    EXPECT_FALSE(frame->GetAutoWriteBox()->GetValue());
    EXPECT_FALSE(second->IsAutoWrite());

    // The box shows the document's flag after every update of the view.
    second->SetAutoWrite(true);
    second->UpdateAllViews();
    Settle();
    EXPECT_TRUE(frame->GetAutoWriteBox()->GetValue());
    ClearStoredAutoWrite();
}

TEST_F(MainFrameMenusTest, StatusBarFieldsFollowStateAndPort)
{
    struct Row {
        const char* name;
        const wxChar* port;
        InverterDocument::ConnectionState state;
        bool connected;
        int connectionState;
        bool deviceStateField;
    };
    // While connecting and reading, the state alone gives the number: reading expects 2 although
    // the document does not count as connected yet. Once ready, the connection decides between 2
    // and 1. The device state field needs ready and a port, and stays when the connection is lost;
    // a file shows 0 and no such field.
    const Row rows[] = {
        {"drive connecting", wxT("serial.zsp:COM3"), InverterDocument::StateConnectingAfterOpen, false, 1, false},
        {"drive reading", wxT("serial.zsp:COM3"), InverterDocument::StateReadingDevice, false, 2, false},
        {"drive ready", wxT("serial.zsp:COM3"), InverterDocument::StateReady, true, 2, true},
        {"drive ready, connection lost", wxT("serial.zsp:COM3"), InverterDocument::StateReady, false, 1, true},
        {"file ready", wxT("drive.tst"), InverterDocument::StateReady, false, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestFamilyDocument* doc = OpenDocument(row.port);
        doc->answers.connected = row.connected;
        // The connect page names the device of the drive's family.
        doc->answers.dravon = row.state == InverterDocument::StateConnectingAfterOpen;
        Enter(doc, row.state);
        MainFrame* frame = FrameOf(doc);
        lmx::StatusBar* statusBar = StatusBarOf(frame);
        EXPECT_EQ(statusBar->GetConnectionState(), row.connectionState);
        wxTextCtrl* stateField = statusBar->GetTextCtrl(field::DeviceState);
        wxTextCtrl* levelField = statusBar->GetTextCtrl(field::AccessLevel);
        EXPECT_EQ(stateField != nullptr, row.deviceStateField);
        ASSERT_NE(levelField, nullptr);
        EXPECT_EQ(levelField->GetValue(), wxT("User"));
        // The level field is added again after the state field, and the newest
        // field stands next to the status text.
        if (stateField) {
            EXPECT_LT(levelField->GetPosition().x, stateField->GetPosition().x);
        }
        if (row.deviceStateField) {
            frame->Show();
            lmtest::SaveScreenshot(statusBar, wxT("mainframe_statusbar"));
        }

        manager->CloseDocument(doc, true);
        Settle();
        // The status bar belongs to the frame, so the pointer is still valid after the close. The
        // device state leaves with the document, the access level stays.
        EXPECT_EQ(statusBar->GetTextCtrl(field::DeviceState), nullptr);
        EXPECT_NE(statusBar->GetTextCtrl(field::AccessLevel), nullptr);
        EXPECT_EQ(statusBar->GetConnectionState(), lmx::StatusBar::NoDevice);
    }
}

TEST_F(MainFrameMenusTest, CommandsOfLaterWorkDoNothingYet)
{
    SetAccessLevel(5);
    TestFamilyDocument* doc = OpenReadyDrive();
    MainFrame* frame = FrameOf(doc);
    lmtest::MessageRecorder recorder;
    // The Device commands have their own tests (mainframedevice_guitest.cpp).
    for (int id : {6012, 8051, 8052}) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
        Settle();
        // An assertion that ends the test, as the next command is sent through the same frame and
        // must not reach one that is gone.
        ASSERT_EQ(FrameOf(doc), frame) << id;
    }
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(frame->GetDocument(), doc);
}

TEST_F(MainFrameMenusTest, TheWindowMenuCheckMarksLastFromOneFrameToTheNext)
{
    auto* frame = new MainFrame(manager.get(), wxT("first"));
    // No menu event is sent here: the mark alone, as the frame has it when it is destroyed, must
    // reach the next frame.
    frame->GetMenuBar()->Check(cmd::MyControls, false);
    frame->Destroy();
    Settle();

    frame = new MainFrame(manager.get(), wxT("second"));
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(cmd::MyControls));
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(cmd::Taskbar));
    // Puts the mark back before the second frame goes, so that frames of later tests do not
    // inherit the unticked item.
    frame->GetMenuBar()->Check(cmd::MyControls, true);
    frame->Destroy();
    Settle();
}

TEST_F(MainFrameMenusTest, DisconnectFollowsTheFamiliesOnlyWhileItsToolIsPressed)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenReadyDrive();
    MainFrame* frame = FrameOf(doc);
    wxToolBar* toolBar = frame->GetToolBar();
    ASSERT_NE(toolBar->FindById(cmd::DisconnectTool), nullptr);
    const bool families = InverterDocument::IsAnyFamilyAvailable();

    // Not pressed: both are left as they are.
    frame->GetMenuBar()->Enable(cmd::Disconnect, !families);
    toolBar->EnableTool(cmd::DisconnectTool, !families);
    frame->UpdateCommandStates();
    EXPECT_EQ(IsEnabled(frame, cmd::Disconnect), !families);
    EXPECT_EQ(toolBar->GetToolEnabled(cmd::DisconnectTool), !families);

    toolBar->ToggleTool(cmd::DisconnectTool, true);
    frame->UpdateCommandStates();
    EXPECT_EQ(IsEnabled(frame, cmd::Disconnect), families);
    EXPECT_EQ(toolBar->GetToolEnabled(cmd::DisconnectTool), families);
}

TEST_F(MainFrameMenusTest, TheFrameShowsTheDocumentsManualOverrideNotice)
{
    TestFamilyDocument* doc = OpenDocument();
    doc->answers.connected = true;
    // The value whose override is shown is added before ready; the lambda below then changes a
    // property of this same id.
    doc->AddControlValue(0, 0xD005D, lm::Variant(0.0));
    Enter(doc, InverterDocument::StateReady);
    MainFrame* frame = FrameOf(doc);
    lmx::StatusBar* statusBar = StatusBarOf(frame);
    EXPECT_EQ(statusBar->GetTextCtrl(field::ManualOverride), nullptr);

    // The override as the drive confirmed it.
    const auto setOverride = [&](bool on) {
        // The first call creates the property and the second overwrites it, so switching off
        // leaves it there with the value false. The notice must follow the value, not the mere
        // presence of the property.
        doc->GetParameterVector()->SetProperty(0xD005D, wxT("manual override"), lm::Variant(on),
                                               lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        doc->NoteControlReply(0xD005D, 0);
        doc->UpdateAllViews();
        Settle();
    };
    setOverride(true);
    wxTextCtrl* notice = statusBar->GetTextCtrl(field::ManualOverride);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetValue(), wxT("Manual"));
    frame->Show();
    lmtest::SaveScreenshot(statusBar, wxT("mainframe_statusbar_manual"));

    setOverride(false);
    EXPECT_EQ(statusBar->GetTextCtrl(field::ManualOverride), nullptr);
}

// The question before a changed file is dropped names what the user asked for:
// File > Exit ends the program ("exit"), File > Close closes the file ("close").
TEST_F(MainFrameMenusTest, TheSaveQuestionNamesExitOrClose)
{
    TestDeviceFile* file = OpenReadyDeviceFile();
    MainFrame* frame = FrameOf(file);
    // Without the changed mark there would be nothing to save and no question to examine.
    file->Modify(true);
    struct Case {
        int command;
        const wchar_t* save;
        const wchar_t* discard;
    };
    const Case cases[] = {{wxID_EXIT, L"&Save and exit", L"&Discard and exit"},
                          {wxID_CLOSE, L"&Save and close", L"&Discard and close"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Abort keeps the file and the program.
        lmtest::MessageRecorder recorder(wxID_ABORT);
        wxCommandEvent command(wxEVT_MENU, c.command);
        frame->ProcessWindowEvent(command);
        Settle();
        ASSERT_EQ(recorder.Count(), 1u);
        const lmx::MessageBoxRequest& box = recorder.Messages()[0];
        // Stops the test before the buttons are indexed, should the box have fewer than the two
        // compared here.
        ASSERT_GE(box.buttons.size(), 2u);
        EXPECT_EQ(box.buttons[0].label, c.save);
        EXPECT_EQ(box.buttons[1].label, c.discard);
        EXPECT_EQ(FrameOf(file), frame);
    }
    SaveWholeFrame(frame, wxT("mainframe_exit_question_kept"));
    // Clears the changed mark, so closing the file after the test asks nothing.
    file->Modify(false);
}

// File > Exit ends the program: every window closes after its own question,
// the one the user chose Exit in first. Abort in a question keeps that window
// and the ones not asked yet, and the program runs on.
TEST_F(MainFrameMenusTest, ExitClosesEveryWindowAfterAskingForEach)
{
    struct Case {
        const char* what;
        int answer;
        size_t questions;
        size_t documentsLeft;
    };
    // Discard lets each of the two windows ask and close, so there are 2 questions and no document
    // left. Abort in the first question ends the exit there: the second window is never asked and
    // both documents remain.
    const Case cases[] = {
        {"discard", wxID_CLOSE, 2, 0},
        {"abort", wxID_ABORT, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDeviceFile* first = OpenReadyDeviceFile();
        TestDeviceFile* second = OpenReadyDeviceFile();
        // The first frame is occupied by its document, so the second file gets a frame of its own;
        // the test needs two windows to ask.
        ASSERT_NE(FrameOf(first), FrameOf(second));
        // Discard deletes both frames while the test still has to ask about them. The weak
        // references turn null then, where plain pointers would dangle.
        wxWeakRef<MainFrame> chosen(FrameOf(first));
        wxWeakRef<MainFrame> other(FrameOf(second));
        first->Modify(true);
        second->Modify(true);

        lmtest::MessageRecorder recorder(c.answer);
        wxCommandEvent command(wxEVT_MENU, wxID_EXIT);
        chosen->ProcessWindowEvent(command);
        Settle();
        ASSERT_EQ(recorder.Count(), c.questions);
        for (const lmx::MessageBoxRequest& box : recorder.Messages()) {
            ASSERT_GE(box.buttons.size(), 2u);
            EXPECT_EQ(box.buttons[1].label, wxT("&Discard and exit"));
        }
        EXPECT_EQ(manager->GetDocumentsVector().size(), c.documentsLeft);
        EXPECT_EQ(static_cast<bool>(chosen), c.documentsLeft != 0);
        EXPECT_EQ(static_cast<bool>(other), c.documentsLeft != 0);
        if (c.documentsLeft != 0) {
            SaveWholeFrame(chosen.get(), wxT("mainframe_exit_aborted_two_windows"));
            // Reached only after Abort, when both documents still exist. The recorder is still
            // alive and would answer Abort to any further question, so the changed marks are
            // cleared before everything is closed.
            first->Modify(false);
            second->Modify(false);
            lmtest::CloseAllDocuments(*manager);
            Settle();
        }
    }
}

} // namespace
