/*
 * Tests the menu helpers and the popup menu against real wxWidgets menus, frames and dialogs.
 * FillMenu and Pattern translate between menus and short strings, so the helper tests can state a
 * whole menu before and after a call. FrameTest gives the tests that need a window a fresh frame
 * with two menus. The popup tests queue their steps with WhileMenuIsOpen before opening the menu,
 * because the call that opens it returns only after the menu has closed.
 */
#include "common.wx/lmxpopupmenu.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/app.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Builds a menu from a pattern: '-' is a separator, any other character an item
// whose id is the character's code and whose label is the character.
void FillMenu(wxMenu& menu, const std::string& pattern)
{
    for (char c : pattern) {
        if (c == '-')
            menu.AppendSeparator();
        else
            menu.Append(c, wxString(c));
    }
}

// The inverse of FillMenu. It works for menus whose item ids are character codes, which is why
// items inserted by the tests have ids such as 'X'.
std::string Pattern(const wxMenu& menu)
{
    std::string out;
    for (const wxMenuItem* item : menu.GetMenuItems())
        out += item->IsSeparator() ? '-' : static_cast<char>(item->GetId());
    return out;
}

// Both strings are patterns for FillMenu and Pattern: the menu before the clean-up and the one
// expected after it.
struct SeparatorCase {
    const char* items;
    const char* kept;
    int removed;
};

// The count is the number of separators really deleted: four of the five here.
const SeparatorCase kSeparatorCases[] = {
    {"--A--B-", "A-B", 4},
    {"A-B", "A-B", 0},
    {"---", "", 3},
    {"", "", 0},
    {"A---B--C", "A-B-C", 3},
    {"-A", "A", 1},
};

} // namespace

TEST(MenuFunctions, RemoveSurplusSeparatorsKeepsOneBetweenItems)
{
    for (const SeparatorCase& c : kSeparatorCases) {
        wxMenu menu;
        FillMenu(menu, c.items);
        EXPECT_EQ(lmx::RemoveSurplusSeparators(&menu), c.removed) << c.items;
        EXPECT_EQ(Pattern(menu), c.kept) << c.items;
    }
    EXPECT_EQ(lmx::RemoveSurplusSeparators(nullptr), 0);
}

TEST(MenuFunctions, InsertNextToAReferenceItem)
{
    // With a separator requested, it lands in front of the new item in both directions: inserting
    // before B gives "A-XB", not "AX-B".
    struct Case {
        bool after;
        int reference;
        bool separator;
        const char* expected;
    } const cases[] = {
        {true, 'A', true, "A-XB"},
        {true, 'A', false, "AXB"},
        {true, 'B', false, "ABX"},
        {false, 'B', true, "A-XB"},
        {false, 'A', false, "XAB"},
    };
    for (const Case& c : cases) {
        wxMenu menu;
        FillMenu(menu, "AB");
        wxMenuItem* item = c.after ? lmx::InsertMenuItemAfter(&menu, c.reference, 'X', "X", "help", c.separator)
                                   : lmx::InsertMenuItemBefore(&menu, c.reference, 'X', "X", "help", c.separator);
        // The item is dereferenced next, so a null result has to end the test.
        ASSERT_NE(item, nullptr) << c.expected;
        EXPECT_EQ(item->GetHelp(), "help");
        EXPECT_EQ(Pattern(menu), c.expected);
    }
}

TEST(MenuFunctions, InsertingTwiceOrWithoutReferenceAddsNothing)
{
    wxMenu menu;
    FillMenu(menu, "AB");
    wxMenuItem* first = lmx::InsertMenuItemAfter(&menu, 'A', 'X', "X", "", true);
    // An id already in the menu isn't added again. The existing item is returned, even when the
    // call names another reference or the other direction, so a non-null result doesn't prove that
    // something was inserted.
    EXPECT_EQ(lmx::InsertMenuItemAfter(&menu, 'A', 'X', "X", "", true), first);
    EXPECT_EQ(lmx::InsertMenuItemBefore(&menu, 'B', 'X', "X", "", true), first);
    EXPECT_EQ(Pattern(menu), "A-XB");
    // With no 'Z' in the menu there is no place to insert, so the result is null and the menu is
    // unchanged.
    EXPECT_EQ(lmx::InsertMenuItemAfter(&menu, 'Z', 'Y', "Y", "", false), nullptr);
    EXPECT_EQ(lmx::InsertMenuItemBefore(&menu, 'Z', 'Y', "Y", "", false), nullptr);
    EXPECT_EQ(Pattern(menu), "A-XB");
}

TEST(MenuFunctions, MenuBarOperationsFindTheMenuThatHoldsTheReference)
{
    wxMenuBar bar;
    auto* file = new wxMenu;
    FillMenu(*file, "AB");
    auto* edit = new wxMenu;
    FillMenu(*edit, "CD");
    // The menu bar takes ownership of both menus and deletes them when it goes out of scope.
    bar.Append(file, "&File");
    bar.Append(edit, "&Edit");

    EXPECT_NE(lmx::InsertMenuItemAfter(&bar, 'C', 'X', "X", "", false), nullptr);
    EXPECT_NE(lmx::InsertMenuItemBefore(&bar, 'B', 'Y', "Y", "", true), nullptr);
    EXPECT_EQ(Pattern(*file), "A-YB");
    EXPECT_EQ(Pattern(*edit), "CXD");

    wxMenu* holder = nullptr;
    // Positions count from 0 within the menu found, here "CXD".
    EXPECT_EQ(lmx::FindMenuItemPosition(&bar, 'X', &holder), 1);
    EXPECT_EQ(holder, edit);
    // holder still points to the edit menu from the call before, so this also shows that a failed
    // search resets it to null.
    EXPECT_EQ(lmx::FindMenuItemPosition(&bar, 'Q', &holder), -1);
    EXPECT_EQ(holder, nullptr);
    // Separators count as positions: in "A-YB" the B is at 3.
    EXPECT_EQ(lmx::GetMenuItemPosition(file, 'B'), 3);
    EXPECT_EQ(lmx::GetMenuItemPosition(file, 'Q'), -1);

    // Hiding deletes the item; showing again inserts it once.
    EXPECT_EQ(lmx::ShowMenuItem(false, &bar, 'C', 'X', "X", "", false), nullptr);
    EXPECT_EQ(Pattern(*edit), "CD");
    EXPECT_NE(lmx::ShowMenuItem(true, &bar, 'C', 'X', "X", "", false), nullptr);
    // The second call finds X in place and returns it, and the pattern below still has one X.
    EXPECT_NE(lmx::ShowMenuItem(true, &bar, 'C', 'X', "X", "", false), nullptr);
    EXPECT_EQ(Pattern(*edit), "CXD");
    // Z makes the menu "ZCXD". Hiding Z through the bar and X through the menu then leaves "CD".
    EXPECT_NE(lmx::ShowMenuItemBefore(true, edit, 'C', 'Z', "Z", "", false), nullptr);
    EXPECT_EQ(lmx::ShowMenuItemBefore(false, &bar, 'C', 'Z', "Z", "", false), nullptr);
    EXPECT_EQ(lmx::ShowMenuItem(false, edit, 'C', 'X', "X", "", false), nullptr);
    EXPECT_EQ(Pattern(*edit), "CD");

    // The separator left behind by hiding Y goes with the clean-up.
    lmx::ShowMenuItemBefore(false, &bar, 'B', 'Y', "Y", "", true);
    // The title is given without the mnemonic mark, though the menu was added as "&File".
    EXPECT_EQ(lmx::RemoveSurplusSeparatorsByTitle(&bar, "File"), 0);
    EXPECT_EQ(Pattern(*file), "A-B");
    EXPECT_EQ(lmx::RemoveSurplusSeparatorsByTitle(&bar, "Missing"), 0);
}

TEST(MenuFunctions, NullArgumentsDoNothing)
{
    // Typed variables choose between the overloads for menu, menu bar and frame, which a bare
    // nullptr could not do.
    wxMenu* noMenu = nullptr;
    wxMenuBar* noBar = nullptr;
    wxFrame* noFrame = nullptr;
    EXPECT_EQ(lmx::InsertMenuItemAfter(noMenu, 1, 2, "", "", false), nullptr);
    EXPECT_EQ(lmx::InsertMenuItemBefore(noBar, 1, 2, "", "", false), nullptr);
    EXPECT_EQ(lmx::ShowMenuItem(false, noBar, 1, 2, "", "", false), nullptr);
    EXPECT_EQ(lmx::RemoveSurplusSeparatorsByTitle(noBar, "File"), 0);
    EXPECT_EQ(lmx::RemoveSurplusSeparatorsByTitle(noFrame, "File"), 0);
    EXPECT_EQ(lmx::ShowMenuAfter(true, noFrame, "File", nullptr, "Extra"), nullptr);
    EXPECT_EQ(lmx::GetMenuItemPosition(noMenu, 1), -1);
    EXPECT_EQ(lmx::FindMenuItemPosition(noBar, 1, nullptr), -1);
    // Has no result to compare; the call just has to return.
    lmx::EnableCommand(noFrame, 1, true);
}

// The frame owns its menu bar, status bar and panel, so destroying the frame is all the clean-up
// needed. The patterns "AB" and "H" decide which command ids exist in the menus.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "menus");
        frame->CreateStatusBar();
        auto* bar = new wxMenuBar;
        auto* file = new wxMenu;
        FillMenu(*file, "AB");
        auto* help = new wxMenu;
        FillMenu(*help, "H");
        bar->Append(file, "&File");
        bar->Append(help, "&Help");
        frame->SetMenuBar(bar);
        panel = new wxPanel(frame);
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

TEST_F(FrameTest, ShowMenuAfterRemovesAndRestoresAWholeMenu)
{
    wxMenuBar* bar = frame->GetMenuBar();
    auto* extra = new wxMenu;
    // On success the menu bar owns the menu. Showing it a second time returns null, because the
    // title is already there.
    EXPECT_EQ(lmx::ShowMenuAfter(true, frame, "File", extra, "&Extra"), extra);
    EXPECT_EQ(bar->FindMenu("Extra"), 1);
    EXPECT_EQ(lmx::ShowMenuAfter(true, frame, "File", extra, "&Extra"), nullptr);

    // Removing hands the menu back without deleting it. Until it's shown again below, the caller
    // holds the only claim to it.
    wxMenu* removed = lmx::ShowMenuAfter(false, frame, "File", nullptr, "Extra");
    EXPECT_EQ(removed, extra);
    EXPECT_EQ(bar->FindMenu("Extra"), wxNOT_FOUND);
    EXPECT_EQ(lmx::ShowMenuAfter(false, frame, "File", nullptr, "Extra"), nullptr);

    EXPECT_EQ(lmx::ShowMenuBefore(true, frame, "File", removed, "&Extra"), extra);
    // Placed before File it has index 0, where placing it after File gave 1.
    EXPECT_EQ(bar->FindMenu("Extra"), 0);
    EXPECT_EQ(lmx::ShowMenuBefore(true, frame, "Missing", new wxMenu, "Other"), nullptr);
}

TEST_F(FrameTest, EnableCommandReachesMenuToolAndToolBarControl)
{
    wxToolBar* tools = frame->CreateToolBar();
    // The ids separate the targets: 'B' is both a menu item and a tool, 'C' is just a control on
    // the toolbar, and 'D' is a tool that no call touches.
    tools->AddTool('B', "B", wxBitmap(16, 16));
    auto* button = new wxButton(tools, 'C', "C");
    tools->AddControl(button);
    tools->AddTool('D', "D", wxBitmap(16, 16));
    tools->Realize();

    lmx::DisableCommand(frame, 'B');
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled('B'));
    EXPECT_FALSE(tools->GetToolEnabled('B'));
    lmx::EnableCommand(frame, 'B', true);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled('B'));
    EXPECT_TRUE(tools->GetToolEnabled('B'));

    lmx::EnableCommand(frame, 'C', false);
    EXPECT_FALSE(button->IsEnabled());
    // A neighbouring tool must stay enabled when another command is switched off.
    EXPECT_TRUE(tools->GetToolEnabled('D'));
}

namespace {

// Runs the steps while the popup's modal loop runs, then closes the menu with
// Esc. When the menu could not open (another program holds the keyboard), the
// steps find it closed and do nothing.
void WhileMenuIsOpen(const bool& open, std::function<void()> steps)
{
    // open is captured by reference and read later, so the caller's variable must outlive the
    // queued call. steps is copied, but what it captures by reference has to live just as long.
    wxTheApp->CallAfter([&open, steps] {
        if (!open)
            return;
        steps();
        // Without this key the menu's modal loop would go on and the call that opened it would not
        // return.
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
}

} // namespace

TEST_F(FrameTest, PopupShowsHelpTextsAndForwardsCommandsToTheWindow)
{
    wxStatusBar* status = frame->GetStatusBar();
    status->SetStatusText("before");
    int received = 0;
    panel->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { received = event.GetId(); });

    // Held by pointer so that the test can destroy the menu at a chosen moment and look at the
    // status bar afterwards.
    auto menu = std::make_unique<lmx::PopupMenu>(panel);
    menu->Append(100, "Copy", "Copies the value");
    wxString shownForOwnItem;
    wxString shownForOtherItem;
    bool open = true;
    WhileMenuIsOpen(open, [&] {
        // The events go to the frame, not the panel. Id 100 belongs to the popup and shows its
        // help text, while 'A' doesn't and leaves the status bar blank.
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, 100, menu.get());
        frame->ProcessWindowEvent(highlight);
        shownForOwnItem = status->GetStatusText();
        wxMenuEvent other(wxEVT_MENU_HIGHLIGHT, 'A', menu.get());
        frame->ProcessWindowEvent(other);
        shownForOtherItem = status->GetStatusText();
        wxCommandEvent command(wxEVT_MENU, 100);
        frame->ProcessWindowEvent(command);
    });
    menu->PopupAt(5, 5);
    // If the menu never opened, the queued call may still be waiting. Clearing the flag and then
    // processing pending events lets it run harmlessly while the variables it refers to still
    // exist.
    open = false;
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(shownForOwnItem, "Copies the value");
    EXPECT_EQ(shownForOtherItem, "");
    EXPECT_EQ(received, 100);
    menu.reset();
    // The earlier text "before" isn't restored: the status bar is blank once the popup is gone.
    EXPECT_EQ(status->GetStatusText(), "");

    // After the popup the frame's commands no longer go to the window.
    received = 0;
    wxCommandEvent later(wxEVT_MENU, 100);
    frame->ProcessWindowEvent(later);
    EXPECT_EQ(received, 0);
}

// A dialog has no status bar of its own: the owning frame's status text stays
// as it was while the menu is open and after, and the command still arrives.
TEST(PopupMenu, OverADialogShowsNoHelpTexts)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "frame");
    wxStatusBar* status = frame->CreateStatusBar();
    status->SetStatusText("frame text");
    frame->Show();
    auto* dialog = new wxDialog(frame, wxID_ANY, "dialog");
    auto* button = new wxButton(dialog, wxID_ANY, "b");
    dialog->Show();
    int received = 0;
    button->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { received = event.GetId(); });
    bool opened = false;
    wxString shownWhileOpen;
    {
        // The block ends the menu's life before the final look at the status text.
        lmx::PopupMenu menu(button);
        menu.Append(101, "Paste", "Pastes");
        bool open = true;
        WhileMenuIsOpen(open, [&] {
            opened = true;
            wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, 101, &menu);
            dialog->ProcessWindowEvent(highlight);
            shownWhileOpen = status->GetStatusText();
            wxCommandEvent command(wxEVT_MENU, 101);
            // Sent to the button itself, the window the menu was made for, whereas the frame test
            // sends it to the frame.
            button->ProcessWindowEvent(command);
        });
        menu.Popup();
        open = false;
        wxTheApp->ProcessPendingEvents();
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(shownWhileOpen, "frame text");
    EXPECT_EQ(status->GetStatusText(), "frame text");
    EXPECT_EQ(received, 101);
    dialog->Destroy();
    frame->Destroy();
}

// Without a window there is nothing to show the menu over: Popup returns at
// once, without running an event loop of its own.
TEST(PopupMenu, WithoutWindowDoesNothing)
{
    lmx::PopupMenu menu(nullptr);
    menu.Append(1, "x");
    bool ranMeanwhile = false;
    // Serves as a probe: any event loop started by Popup would run this call and set the flag.
    wxTheApp->CallAfter([&ranMeanwhile] { ranMeanwhile = true; });
    menu.Popup(wxPoint(1, 1));
    EXPECT_FALSE(ranMeanwhile) << "no menu loop ran";
    // Runs the queued call while the variable it refers to still exists, and shows that it was
    // really waiting.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(ranMeanwhile);
}
