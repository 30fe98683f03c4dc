// The side bar as a user meets it: the items stored per window name and drive
// kind, sorting and removing them, dragging values in and out, the value log
// and the error list at its foot.
#include "src/shell/panes/sidebarpanel.h"

#include "src/cockpit/controlitem.h"
#include "src/cockpit/controlitemerror.h"
#include "src/base/appservices.h"
#include "tests/support/eventpump.h"
#include "tests/support/filefault.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/popupmenu.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/utf16file.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/parameterput.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxdragdata.h"
#include "common.wx/lmxparameterkeys.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lmtest::Settle;

// CycleEnds() announces this id to end a cycle, and RequestValues() is expected to ask for it
// last, after the item values and the error words.
constexpr lmx::ParameterId kCycleEnd = 0x10002;
// The list a new side bar shows under its default name while the document answers as a dravon
// drive. The order counts, because tests compare it element by element.
const std::vector<lmx::ParameterId> kDefaults{0x30005, 0x30001, 0x60049, 0x6004A, 0x6004B};

// Gives the ids in display order, so one comparison checks both content and order. A value the
// document lacks still counts with its id, and a drag placeholder would count as 0.
std::vector<lmx::ParameterId> ValueIds(const SideBarPanel& sideBar)
{
    std::vector<lmx::ParameterId> ids;
    for (ControlItem* item : sideBar.GetItems())
        ids.push_back(item->GetValueId());
    return ids;
}

// A log file as text: the byte-order mark checked and dropped, UTF-16LE decoded.
wxString ReadLog(const std::string& path, bool& hasByteOrderMark)
{
    wxString text;
    hasByteOrderMark = lmtest::ReadUtf16LEFile(path, text);
    return text;
}

// Cuts at line feeds only, so each line keeps its carriage return and a test can check for it. The
// 0 turns off wxSplit's escape character, which would otherwise swallow backslashes. "a\r\nb\r\n"
// gives "a\r" and "b\r"; an empty piece after the last line feed is dropped.
wxArrayString SplitLines(const wxString& text)
{
    wxArrayString lines = wxSplit(text, wxT('\n'), 0);
    if (!lines.empty() && lines.Last().empty())
        lines.RemoveAt(lines.size() - 1);
    return lines;
}

// Puts the side bars of a test in a real frame, over a document that answers as a connected drive.
// The destructor destroys the frame in its body, before the members go, so the panels do not
// outlive the document they point to.
class SideBarTest : public testing::Test {
protected:
    SideBarTest()
    {
        SetAccessLevel(3);
        // Side bars store their lists in the shared configuration, so a list left by an earlier
        // test would be loaded in place of the defaults.
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        doc.answers.dravon = true;
        doc.answers.connected = true;
        // The log button, and with it the log tests, needs a device port as well as access level
        // 3.
        doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
        for (lmx::ParameterId id : kDefaults)
            Add(id, lm::Variant(1.5), wxString::Format(wxT("Value %X"), id));
        // With "prec" 1 the log shows 2.26 as 2.3. The second value 3.5 set below gets a log
        // column of its own, and "rpm" goes into the header.
        Add(0x20001, lm::Variant(2.26), wxT("Speed"));
        // The drive has a second data set.
        Add(0x2008A, lm::Variant(static_cast<int32_t>(1)), wxT("Data set"));
        Set(0x20001, lmx::kKeyValue2, lm::Variant(3.5));
        Set(0x20001, wxT("unit"), lm::Variant(L"rpm"));
        Set(0x20001, wxT("prec"), lm::Variant(static_cast<int32_t>(1)));
        // The comma is there for the log tests: the tab format writes this text as it is, the
        // comma format has to put it in quotes.
        Add(0x30002, lm::Variant(L"text, with comma"), wxT("Name"));
        frame = new wxFrame(nullptr, wxID_ANY, wxT("side bar"), wxPoint(30, 30), wxSize(420, 600));
        frame->SetSizer(new wxBoxSizer(wxHORIZONTAL));
        // Collects the command texts that reach the frame, so that a test can check what a side
        // bar asks of the main window.
        frame->Bind(wxEventTypeTag<wxCommandEvent>(lmxEVT_COMMAND_TEXT),
                    [this](wxCommandEvent& e) { commands.push_back(e.GetString()); });
        frame->Show();
        Settle();
    }
    // The chooser is cleared first because a test's lambda may hold references to locals that are
    // gone by now. wxWidgets delays the deletion of a top-level window, so events are pumped after
    // Destroy() while the document and the command list still exist.
    ~SideBarTest() override
    {
        sidebar::SetLogFileChooser(nullptr);
        frame->Destroy();
        Settle();
        SetAccessLevel(2);
    }

    void Set(lmx::ParameterId id, const wxString& key, const lm::Variant& value)
    {
        lmtest::PutProperty(doc, id, key, value);
    }
    // The labels given here turn up again as column names in the log header, for example "Value
    // 30001" from the %X format in the constructor.
    void Add(lmx::ParameterId id, const lm::Variant& value, const wxString& label)
    {
        Set(id, lmx::kKeyValue, value);
        Set(id, wxT("label"), lm::Variant(label.ToStdWstring()));
        Set(id, wxT("pwl_rd"), lm::Variant(static_cast<int32_t>(0)));
        Set(id, wxT("pwl_wr"), lm::Variant(static_cast<int32_t>(2)));
    }

    // The panel is built under its default name and renamed afterwards, so a named side bar first
    // goes through the default list and then loads the one stored for its new name. The frame owns
    // the panel; a test that needs a second one calls Close() on the first.
    SideBarPanel* Make(const wxString& name = wxString())
    {
        auto* sideBar = new SideBarPanel(&doc, frame, wxID_ANY, wxDefaultPosition, wxSize(380, 560), wxT("panel"));
        if (!name.empty())
            sideBar->SetName(name);
        frame->GetSizer()->Add(sideBar, 1, wxEXPAND);
        sideBar->Show();
        // The sizer has to give the panel its size before Middle() can return useful points.
        frame->Layout();
        Settle();
        return sideBar;
    }
    // Closing makes the side bar store its list, so tests read the settings after this call. The
    // pointer must not be used afterwards.
    void Close(SideBarPanel* sideBar)
    {
        frame->GetSizer()->Detach(sideBar);
        sideBar->Destroy();
        Settle();
    }

    // The side bar has no drop target while a log runs; the cast then passes the null pointer on,
    // so callers check the result first.
    ZSPDropTarget* TargetOf(SideBarPanel* sideBar) { return static_cast<ZSPDropTarget*>(sideBar->GetDropTarget()); }
    // Returns a point in the side bar's own coordinates; menu calls convert it to screen
    // coordinates. A rectangle at (10, 20), 100 wide and 30 high, gives (60, 35). The index must
    // be valid, and the layout up to date, which is why tests call UpdateLayout() after adding
    // items.
    wxPoint Middle(SideBarPanel* sideBar, int index)
    {
        const wxRect rect = sideBar->GetItems()[static_cast<size_t>(index)]->GetRect();
        return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
    }
    void CycleEnds()
    {
        doc.NotifyParameterChanged(kCycleEnd);
        Settle();
    }
    // Opens the item's context menu and chooses the command, as a right click would.
    void ChooseFromMenu(SideBarPanel* sideBar, int index, int command)
    {
        EXPECT_TRUE(lmtest::ChooseFromContextMenu(sideBar, sideBar->ClientToScreen(Middle(sideBar, index)), command));
    }

    // Declared first and therefore destroyed last, so it still exists while the other members are
    // torn down.
    lmtest::MessageRecorder messages;
    lmtest::TempDir dir;
    lmtest::TestFamilyDocument doc;
    // A plain pointer, because wxWidgets deletes the window itself after Destroy().
    wxFrame* frame = nullptr;
    std::vector<wxString> commands;
};

TEST_F(SideBarTest, TheItemListIsStoredPerWindowNameAndLoadedAgain)
{
    // A new first-family side bar starts with the default values.
    SideBarPanel* sideBar = Make();
    EXPECT_EQ(sideBar->GetName(), wxT("SideBar"));
    EXPECT_EQ(ValueIds(*sideBar), kDefaults);

    // Another name starts empty; the default list was kept under its own name.
    sideBar->SetName(wxT("Other"));
    EXPECT_TRUE(sideBar->GetItems().empty());
    EXPECT_TRUE(sideBar->AddParameter(0x20001));
    EXPECT_TRUE(sideBar->AddParameter(0x100001));
    sideBar->DetachDocument();
    wxConfigBase* config = wxConfigBase::Get();
    // The fallback -1 differs from every expected value here, so a missing entry fails the check
    // instead of passing by chance.
    EXPECT_EQ(config->ReadLong(wxT("/LastRun/WndOther/NumberOfParameterControls"), -1), 2);
    EXPECT_EQ(config->ReadLong(wxT("/LastRun/WndOther/ParameterId 0"), -1), 0x20001);
    EXPECT_EQ(config->ReadLong(wxT("/LastRun/WndOther/ParameterId 1"), -1), 0x100001);
    // Renaming the side bar stored the five default items under the old name before the new list
    // began.
    EXPECT_EQ(config->ReadLong(wxT("/LastRun/WndSideBar/NumberOfParameterControls"), -1), 5);
    Close(sideBar);

    // "setsidebarname" brings the stored list back.
    sideBar = Make(wxT("Other"));
    EXPECT_EQ(ValueIds(*sideBar), (std::vector<lmx::ParameterId>{0x20001, 0x100001}));
    Close(sideBar);

    // A stored empty list stays empty, even under the default name.
    config->Write(wxT("/LastRun/WndSideBar/NumberOfParameterControls"), 0L);
    sideBar = Make();
    EXPECT_TRUE(sideBar->GetItems().empty());
    Close(sideBar);
}

// A damaged settings file may hold any count: one beyond what a side bar can
// hold is refused, and the side bar starts as if nothing was stored.
TEST_F(SideBarTest, AStoredCountBeyondTheLargestListIsRefused)
{
    wxConfigBase* config = wxConfigBase::Get();
    // The first three counts are refused and lead to the defaults: the largest 32-bit value, one
    // above the limit, and a negative number. The limit itself is still accepted.
    const struct {
        long count;
        std::vector<lmx::ParameterId> expected;
    } cases[] = {
        {2147483647L, kDefaults},
        {static_cast<long>(SideBarPanel::kLargestStoredCount) + 1, kDefaults},
        {-1L, kDefaults},
        {static_cast<long>(SideBarPanel::kLargestStoredCount), {0x20001}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // A side bar that closes stores its own list: each case starts afresh.
        config->DeleteGroup(wxT("/LastRun/WndSideBar"));
        // Only this one entry exists. An accepted count therefore yields a single item, since the
        // entries missing after it add nothing, while a refused count must not pick it up.
        config->Write(wxT("/LastRun/WndSideBar/ParameterId 0"), 0x20001L);
        config->Write(wxT("/LastRun/WndSideBar/NumberOfParameterControls"), c.count);
        SideBarPanel* sideBar = Make();
        EXPECT_EQ(ValueIds(*sideBar), c.expected);
        Close(sideBar);
    }
}

// The drive's type text becomes a prefix of the stored keys, so each type has its own list.
// wxConfig reads slashes and ".." in a key as a path, so they must not get in: "../Drive/X1"
// becomes "DriveX1".
TEST_F(SideBarTest, ASecondFamilyDriveKeepsAListPerTypeUnderASafeKey)
{
    doc.answers.dravon = false;
    doc.answers.solmara = true;
    Add(0x50020, lm::Variant(L"../Drive/X1"), wxT("Type"));
    SideBarPanel* sideBar = Make();
    // Neither the standard nor the E kind: no default items.
    EXPECT_TRUE(sideBar->GetItems().empty());
    EXPECT_EQ(sideBar->GetSettingsPrefix(), wxT("DriveX1"));
    ASSERT_TRUE(sideBar->AddParameter(0x30002));
    Close(sideBar);
    wxConfigBase* config = wxConfigBase::Get();
    EXPECT_EQ(config->ReadLong(wxT("/LastRun/WndSideBar/DriveX1NumberOfParameterControls"), -1), 1);
    EXPECT_EQ(config->ReadLong(wxT("/LastRun/WndSideBar/DriveX1ParameterId 0"), -1), 0x30002);
    // Without this check a list written under both the plain and the prefixed key would go
    // unnoticed.
    EXPECT_FALSE(config->Exists(wxT("/LastRun/WndSideBar/NumberOfParameterControls")));

    // The standard kind starts with its own default value.
    Set(0x50020, lmx::kKeyValue, lm::Variant(L"Other type"));
    // The type text was changed just before, so no list is stored for it and the default of the
    // standard kind can show. Under the first type the stored 0x30002 would be loaded instead.
    doc.answers.solmaraStandard = true;
    Add(0x70101, lm::Variant(static_cast<uint32_t>(4)), wxT("State"));
    sideBar = Make();
    EXPECT_EQ(ValueIds(*sideBar), (std::vector<lmx::ParameterId>{0x70101}));
    Close(sideBar);
}

TEST_F(SideBarTest, AddingRefusesZeroAndIdsShownAlreadyAndKeepsAPlaceForUnknownIds)
{
    SideBarPanel* sideBar = Make(wxT("Empty"));
    ASSERT_NE(sideBar->GetLogButton(), nullptr);
    EXPECT_FALSE(sideBar->GetLogButton()->IsEnabled());
    // Zero is the id a drag placeholder reports, so it cannot stand for a real value.
    EXPECT_FALSE(sideBar->AddParameter(0));
    // A value the document lacks keeps its place, invisible and not selectable.
    EXPECT_TRUE(sideBar->AddParameter(0x3FFFF));
    EXPECT_FALSE(sideBar->GetItems()[0]->IsSelectable());
    // An item that only keeps a place gives the log nothing to write, so the button stays disabled
    // until a value the document knows is added.
    EXPECT_FALSE(sideBar->GetLogButton()->IsEnabled());
    EXPECT_TRUE(sideBar->AddParameter(0x30001));
    EXPECT_FALSE(sideBar->AddParameter(0x30001));
    EXPECT_EQ(ValueIds(*sideBar), (std::vector<lmx::ParameterId>{0x3FFFF, 0x30001}));
    EXPECT_TRUE(sideBar->GetLogButton()->IsEnabled());
}

TEST_F(SideBarTest, TheContextMenuMovesAndRemovesSelectableItems)
{
    SideBarPanel* sideBar = Make(wxT("Menu"));
    // The document lacks 0x3FFFF, so index 0 holds a dummy and the real items begin at index 1.
    for (lmx::ParameterId id : {0x3FFFFu, 0x30001u, 0x30005u, 0x60049u})
        ASSERT_TRUE(sideBar->AddParameter(id));
    sideBar->UpdateLayout();
    // A dummy above the top item does not make Up possible.
    EXPECT_FALSE(sideBar->HasSelectableAbove(1));
    EXPECT_TRUE(sideBar->HasSelectableBelow(1));
    EXPECT_TRUE(sideBar->HasSelectableAbove(3));
    EXPECT_FALSE(sideBar->HasSelectableBelow(3));

    struct MoveCase {
        int index;
        int command;
        std::vector<lmx::ParameterId> after;
    };
    // The cases run one after another on the same side bar, so each index refers to the list the
    // case before left. Moving to the top goes above the dummy as well: 0x30005 gets from index 3
    // to 0. The second MoveBottomId hits the item that is last already and changes nothing.
    const MoveCase cases[] = {
        {3, SideBarPanel::MoveUpId, {0x3FFFF, 0x30001, 0x60049, 0x30005}},
        {1, SideBarPanel::MoveDownId, {0x3FFFF, 0x60049, 0x30001, 0x30005}},
        {3, SideBarPanel::MoveTopId, {0x30005, 0x3FFFF, 0x60049, 0x30001}},
        {0, SideBarPanel::MoveBottomId, {0x3FFFF, 0x60049, 0x30001, 0x30005}},
        {3, SideBarPanel::MoveBottomId, {0x3FFFF, 0x60049, 0x30001, 0x30005}},
        {2, SideBarPanel::RemoveId, {0x3FFFF, 0x60049, 0x30005}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.command);
        ChooseFromMenu(sideBar, c.index, c.command);
        EXPECT_EQ(ValueIds(*sideBar), c.after);
    }
    lmtest::SaveScreenshot(frame, wxT("sidebar_sorted"));
}

TEST_F(SideBarTest, DraggingAValueInPlacesItWhereItIsDropped)
{
    SideBarPanel* sideBar = Make(wxT("Drops"));
    for (lmx::ParameterId id : {0x30001u, 0x30005u, 0x60049u})
        ASSERT_TRUE(sideBar->AddParameter(id));
    sideBar->UpdateLayout();
    ZSPDropTarget* target = TargetOf(sideBar);
    ASSERT_NE(target, nullptr);

    {
        // The object is not passed to the calls below; it lives just as long as the simulated
        // drag, which the end of the block finishes.
        lmx::DataObjectZSPNativeID dragged(0x20001);
        const wxPoint over = Middle(sideBar, 1);
        EXPECT_EQ(target->OnEnter(over.x, over.y, wxDragCopy), wxDragCopy);
        // A placeholder follows the pointer.
        ASSERT_EQ(sideBar->GetItems().size(), 4u);
        // The pointer is over the item at index 1, so the placeholder takes that index and pushes
        // the item down to 2.
        EXPECT_EQ(sideBar->GetDropIndex(), 1);
        EXPECT_EQ(sideBar->GetItems()[1]->GetValueId(), 0u);
        // Without data the drop is refused.
        EXPECT_EQ(target->OnData(over.x, over.y, wxDragCopy), wxDragNone);
        // The drag moves over the side bar once more after the refused drop; DropId() then hands
        // over the id directly, without data from the drop target.
        EXPECT_EQ(target->OnDragOver(over.x, over.y, wxDragCopy), wxDragCopy);
        EXPECT_EQ(sideBar->DropId(0x20001, over.x, over.y, wxDragCopy), wxDragCopy);
    }
    EXPECT_EQ(ValueIds(*sideBar), (std::vector<lmx::ParameterId>{0x30001, 0x20001, 0x30005, 0x60049}));
    EXPECT_EQ(sideBar->GetDropIndex(), -1);

    // Dropping a value shown already moves its item.
    {
        lmx::DataObjectZSPNativeID dragged(0x60049);
        const wxPoint over = Middle(sideBar, 0);
        target->OnDragOver(over.x, over.y, wxDragMove);
        // 0x60049 was the last of four items, so its source index is 3. The side bar remembers it
        // to move this item instead of adding a second one.
        EXPECT_EQ(sideBar->GetDragSourceIndex(), 3);
        EXPECT_EQ(sideBar->DropId(0x60049, over.x, over.y, wxDragMove), wxDragMove);
    }
    EXPECT_EQ(ValueIds(*sideBar), (std::vector<lmx::ParameterId>{0x60049, 0x30001, 0x20001, 0x30005}));

    // Leaving puts a dragged item back and removes a placeholder.
    {
        lmx::DataObjectZSPNativeID dragged(0x30005);
        const wxPoint over = Middle(sideBar, 0);
        target->OnDragOver(over.x, over.y, wxDragMove);
        target->OnLeave();
    }
    EXPECT_EQ(ValueIds(*sideBar), (std::vector<lmx::ParameterId>{0x60049, 0x30001, 0x20001, 0x30005}));

    // A value the document lacks is refused with a message; the placeholder goes.
    {
        lmx::DataObjectZSPNativeID dragged(0x3FFFE);
        const wxPoint over = Middle(sideBar, 2);
        target->OnDragOver(over.x, over.y, wxDragCopy);
        // Four items and the placeholder, which has to be gone again after the refused drop.
        EXPECT_EQ(sideBar->GetItems().size(), 5u);
        EXPECT_EQ(sideBar->DropId(0x3FFFE, over.x, over.y, wxDragCopy), wxDragNone);
    }
    EXPECT_EQ(messages.LastMessage(), wxT("E302 Can't insert this item into this sidebar!"));
    EXPECT_EQ(ValueIds(*sideBar), (std::vector<lmx::ParameterId>{0x60049, 0x30001, 0x20001, 0x30005}));

    // An item dropped where nothing took it leaves the side bar.
    wxCommandEvent outside(cockpitEVT_ITEM_DROPPED_OUTSIDE, 0x30001);
    // The event carries the value id in its event id. It is posted, so the side bar handles it
    // only when Settle() runs.
    wxPostEvent(sideBar, outside);
    Settle();
    EXPECT_EQ(ValueIds(*sideBar), (std::vector<lmx::ParameterId>{0x60049, 0x20001, 0x30005}));
}

TEST_F(SideBarTest, TheLogWritesAHeaderAndALinePerCycleWhileConnected)
{
    SideBarPanel* sideBar = Make(wxT("Log"));
    for (lmx::ParameterId id : {0x20001u, 0x100001u, 0x30002u, 0x3FFFFu, 0x30001u})
        ASSERT_TRUE(sideBar->AddParameter(id));
    const std::string path = dir.File("values.csv");
    int choices = 0;
    // Stands in for the file dialog: it fills in the path and the filter and returns true for a
    // confirmed choice. It holds path and choices by reference, so it must not be called after
    // this test. The counter shows later that stopping the log does not ask for a file.
    sidebar::SetLogFileChooser([&](wxWindow*, const sidebar::LogFileRequest& request, wxString& chosen, int& filter) {
        ++choices;
        EXPECT_EQ(request.title, wxT("Open log file"));
        EXPECT_EQ(request.filterIndex, 0);
        chosen = wxString::FromUTF8(path);
        filter = 0;
        return true;
    });
    // The same event object serves for both starting and stopping, because the button toggles the
    // log. It is processed directly, so the result can be checked without pumping events.
    wxCommandEvent click(wxEVT_BUTTON, SideBarPanel::LogButtonId);
    sideBar->GetLogButton()->ProcessWindowEvent(click);
    ASSERT_TRUE(sideBar->IsLogging());
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(sideBar->GetLogButton()->GetLabel(), wxT("Stop log"));
    // With no drop target, drags cannot reach the list while the columns of the log are fixed.
    EXPECT_EQ(sideBar->GetDropTarget(), nullptr);
    lmtest::SaveScreenshot(frame, wxT("sidebar_logging"));

    // Nothing changes the list while the log runs.
    EXPECT_FALSE(sideBar->AddParameter(0x60049));
    EXPECT_EQ(messages.LastMessage(), wxT("E300 Control can't be added because log is running!"));
    // No context menu opens while the log runs, so the helper finds nothing to choose and returns
    // false.
    EXPECT_FALSE(lmtest::ChooseFromContextMenu(sideBar, sideBar->ClientToScreen(Middle(sideBar, 0)), 0));
    EXPECT_EQ(messages.LastMessage(), wxT("E301 Control can't be changed because log is running!"));
    wxPostEvent(sideBar, wxCommandEvent(cockpitEVT_ITEM_DROPPED_OUTSIDE, 0x30001));
    Settle();
    // 0x30001 is still there, although the same event removes an item when no log runs.
    EXPECT_EQ(sideBar->GetItems().size(), 5u);

    CycleEnds();
    Set(0x20001, lmx::kKeyValue, lm::Variant(7.34));
    CycleEnds();
    // A cycle that ends while the drive is away writes nothing.
    doc.answers.connected = false;
    CycleEnds();
    doc.answers.connected = true;
    // A value that went away leaves its column empty.
    doc.GetParameterVector()->Remove(0x30002);
    CycleEnds();

    sideBar->GetLogButton()->ProcessWindowEvent(click);
    EXPECT_FALSE(sideBar->IsLogging());
    EXPECT_EQ(sideBar->GetLogButton()->GetLabel(), wxT("Start log"));
    EXPECT_NE(sideBar->GetDropTarget(), nullptr);
    EXPECT_EQ(choices, 1);

    bool bom = false;
    const wxString text = ReadLog(path, bom);
    EXPECT_TRUE(bom);
    // As many carriage returns as line feeds, which together with the "\r" at the end of the lines
    // checked below shows Windows line ends.
    EXPECT_EQ(text.Freq(wxT('\n')), text.Freq(wxT('\r')));
    const wxArrayString lines = SplitLines(text);
    // One header and three value lines: four cycles ended, but the third came while the drive was
    // not connected.
    ASSERT_EQ(lines.size(), 4u);
    // The header is built from label, value number and unit. The item 0x3FFFF, which the document
    // lacks, gets no column.
    EXPECT_EQ(lines[0], wxT("Timestamp\tSpeed (Value 1) [rpm]\tSpeed (Value 2) [rpm]\tName\tValue 30001\r"));
    const wxArrayString first = wxSplit(lines[1], wxT('\t'), 0);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_FALSE(first[0].empty());
    EXPECT_EQ(first[1], wxT("2.3"));
    EXPECT_EQ(first[2], wxT("3.5"));
    EXPECT_EQ(first[3], wxT("text, with comma"));
    EXPECT_EQ(wxSplit(lines[2], wxT('\t'), 0)[1], wxT("7.3"));
    const wxArrayString last = wxSplit(lines[3], wxT('\t'), 0);
    // The removed value leaves an empty cell and not a missing one, so 0x30001 stays in the fifth
    // column.
    ASSERT_EQ(last.size(), 5u);
    EXPECT_EQ(last[3], wxString());
    EXPECT_EQ(last[4], wxT("1.5\r"));
    EXPECT_EQ(wxConfigBase::Get()->ReadLong(wxT("/LastRun/WndLog/LogFilter"), -1), 0);
    // Only the folder is stored, without the file name.
    EXPECT_EQ(wxConfigBase::Get()->Read(wxT("/LastRun/WndLog/LogPath"), wxString()), wxString::FromUTF8(dir.Path()));
}

TEST_F(SideBarTest, ALogInCommaFormatQuotesWhatNeedsIt)
{
    SideBarPanel* sideBar = Make(wxT("Comma"));
    ASSERT_TRUE(sideBar->AddParameter(0x30002));
    const std::string path = dir.File("values.txt");
    // Starts the log without the chooser. The second argument is the filter index, and it picks
    // the format: 1 writes commas, although the file is called .txt.
    ASSERT_TRUE(sideBar->StartLog(wxString::FromUTF8(path), 1));
    CycleEnds();
    sideBar->StopLog();
    bool bom = false;
    const wxArrayString lines = SplitLines(ReadLog(path, bom));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], wxT("Timestamp,Name\r"));
    // Only the end of the line is compared because it begins with a timestamp that differs on each
    // run.
    EXPECT_TRUE(lines[1].EndsWith(wxT(",\"text, with comma\"\r"))) << lines[1];
}

TEST_F(SideBarTest, ALogFileThatCannotBeCreatedIsReportedAndLoggingStaysOff)
{
    SideBarPanel* sideBar = Make(wxT("Fail"));
    ASSERT_TRUE(sideBar->AddParameter(0x30002));
    // The folder "missing" does not exist in the temporary directory, so the file cannot be
    // created in it.
    const wxString path = wxString::FromUTF8(dir.File("missing/values.csv"));
    EXPECT_FALSE(sideBar->StartLog(path, 0));
    EXPECT_FALSE(sideBar->IsLogging());
    EXPECT_EQ(messages.LastMessage(), wxT("E1003 Can not open '") + path + wxT("'!"));
    EXPECT_NE(sideBar->GetDropTarget(), nullptr);
}

TEST_F(SideBarTest, ALineTheDiskRefusesEndsTheLogWithOneBoxAndKeepsWhatWasWritten)
{
    SideBarPanel* sideBar = Make(wxT("Full"));
    ASSERT_TRUE(sideBar->AddParameter(0x30002));
    const std::string path = dir.File("values.csv");
    ASSERT_TRUE(sideBar->StartLog(wxString::FromUTF8(path), 0));
    CycleEnds();
    // Read while the log is still open, so the header and the first line must have reached the
    // file when the cycle ends.
    const std::string written = lmtest::ReadFileBytes(path);
    ASSERT_FALSE(written.empty());
    {
        // The disk fills in the middle of the next line.
        lmtest::FileSizeLimit full(written.size() + 8);
        // The limit leaves room for 8 bytes, four UTF-16 characters, so the next line cannot fit.
        // It is lifted at the end of the block, so the later cycle could write again if the log
        // were still running.
        CycleEnds();
    }
    EXPECT_FALSE(sideBar->IsLogging());
    EXPECT_EQ(sideBar->GetLogButton()->GetLabel(), wxT("Start log"));
    EXPECT_NE(sideBar->GetDropTarget(), nullptr);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), wxT("E10205 Unable to write to file '") + wxString::FromUTF8(path) + wxT("'!"));
    // Later cycles write nothing and ask nothing.
    CycleEnds();
    EXPECT_EQ(messages.Count(), 1u);
    // Part of the broken line may remain at the end of the file, so only the bytes written before
    // the limit are compared.
    EXPECT_EQ(lmtest::ReadFileBytes(path).substr(0, written.size()), written);
}

TEST_F(SideBarTest, TheLogButtonNeedsADrivePortAndAccessLevelThree)
{
    struct ButtonCase {
        const char* port;
        int level;
        bool button;
    };
    // Each case takes away one condition: the second has the port but too low a level, the third a
    // high level but no port.
    const ButtonCase cases[] = {{"serial.zsp:COM3", 3, true}, {"serial.zsp:COM3", 2, false}, {"", 5, false}};
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.port);
        SetAccessLevel(c.level);
        doc.SetDevicePort(DevicePort(wxString::FromUTF8(c.port)));
        // Made after the level and the port are set, so each case checks what a new side bar
        // decides from them.
        SideBarPanel* sideBar = Make(wxT("Button"));
        EXPECT_EQ(sideBar->GetLogButton() != nullptr, c.button);
        Close(sideBar);
    }
}

TEST_F(SideBarTest, TheErrorListSitsAtTheFootAndOpensTheErrorWindow)
{
    // A file without errors shows no error list.
    doc.SetDevicePort(DevicePort());
    SideBarPanel* sideBar = Make(wxT("Errors"));
    EXPECT_EQ(sideBar->GetErrorItem(), nullptr);
    Close(sideBar);

    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
    for (lmx::ParameterId id : {0x7008Du, 0x70075u, 0x70076u, 0x70077u})
        Add(id, lm::Variant(static_cast<uint32_t>(0)), wxT("Error word"));
    sideBar = Make(wxT("Errors"));
    for (lmx::ParameterId id : {0x30001u, 0x20001u, 0x30002u})
        ASSERT_TRUE(sideBar->AddParameter(id));
    // The cast gives null both when there is no error item and when it is of another type, so the
    // assertion below covers both.
    auto* errors = dynamic_cast<ControlItemError*>(sideBar->GetErrorItem());
    ASSERT_NE(errors, nullptr);
    EXPECT_FALSE(errors->GetList()->IsShown());

    // Five errors: the list comes back with its first three rows.
    Set(0x70075, lmx::kKeyValue, lm::Variant(static_cast<uint32_t>(0x1F)));
    doc.NotifyParameterChanged(0x70075);
    Settle();
    EXPECT_TRUE(errors->GetList()->IsShown());
    // The value 0x1F has five bits set, and each counts as one error. The count covers all five,
    // while the list holds only three rows.
    EXPECT_EQ(errors->GetErrorCount(), 5);
    EXPECT_EQ(errors->GetList()->GetItemCount(), 3);
    EXPECT_GT(errors->GetRect().GetBottom(), sideBar->GetItems().back()->GetRect().GetBottom());
    lmtest::SaveScreenshot(frame, wxT("sidebar_five_errors"));

    // The side bar asks for its items' values, the error words, and last the end of the cycle.
    doc.ClearCalls();
    sideBar->RequestValues();
    std::vector<lmx::ParameterId> asked;
    for (const auto& request : doc.CallsNamed("RequestValue"))
        asked.push_back(request.id);
    const std::vector<lmx::ParameterId> errorWords{0x7008D, 0x70075, 0x70076, 0x70077};
    // Makes sure the iterators below stay in range: the last five requests are the four error
    // words and the end of the cycle, and at least one item value must come before them.
    ASSERT_GT(asked.size(), errorWords.size() + 1);
    EXPECT_EQ(asked.back(), kCycleEnd);
    EXPECT_EQ(std::vector<lmx::ParameterId>(asked.end() - 5, asked.end() - 1), errorWords);
    // Values that change on their own are asked for each cycle; a parameter (0x20001) is read with the set.
    EXPECT_EQ(std::vector<lmx::ParameterId>(asked.begin(), asked.end() - 5),
              (std::vector<lmx::ParameterId>{0x30001, 0x30002}));

    // A double-click on the list asks the main window for the error window.
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetPosition(wxPoint(5, 5));
    // A real double-click would name the list as its source, so the event made by hand has to be
    // given it.
    click.SetEventObject(errors->GetList());
    errors->GetList()->ProcessWindowEvent(click);
    Settle();
    EXPECT_EQ(commands, std::vector<wxString>{wxT("errorwindow()")});

    // Detached, the items hear nothing more of the document.
    sideBar->DetachDocument();
    // The side bar, its items and the error list must all have unregistered; a listener left
    // behind would be called after its window is gone.
    EXPECT_TRUE(doc.GetListeners().empty());
}

} // namespace
