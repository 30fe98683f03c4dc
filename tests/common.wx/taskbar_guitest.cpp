/*
 * Drives a task bar with two groups by mouse events made in the test, and checks which commands
 * arrive at the host panel. Expanding or collapsing an item sends the item's id, and a click on an
 * entry sends the entry's id. The host's handler collects the ids in a list, and Flush handles the
 * pending events, returns the list and empties it. A test must therefore flush after each step,
 * also to drop commands that it does not check.
 */
#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxtaskbar.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

class TaskBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("task bar"), wxPoint(30, 30), wxSize(300, 400));
        host = new wxPanel(frame);
        // Command events travel up from the bar to its parent, so a handler on the host sees them
        // all.
        host->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { commands.push_back(event.GetId()); });
        bar = new lmx::TaskBar(host);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(bar, 0, wxEXPAND);
        host->SetSizer(sizer);
        first = bar->AddItem(100, wxT("group"), wxT("Parameters"));
        second = bar->AddItem(200, wxT("group"), wxT("Service"));
        // AddItem returns an item number, and FindItem takes that number and not the command id
        // 100. The cast gives the group interface that the entries need.
        group = dynamic_cast<lmx::TaskBarItemGroup*>(bar->FindItem(first));
        wxBitmap picture(16, 16);
        group->AddEntry(11, wxT("Read"), picture);
        group->AddEntry(12, wxT("Write all values"), picture);
        frame->Show();
        // Drops whatever the set-up sent, so each test starts with an empty list.
        Flush();
    }
    void TearDown() override
    {
        // Pending events are handled while the windows and this fixture still exist, since the
        // host's handler writes to the fixture's list.
        wxTheApp->ProcessPendingEvents();
        // At once: a deferred destruction would let a later test's event loop paint it.
        delete frame;
    }

    std::vector<int> Flush()
    {
        wxTheApp->ProcessPendingEvents();
        std::vector<int> posted;
        // The swap takes the collected ids and leaves the list empty for the next step.
        posted.swap(commands);
        return posted;
    }

    // Hands a mouse event straight to the window's handler, so the result does not depend on the
    // real pointer. The position is relative to that window.
    void Mouse(wxWindow* window, wxEventType type, const wxPoint& at)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetId(window->GetId());
        event.SetEventObject(window);
        if (type == wxEVT_LEFT_DOWN)
            event.SetLeftDown(true);
        window->GetEventHandler()->ProcessEvent(event);
    }

    // Press and release have their own points, so that a test can press on one entry and let go on
    // another.
    void ClickGroupAt(const wxPoint& down, const wxPoint& up)
    {
        Mouse(group, wxEVT_LEFT_DOWN, down);
        Mouse(group, wxEVT_LEFT_UP, up);
    }

    wxFrame* frame = nullptr;
    wxPanel* host = nullptr;
    lmx::TaskBar* bar = nullptr;
    lmx::TaskBarItemGroup* group = nullptr;
    int first = 0;
    int second = 0;
    std::vector<int> commands;
};

// The entry's picture or text: both carry the entry id as window id.
template <typename T>
T* FindEntryWindow(wxWindow* group, int id)
{
    // Returns the first child with this id that is also a T. With T as wxWindow it finds either
    // the picture or the text, so a null result proves that both are gone.
    for (wxWindow* child : group->GetChildren())
        if (child->GetId() == id && dynamic_cast<T*>(child))
            return dynamic_cast<T*>(child);
    return nullptr;
}

TEST_F(TaskBarTest, ItemNumbersAndKinds)
{
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // An unknown kind gives 0 and uses up no number, as the next item still becomes 3.
    EXPECT_EQ(bar->AddItem(300, wxT("panel"), wxT("Other")), 0);
    EXPECT_EQ(bar->FindItem(3), nullptr);
    EXPECT_EQ(bar->AddItem(300, wxT("group"), wxT("Third")), 3);
    EXPECT_EQ(bar->FindItemByName(wxT("Service")), 2);
    EXPECT_EQ(bar->FindItemByName(wxT("None")), 0);
    // The cookie starts with a useless value because GetFirstItem has to set it. The number 0 ends
    // the walk, which is why items count from 1.
    int cookie = -1;
    std::vector<int> numbers;
    for (int n = bar->GetFirstItem(cookie); n != 0; n = bar->GetNextItem(cookie))
        numbers.push_back(n);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(bar->GetName(), wxT("TaskBar"));
    // The classes are looked up by these exact strings at run time, one with its namespace and one
    // without.
    EXPECT_TRUE(wxClassInfo::FindClass(wxT("lmx::TaskBar")) != nullptr);
    EXPECT_TRUE(wxClassInfo::FindClass(wxT("TaskBarItemGroup")) != nullptr);
    EXPECT_EQ(group->GetCaptionButton()->GetId(), lmx::TaskBarItemGroup::kCaptionButtonId);
    EXPECT_EQ(group->GetCaptionButton()->GetLabel(), wxT("Parameters"));
}

TEST_F(TaskBarTest, ExpandAndCollapseOrder)
{
    EXPECT_EQ(bar->GetExpandedItem(), 0);
    EXPECT_TRUE(bar->ExpandItem(first));
    EXPECT_EQ(Flush(), (std::vector<int>{100}));
    EXPECT_TRUE(group->IsExpanded());
    // Expanding the second collapses the first before.
    EXPECT_TRUE(bar->ExpandItem(second));
    // The collapse of the first item sends 100 before the expansion of the second sends 200, as at
    // most one item is open.
    EXPECT_EQ(Flush(), (std::vector<int>{100, 200}));
    EXPECT_EQ(bar->GetExpandedItem(), 2);
    EXPECT_FALSE(group->IsExpanded());
    // An unknown number changes nothing: the open item stays open.
    EXPECT_FALSE(bar->ExpandItem(9));
    EXPECT_EQ(bar->GetExpandedItem(), 2);
    bar->CollapseItem(9);
    EXPECT_EQ(bar->GetExpandedItem(), 2);
    bar->CollapseItem(second);
    // Collapsing sends the same id as expanding, so a receiver has to ask the bar which of the two
    // happened.
    EXPECT_EQ(Flush(), (std::vector<int>{200}));
    EXPECT_EQ(bar->GetExpandedItem(), 0);
}

TEST_F(TaskBarTest, CaptionClickToggles)
{
    wxGradientButton* caption = group->GetCaptionButton();
    auto click = [&] {
        Mouse(caption, wxEVT_LEFT_DOWN, wxPoint(5, 5));
        Mouse(caption, wxEVT_LEFT_UP, wxPoint(5, 5));
    };
    click();
    EXPECT_EQ(Flush(), (std::vector<int>{100}));
    EXPECT_EQ(bar->GetExpandedItem(), first);
    click();
    EXPECT_EQ(Flush(), (std::vector<int>{100}));
    EXPECT_EQ(bar->GetExpandedItem(), 0);
}

TEST_F(TaskBarTest, EntriesAreShownOnlyWhileExpanded)
{
    wxWindow* text = FindEntryWindow<wxStaticText>(group, 11);
    ASSERT_NE(text, nullptr);
    // Taken before the first expansion, so that the collapse at the end can be compared with the
    // exact starting height.
    const int collapsedHeight = group->GetSize().y;
    EXPECT_FALSE(text->IsShown());
    EXPECT_TRUE(group->GetEntryHitRect(0).IsEmpty());
    bar->ExpandItem(first);
    EXPECT_TRUE(text->IsShown());
    EXPECT_GT(group->GetSize().y, collapsedHeight);
    bar->CollapseItem(first);
    EXPECT_FALSE(text->IsShown());
    EXPECT_EQ(group->GetSize().y, collapsedHeight);
}

TEST_F(TaskBarTest, EntryHitRectanglesSendTheEntryId)
{
    bar->ExpandItem(first);
    // Drops the command 100 sent by the expansion, so that later flushes hold only entry ids.
    Flush();
    const wxRect read = group->GetEntryHitRect(0);
    const wxRect write = group->GetEntryHitRect(1);
    ASSERT_FALSE(read.IsEmpty());
    ASSERT_FALSE(write.IsEmpty());
    EXPECT_LT(read.GetTop(), write.GetTop());
    // The rectangle spans the picture and the text with 5 pixels around them.
    for (wxWindow* child : group->GetChildren()) {
        // Both the picture and the text of an entry carry its id, so this checks the two of them.
        if (child->GetId() == 11) {
            EXPECT_TRUE(read.Contains(child->GetRect())) << child->GetName();
        }
    }

    const wxPoint readCentre(read.x + read.width / 2, read.y + read.height / 2);
    const wxPoint writeCentre(write.x + write.width / 2, write.y + write.height / 2);
    ClickGroupAt(readCentre, readCentre);
    EXPECT_EQ(Flush(), (std::vector<int>{11}));
    ClickGroupAt(writeCentre, writeCentre);
    EXPECT_EQ(Flush(), (std::vector<int>{12}));
    // Pressed on one entry and released on another: nothing.
    ClickGroupAt(readCentre, writeCentre);
    EXPECT_TRUE(Flush().empty());
    // Leaving the group forgets the press.
    Mouse(group, wxEVT_LEFT_DOWN, readCentre);
    // Without this event the release below, at the same point as the press, would count as a
    // click.
    Mouse(group, wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
    Mouse(group, wxEVT_LEFT_UP, readCentre);
    EXPECT_TRUE(Flush().empty());
    // Outside every entry: nothing.
    ClickGroupAt(wxPoint(1, 1), wxPoint(1, 1));
    EXPECT_TRUE(Flush().empty());
    // A disabled group ignores clicks.
    group->Disable();
    // The events skip the toolkit's own input handling, which would hold back input for a disabled
    // window, so the group has to check its state itself.
    ClickGroupAt(readCentre, readCentre);
    EXPECT_TRUE(Flush().empty());
}

TEST_F(TaskBarTest, ClicksOnAnEntrysOwnWindows)
{
    bar->ExpandItem(first);
    Flush();
    wxWindow* picture = FindEntryWindow<wxStaticBitmap>(group, 11);
    wxWindow* text = FindEntryWindow<wxStaticText>(group, 11);
    wxWindow* otherText = FindEntryWindow<wxStaticText>(group, 12);
    ASSERT_TRUE(picture && text && otherText);
    // Child windows receive their own mouse events with positions relative to themselves. The
    // entry must be found from the window and not from the point, because (1, 1) means another
    // place in each. A press on the picture and a release on the text of the same entry make one
    // click.
    Mouse(picture, wxEVT_LEFT_DOWN, wxPoint(1, 1));
    Mouse(text, wxEVT_LEFT_UP, wxPoint(1, 1));
    EXPECT_EQ(Flush(), (std::vector<int>{11}));
    Mouse(text, wxEVT_LEFT_DOWN, wxPoint(1, 1));
    Mouse(otherText, wxEVT_LEFT_UP, wxPoint(1, 1));
    EXPECT_TRUE(Flush().empty());
}

TEST_F(TaskBarTest, AddingChangingAndRemovingEntries)
{
    EXPECT_EQ(group->GetEntryCount(), 2u);
    // Entries are counted from 0, so with two of them index 2 is just past the end and is refused.
    EXPECT_FALSE(group->RemoveEntry(2));
    bar->ExpandItem(first);
    Flush();
    // Added while expanded: shown, but without hit rectangle until the next expansion.
    EXPECT_EQ(group->AddEntry(13, wxT("Compare"), wxBitmap(16, 16)), 13);
    EXPECT_TRUE(group->GetEntryHitRect(2).IsEmpty());
    ASSERT_NE(FindEntryWindow<wxStaticText>(group, 13), nullptr);
    EXPECT_TRUE(FindEntryWindow<wxStaticText>(group, 13)->IsShown());
    // Expanding an item that is already open is not a no-op: it works out the hit rectangles
    // again, now with the new entry.
    bar->ExpandItem(first);
    EXPECT_FALSE(group->GetEntryHitRect(2).IsEmpty());

    group->SetEntryText(2, wxT("Compare all"));
    // With three entries the valid indexes are 0 to 2, so this call and the next two must do
    // nothing.
    group->SetEntryText(3, wxT("ignored"));
    group->SetEntryText(-1, wxT("ignored"));
    group->SetEntryBitmap(5, wxBitmap(8, 8));
    EXPECT_EQ(FindEntryWindow<wxStaticText>(group, 13)->GetLabel(), wxT("Compare all"));
    EXPECT_TRUE(group->HasEntry(13));
    group->SetEntryId(2, 14);
    EXPECT_FALSE(group->HasEntry(13));
    EXPECT_TRUE(group->HasEntry(14));

    // Takes an index, not an id: entry 0 is the one with id 11.
    EXPECT_TRUE(group->RemoveEntry(0));
    EXPECT_EQ(group->GetEntryCount(), 2u);
    EXPECT_EQ(FindEntryWindow<wxWindow>(group, 11), nullptr);
    EXPECT_FALSE(group->HasEntry(11));

    group->SetLabel(wxT("Renamed"));
    EXPECT_EQ(group->GetCaptionButton()->GetLabel(), wxT("Renamed"));
}

TEST_F(TaskBarTest, BestSizesFollowTextAndPictures)
{
    const wxSize caption = group->GetTextExtent(wxT("Parameters"));
    const wxSize longEntry = group->GetTextExtent(wxT("Write all values"));
    const wxSize best = group->GetBestSize();
    // The caption needs its text plus 20 pixels, an entry its text plus the 16-pixel picture plus
    // 20, and the wider one wins.
    EXPECT_EQ(best.x, std::max(caption.x + 20, longEntry.x + 16 + 20));
    // The group is still collapsed, so the best height counts entries that are not shown. It is a
    // lower bound because a line of text may be taller than its 16-pixel picture.
    EXPECT_GE(best.y, caption.y + 2 * 16);
    const wxSize other = bar->FindItem(second)->GetBestSize();
    EXPECT_EQ(bar->GetBestSize(), wxSize(std::max(best.x, other.x), best.y + other.y));
}

} // namespace
