/*
 * Checks the choice control by the text it shows, the events it sends, the keys it handles and the
 * popup it opens. The fixture stores the events it records in posted and their window ids in ids,
 * and Events flushes before handing out a copy, so results still in the queue are counted too.
 * Most tests send keys or popup results straight to the control; the last one types through the
 * simulated keyboard and therefore needs the real focus. Properties decide what the value means: a
 * position counted from 0 in a choice list, or the number of an entry in a value table.
 */
#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxchoicepopup.h"
#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxvaluetable.h"
#include "common.wx/lmxwindowpos.h"
#include "tests/common.wx/popuptest_support.h"
#include "tests/support/screenshot.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using lmtest::Char;
using lmtest::Flush;
using lmtest::Long;
using lmtest::Props;
using lmtest::Text;
using lmtest::Yield;

// Held as a wxString so that table texts can be put together with +, as in "0:zero" + kSep +
// "10:ten".
const wxString kSep(lmx::ValueTable::kItemSeparator);

// An event the control received, as its parent sees it.
struct Posted {
    wxEventType type;
    int value;
    bool operator==(const Posted& other) const { return type == other.type && value == other.value; }
};

// Lets a failed comparison print type and value in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const Posted& posted)
{
    return out << "{" << posted.type << ", " << posted.value << "}";
}

// Hands the four event types of the control to the base fixture and keeps what Record receives, in
// order of arrival.
class ChoiceCtrlTest : public lmtest::FieldFixture {
protected:
    ChoiceCtrlTest()
        : FieldFixture("choices", {lmxEVT_CHOICE_CTRL_CONFIRMED, lmxEVT_CHOICE_CTRL_CHANGED,
                                   lmxEVT_CHOICE_CTRL_EDIT_STARTED, lmxEVT_CHOICE_CTRL_CANCELLED})
    {
    }
    void Record(const wxCommandEvent& event) override
    {
        posted.push_back({event.GetEventType(), event.GetInt()});
        // Kept apart from posted, so that the expected events need not repeat the window id.
        ids.push_back(event.GetId());
    }
    lmx::ChoiceCtrl* Make(const lmx::PropertyMap& properties, long style = 0)
    {
        // The panel owns the control, which therefore needs no delete. Id 17 is the one the tests
        // expect in ids.
        return new lmx::ChoiceCtrl(properties, panel, 17, wxPoint(20, 20), wxSize(120, 24), style);
    }
    static void DoubleClick(wxWindow* window)
    {
        // The event is processed at once, without a real pointer; the window is set as its source,
        // as it would be for a real click.
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    }
    static void Confirm(wxWindow* window, int32_t value, int32_t code = lmx::PopupWindow::ConfirmedByEnter)
    {
        // Delivers a popup's answer to the window without opening a popup, so a test can pick
        // value and closing code freely.
        lmtest::ConfirmWith(window, lm::Variant(value), code);
    }
    static lmx::ChoicePopupWindow* OpenPopup(wxWindow* control)
    {
        return lmtest::FindOpenPopup<lmx::ChoicePopupWindow>(control);
    }
    // Does nothing but flush when no popup is open. The popup is destroyed without going through a
    // confirmation or a cancel of its own.
    static void ClosePopup(wxWindow* control)
    {
        if (lmx::ChoicePopupWindow* popup = OpenPopup(control))
            popup->Destroy();
        Flush();
    }
    std::vector<Posted> Events()
    {
        // The control's events may still be queued; without the flush a test could compare too
        // early and miss them.
        Flush();
        return posted;
    }
    // For tests in which the order of the events counts but not their values.
    std::vector<wxEventType> Types()
    {
        std::vector<wxEventType> types;
        for (const Posted& event : Events())
            types.push_back(event.type);
        return types;
    }

    // Grows over the whole test. Loops that compare it per case must clear it first, or the events
    // of earlier cases would be counted again.
    std::vector<Posted> posted;
    std::vector<int> ids;
};

TEST_F(ChoiceCtrlTest, ShowsTheTextOfItsValue)
{
    // The numbers differ from the positions, so the cases can tell the two readings apart: value
    // 10 finds "ten" at position 1. In the template, $ becomes the text and # the number, which
    // gives "ten (10)". Without a template, value 5 shows as "5:" because the table has no text
    // for it.
    const wxString table = "0:zero" + kSep + "10:ten";
    struct Case {
        const char* name;
        lmx::PropertyMap properties;
        const wchar_t* shown;
    } const cases[] = {
        {"a list entry", Props({{L"choice_list", Text("a,b,c")}, {L"value", Long(1)}}), L"b"},
        {"past the end", Props({{L"choice_list", Text("a,b,c")}, {L"value", Long(3)}}), L""},
        {"negative", Props({{L"choice_list", Text("a,b,c")}, {L"value", Long(-1)}}), L""},
        {"a quoted entry", Props({{L"choice_list", Text("\"x,y\",z")}, {L"value", Long(0)}}), L"x,y"},
        {"a table entry in the template's form, before a choice list",
         Props({{L"value_table", Text(table)},
                {L"choice_list", Text("a,b,c")},
                {L"value", Long(10)},
                {L"value_table_generate_template", Text("$ (#)")}}),
         L"ten (10)"},
        {"a table entry in the plain form", Props({{L"value_table", Text(table)}, {L"value", Long(0)}}), L"0: zero"},
        {"a value the table lacks", Props({{L"value_table", Text(table)}, {L"value", Long(5)}}), L"5:"},
        {"no list", Props({{L"value", Long(0)}}), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Expects the text to be ready right after construction, with no call of UpdateText.
        EXPECT_EQ(Make(c.properties)->GetShownText(), c.shown);
    }
}

TEST_F(ChoiceCtrlTest, ConstructorsTakeChoicesOrProperties)
{
    wxArrayString choices;
    choices.Add("one");
    choices.Add("two, three");
    // Lives on the stack and so is destroyed at the end of the test body, before the fixture takes
    // the panel down; its destructor removes it from the panel's children.
    lmx::ChoiceCtrl fromChoices(choices, panel, 6059);
    EXPECT_EQ(fromChoices.GetName(), "lmxChoiceCtrl");
    EXPECT_EQ(fromChoices.GetId(), 6059);
    EXPECT_EQ(fromChoices.GetValue(), 0);
    EXPECT_EQ(fromChoices.GetShownText(), "one");
    // The second choice holds a comma, so it is quoted in the stored list; unquoted it would read
    // back as two entries, and value 1 would show "two".
    EXPECT_EQ(fromChoices.GetProperties().GetStringStrict("choice_list", wxString()), "one,\"two, three\"");
    EXPECT_TRUE(fromChoices.SetValue(1));
    EXPECT_EQ(fromChoices.GetShownText(), "two, three");

    lmx::ChoiceCtrl plain(panel, 6049, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    // Asking for wxTE_PROCESS_ENTER must also set wxWANTS_CHARS; noEnter below shows that the flag
    // is absent otherwise.
    EXPECT_TRUE(plain.HasFlag(wxWANTS_CHARS));
    EXPECT_TRUE(plain.GetProperties().IsEmpty());
    EXPECT_EQ(plain.GetShownText(), "");
    EXPECT_EQ(plain.GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(plain.GetForegroundColour(), *wxBLACK);
    lmx::ChoiceCtrl noEnter(panel, wxID_ANY);
    EXPECT_FALSE(noEnter.HasFlag(wxWANTS_CHARS));

    const lmx::PropertyMap properties =
        Props({{L"choice_list", Text("x,y")}, {L"value", Long(1)}, {L"unit", Text("V")}});
    lmx::ChoiceCtrl fromProperties(properties, panel, wxID_ANY);
    EXPECT_EQ(fromProperties.GetShownText(), "y");
    // A property that plays no part in the shown text must still be kept in the map.
    EXPECT_EQ(fromProperties.GetProperties().GetStringStrict("unit", wxString()), "V");
}

TEST_F(ChoiceCtrlTest, EditsTheChoiceList)
{
    lmx::ChoiceCtrl* control = Make(Props({{L"choice_list", Text("a,b")}, {L"value", Long(1)}}));
    wxArrayString choices;
    choices.Add("p");
    choices.Add("q");
    control->SetChoices(choices);
    // Replacing the choices sets the value from 1 back to 0, so the first new entry is shown.
    EXPECT_EQ(control->GetValue(), 0);
    EXPECT_EQ(control->GetShownText(), "p");

    // Appending leaves the shown text until it is rebuilt.
    control->SetValue(2);
    // Two choices take positions 0 and 1, so value 2 is accepted but has no text yet. Appending a
    // third entry gives it one, once UpdateText runs.
    EXPECT_EQ(control->GetShownText(), "");
    control->AppendChoice("r,s");
    EXPECT_EQ(control->GetShownText(), "");
    EXPECT_EQ(control->GetProperties().GetStringStrict("choice_list", wxString()), "p,q,\"r,s\"");
    control->UpdateText();
    EXPECT_EQ(control->GetShownText(), "r,s");

    control->ClearChoices();
    EXPECT_EQ(control->GetProperties().GetStringStrict("choice_list", wxString()), "");
    control->UpdateText();
    EXPECT_EQ(control->GetShownText(), "");
}

TEST_F(ChoiceCtrlTest, SetValueReportsAChangeOnly)
{
    lmx::ChoiceCtrl* control = Make(Props({{L"choice_list", Text("a,b,c")}, {L"value", Long(0)}}));
    // The result tells whether the value changed, so setting the value it already has answers
    // false.
    EXPECT_FALSE(control->SetValue(0));
    EXPECT_TRUE(control->SetValue(2));
    EXPECT_EQ(control->GetValue(), 2);
    EXPECT_EQ(control->GetShownText(), "c");


    // Only the list is given, so the value stays 2; a rebuilt text would be "z".
    control->SetProperties(Props({{L"choice_list", Text("x,y,z")}}), lmx::PropertyMap::SetMode::AssignOrCreate);
    // Merging does not rebuild the text.
    EXPECT_EQ(control->GetShownText(), "c");
    EXPECT_EQ(control->GetProperties().GetStringStrict("choice_list", wxString()), "x,y,z");

    lmx::PropertyMap locked = Props({{L"choice_list", Text("x,y,z")}, {L"value", Long(1)}});
    // Locks the value property itself, not the control as SetReadOnly does. SetValue must then
    // refuse even a different value that the list contains.
    locked.SetState("value", lmx::Property::ReadOnly);
    lmx::ChoiceCtrl* readOnlyValue = Make(locked);
    EXPECT_FALSE(readOnlyValue->SetValue(2));
    EXPECT_EQ(readOnlyValue->GetValue(), 1);
    EXPECT_EQ(readOnlyValue->GetShownText(), "y");
}

TEST_F(ChoiceCtrlTest, KeysAndDoubleClickOpenThePopup)
{
    // startKey and dropDown are the properties the control should hold after opening; selection is
    // the position the popup should start on.
    struct Case {
        const char* name;
        int key; // 0: a left double-click
        bool dropDown;
        const wchar_t* startKey; // null: none
        int selection;
    } const cases[] = {
        {"a letter", 'b', false, L"b", 1},
        {"a letter of the other case", 'B', false, L"B", 1},
        {"a digit", '7', false, L"7", 0},
        {"F2", WXK_F2, false, nullptr, 0},
        {"F4", WXK_F4, true, nullptr, 0},
        {"a left double-click", 0, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round expects exactly one event, so those of the round before have to go.
        posted.clear();
        // A start key left from an earlier opening does not count.
        lmx::ChoiceCtrl* control =
            Make(Props({{L"choice_list", Text("alpha,Beta")}, {L"choice_start_key", Text("z")}}));
        if (c.key) {
            EXPECT_TRUE(Char(control, c.key));
        } else {
            DoubleClick(control);
        }
        lmx::ChoicePopupWindow* popup = OpenPopup(control);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetName(), "lmxChoicePopupWindowNameStr");
        // 'b' and 'B' both lead to "Beta" at position 1. '7' begins no entry, so the selection
        // stays on the first one, as it does for openings without a start key.
        EXPECT_EQ(popup->GetChoice()->GetSelection(), c.selection);
        // The popup's choice box has to cover the control's client area exactly.
        EXPECT_EQ(popup->GetChoice()->GetSize(), control->GetClientSize());
        const lmx::PropertyMap& properties = control->GetProperties();
        EXPECT_EQ(properties.GetBoolStrict("show_drop_down_list"), c.dropDown);
        // The leftover "z" must be replaced by the typed character, or removed when the popup
        // opens without one; kept, it would act as the start key of this opening.
        EXPECT_EQ(properties.HasKey("choice_start_key"), c.startKey != nullptr);
        if (c.startKey) {
            EXPECT_EQ(properties.GetStringStrict("choice_start_key", wxString()), c.startKey);
        }
        EXPECT_EQ(Types(), std::vector<wxEventType>{lmxEVT_CHOICE_CTRL_EDIT_STARTED});
        // The popup goes before the control, since it is looked up through the control.
        ClosePopup(control);
        control->Destroy();
    }
}

// Only a key that carries a character opens the list with it, as in the grid
// editors and the text field; the keys of their own (arrows, Home, page keys,
// function keys other than F2 and F4) pass on.
TEST_F(ChoiceCtrlTest, KeysWithoutACharacterOpenNothing)
{
    lmx::ChoiceCtrl* control = Make(Props({{L"choice_list", Text("a,b")}}));
    // The low numbers and 127 are ASCII control codes, which have a key code but nothing to type.
    for (int key : {1, 8, 27, 31, 127, 300, 305, 308, 309, int(WXK_LEFT), int(WXK_RIGHT), int(WXK_HOME),
                    int(WXK_END), int(WXK_PAGEUP), int(WXK_PAGEDOWN), int(WXK_INSERT), int(WXK_F1), int(WXK_F5),
                    int(WXK_F12), 396, 397, 416, 417, int(WXK_NUMPAD_LEFT)}) {
        // False means that the control passed the key on. The key is added to the message because
        // the loop sets no trace.
        EXPECT_FALSE(Char(control, key)) << key;
        EXPECT_EQ(OpenPopup(control), nullptr) << key;
    }
    EXPECT_TRUE(Events().empty());
    // Characters, also beyond ASCII; the key code of such a character is no key of its own.
    for (wxChar character : {wxChar(' '), wxChar('~'), wxChar(0xE9), wxChar(0x20AC)}) {
        wxKeyEvent event(wxEVT_CHAR);
        // 0xE9 fits below 256 and is its own key code; 0x20AC does not and gets WXK_NONE, so the
        // control has to read the character from m_uniChar.
        event.m_keyCode = character < 256 ? int(character) : int(WXK_NONE);
        event.m_uniChar = character;
        EXPECT_TRUE(lmtest::SendKey(control, event)) << int(character);
        lmx::ChoicePopupWindow* popup = OpenPopup(control);
        ASSERT_NE(popup, nullptr) << int(character);
        // Closed in each round, or the next lookup could find this popup instead of a new one.
        ClosePopup(control);
    }
}

TEST_F(ChoiceCtrlTest, EnterConfirmsAndNavigationKeysMoveTheFocus)
{
    lmx::ChoiceCtrl* control = Make(Props({{L"choice_list", Text("a,b")}, {L"value", Long(1)}}), wxTE_PROCESS_ENTER);
    Char(control, WXK_RETURN);
    Char(control, WXK_NUMPAD_ENTER);
    Char(control, WXK_TAB);
    Char(control, WXK_TAB, true);
    Char(control, WXK_UP);
    Char(control, WXK_DOWN);
    // Six keys give two events: both Enter keys confirm the unchanged value 1, while Tab and the
    // arrows report nothing.
    EXPECT_EQ(Events(), (std::vector<Posted>{{lmxEVT_CHOICE_CTRL_CONFIRMED, 1}, {lmxEVT_CHOICE_CTRL_CONFIRMED, 1}}));
    EXPECT_EQ(ids, (std::vector<int>{17, 17}));
    // In the order of the keys: both Enter keys and the plain Tab go forward, the Tab sent with
    // the extra true and Up go back, and Down goes forward.
    EXPECT_EQ(navigations, (std::vector<bool>{true, true, true, false, false, true}));
    EXPECT_EQ(OpenPopup(control), nullptr);
}

TEST_F(ChoiceCtrlTest, AReadOnlyControlOpensNothingButEnterStillMovesOn)
{
    lmx::ChoiceCtrl* control = Make(Props({{L"choice_list", Text("a,b")}}));
    control->SetReadOnly(true);
    EXPECT_TRUE(control->IsReadOnly());
    Char(control, WXK_RETURN);
    Char(control, WXK_F2);
    Char(control, WXK_F4);
    Char(control, 'a');
    DoubleClick(control);
    // The direct call must refuse as well, not just the keys and the double-click that lead to it.
    EXPECT_FALSE(control->OpenPopup(true, wxString()));
    EXPECT_EQ(OpenPopup(control), nullptr);
    EXPECT_TRUE(Events().empty());
    // The one move comes from Enter, which goes forward without a confirming event on a read-only
    // control.
    EXPECT_EQ(navigations, std::vector<bool>{true});
    // The refusal has to come before the request to drop the list down is stored, or the next
    // opening would find it in the properties.
    EXPECT_FALSE(control->GetProperties().HasKey("show_drop_down_list"));
}

TEST_F(ChoiceCtrlTest, ADisabledControlIgnoresKeysAndClicks)
{
    lmx::ChoiceCtrl* control = Make(Props({{L"choice_list", Text("a,b")}}));
    // Stricter than read-only: here even Enter neither moves the focus nor sends an event.
    control->Disable();
    EXPECT_FALSE(Char(control, WXK_RETURN));
    EXPECT_FALSE(Char(control, 'a'));
    DoubleClick(control);
    EXPECT_EQ(OpenPopup(control), nullptr);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(navigations.empty());
}

TEST_F(ChoiceCtrlTest, APopupResultIsReportedAndMovesTheFocus)
{
    struct Case {
        const char* name;
        int32_t answer;
        int32_t code;
        Posted event;
        bool forward;
    } const cases[] = {
        {"the same value", 1, lmx::PopupWindow::ConfirmedByEnter, {lmxEVT_CHOICE_CTRL_CONFIRMED, 1}, true},
        {"another value", 2, lmx::PopupWindow::ConfirmedByTab, {lmxEVT_CHOICE_CTRL_CHANGED, 2}, true},
        {"after Shift+Tab", 0, lmx::PopupWindow::ConfirmedByShiftTab, {lmxEVT_CHOICE_CTRL_CHANGED, 0}, false},
    };
    // Windows take their tab order from their creation, so this button has to be made before the
    // control and the other one after it.
    auto* before = new wxButton(panel, wxID_ANY, "before", wxPoint(20, 60));
    lmx::ChoiceCtrl* control = Make(Props({{L"choice_list", Text("a,b,c")}}));
    auto* after = new wxButton(panel, wxID_ANY, "after", wxPoint(20, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        // Puts the value back to 1, which decides whether an answer counts as confirmed or as
        // changed. It runs after the clear, so it must not post an event itself.
        control->SetValue(1);
        control->SetFocus();
        // Focus changes arrive through the event loop; without this the check below could still
        // see the previous window.
        Yield();
        ASSERT_EQ(wxWindow::FindFocus(), control);
        Confirm(control, c.answer, c.code);
        Yield();
        EXPECT_EQ(control->GetValue(), c.answer);
        EXPECT_EQ(Events(), std::vector<Posted>{c.event});
        // The closing code decides the direction: Enter and Tab lead to the button after the
        // control, Shift+Tab to the one before.
        EXPECT_EQ(wxWindow::FindFocus(), c.forward ? after : before);
    }

    posted.clear();
    lmx::PopupWindowCancelEvent cancel;
    control->ProcessWindowEvent(cancel);
    // A cancel sends its own event and nothing else. The value is still 0 from the last case,
    // which matches the number in the event.
    EXPECT_EQ(Events(), (std::vector<Posted>{{lmxEVT_CHOICE_CTRL_CANCELLED, 0}}));
}

TEST_F(ChoiceCtrlTest, ChoosingInThePopupChangesTheValue)
{
    lmx::ChoiceCtrl* control = Make(Props({{L"value_table", Text("5:low" + kSep + "9:high")}, {L"value", Long(5)}}));
    Char(control, WXK_F2);
    lmx::ChoicePopupWindow* popup = OpenPopup(control);
    ASSERT_NE(popup, nullptr);
    // Another window taking the focus must not cancel the popup under test.
    popup->Bind(wxEVT_ACTIVATE, [](wxActivateEvent& event) {
        // A handler bound later runs before the popup's own. Not skipping the loss of activation
        // ends the event here, so the popup never learns of it.
        if (event.GetActive())
            event.Skip();
    });
    // Position 1 is the entry with number 9, so the result below has to be 9 and not 1.
    popup->GetChoice()->SetSelection(1);
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(popup->GetChoice());
    popup->GetChoice()->ProcessWindowEvent(enter);
    // The first event carries the value before editing, 5, and the second the chosen one.
    EXPECT_EQ(Events(), (std::vector<Posted>{{lmxEVT_CHOICE_CTRL_EDIT_STARTED, 5}, {lmxEVT_CHOICE_CTRL_CHANGED, 9}}));
    EXPECT_EQ(control->GetValue(), 9);
    EXPECT_EQ(control->GetShownText(), "9: high");
    EXPECT_EQ(OpenPopup(control), nullptr);
}

TEST_F(ChoiceCtrlTest, CtrlCCopiesTheShownText)
{
    lmx::ChoiceCtrl* control = Make(Props({{L"choice_list", Text("first,second")}, {L"value", Long(1)}}));
    // Puts a known text on the clipboard, so that a "second" left there earlier cannot make the
    // test pass.
    ASSERT_TRUE(lmx::SetClipboardText("before"));
    // 3 is the character code of Ctrl+C. The control copies and still passes the key on, hence
    // false.
    EXPECT_FALSE(Char(control, 3));
    EXPECT_EQ(lmx::GetClipboardText(), "second");
    EXPECT_EQ(OpenPopup(control), nullptr);
}

TEST_F(ChoiceCtrlTest, BestSizeIsAHundredPixelsWideWhateverTheTexts)
{
    auto* control = new lmx::ChoiceCtrl(
        Props({{L"choice_list", Text("a rather long entry that would never fit into a hundred pixels")}}), panel,
        wxID_ANY);
    // Just the height depends on the font: a text 16 pixels high gives a best size of 100 by 26.
    const int textHeight = lmx::GetTextExtent(control, "MMMMMM").y;
    EXPECT_EQ(control->GetBestSize(), wxSize(100, textHeight + 10));
}

TEST_F(ChoiceCtrlTest, ADisabledControlDrawsInItsDisabledColours)
{
    lmx::ChoiceCtrl* control = Make(Props({{L"choice_list", Text("MMMM")}}));
    const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    // The steps change one control in turn, so their order counts: its own disabled colours show
    // because the step before disabled it, and enabling it again must bring back white and black.
    struct Step {
        const char* name;
        std::function<void()> change;
        wxColour fill;
        wxColour text;
    } const steps[] = {
        {"enabled", [] {}, *wxWHITE, *wxBLACK},
        {"disabled", [control] { control->Disable(); }, wxColour(212, 208, 200), grey},
        {"own disabled colours",
         [control] {
             control->SetDisabledBackgroundColour(wxColour(10, 20, 30));
             control->SetDisabledForegroundColour(wxColour(255, 0, 0));
         },
         wxColour(10, 20, 30), wxColour(255, 0, 0)},
        {"enabled again", [control] { control->Enable(); }, *wxWHITE, *wxBLACK},
        {"own background", [control] { control->SetBackgroundColour(wxColour(0, 0, 200)); }, wxColour(0, 0, 200),
         *wxBLACK},
    };
    // Reads one pixel as a single number, which can be compared directly with GetRGB of the
    // expected colour.
    const auto colourAt = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetRGB();
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const wxImage image = lmtest::GrabWindow(control);
        ASSERT_TRUE(image.IsOk());
        // Right of the text, clear of the frame the theme draws.
        EXPECT_EQ(colourAt(image, image.GetWidth() - 10, image.GetHeight() / 2), step.fill.GetRGB());
        // Inside the frame, where the text begins.
        bool textFound = false;
        // Searches the left half with a margin of 3 pixels and stops at the first match. One pixel
        // in the pure text colour is enough, as smoothed edges have mixed colours.
        for (int y = 3; y < image.GetHeight() - 3 && !textFound; ++y)
            for (int x = 3; x < image.GetWidth() / 2 && !textFound; ++x)
                textFound = colourAt(image, x, y) == step.text.GetRGB();
        EXPECT_TRUE(textFound);
    }
}

TEST_F(ChoiceCtrlTest, KeystrokesOnTheServerReachTheControlAndItsPopup)
{
    lmx::ChoiceCtrl* control =
        Make(Props({{L"choice_list", Text("alpha,Beta,gamma")}, {L"value", Long(0)}}), wxTE_PROCESS_ENTER);
    control->SetFocus();
    Yield();
    // Simulated keystrokes go to whatever window has the focus, so the test stops here if the
    // control did not get it.
    ASSERT_EQ(wxWindow::FindFocus(), control);
    wxUIActionSimulator().Char(WXK_RETURN);
    Yield();
    EXPECT_EQ(Events(), (std::vector<Posted>{{lmxEVT_CHOICE_CTRL_CONFIRMED, 0}}));
    posted.clear();

    // The Enter above also moved the focus on, so the control has to take it back before the next
    // key.
    control->SetFocus();
    Yield();
    wxUIActionSimulator().Char('b');
    Yield();
    lmx::ChoicePopupWindow* popup = OpenPopup(control);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetChoice()->GetSelection(), 1);
    // No focus call comes before this key: the popup must have taken the keyboard itself when it
    // opened.
    wxUIActionSimulator().Char(WXK_RETURN);
    Yield();
    // The value is still 0 when editing starts; position 1, found by typing 'b', comes with the
    // second event.
    EXPECT_EQ(Events(), (std::vector<Posted>{{lmxEVT_CHOICE_CTRL_EDIT_STARTED, 0}, {lmxEVT_CHOICE_CTRL_CHANGED, 1}}));
    EXPECT_EQ(control->GetShownText(), "Beta");
    EXPECT_EQ(OpenPopup(control), nullptr);
}

} // namespace
