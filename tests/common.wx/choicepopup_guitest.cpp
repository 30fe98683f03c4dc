/*
 * Exercises the popup that offers a list of choices over a field, from building its entries to
 * reporting the result. One table test calls EntriesFromProperties on property maps alone; the
 * others open popups over the fixture's control, and those that check an answer drive the popup
 * with keys or clicks and flush before comparing. A Results object, made before the popup,
 * collects codes, values and cancels from the control or from a separate handler. A confirmed
 * value table answers with the number of the chosen entry, a list with its position. Loops that
 * read the shared destroyed flag reset it first.
 */
#include "common.wx/lmxchoicepopup.h"
#include "common.wx/lmxvaluetable.h"
#include "tests/common.wx/popuptest_support.h"
#include "tests/support/screenshot.h"

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Popup = lmx::ChoicePopupWindow;

using lmtest::Flush;
using lmtest::KeepOpenWhenOthersTakeTheFocus;
using lmtest::KeyDown;
using lmtest::Long;
using lmtest::Props;
using lmtest::Text;
using lmtest::Yield;
using Results = lmtest::PopupResults;

const wxString kSep(lmx::ValueTable::kItemSeparator);

// Copies into a std::vector so that the texts can be compared with a braced list of expected ones.
std::vector<wxString> Strings(const wxArrayString& texts)
{
    return std::vector<wxString>(texts.begin(), texts.end());
}

class ChoicePopupTest : public lmtest::PopupFixture {
protected:
    ChoicePopupTest() : PopupFixture("choices", wxRect(60, 60, 500, 300), wxRect(30, 40, 120, 24)) {}
    // Popup::Popup is a static function of the class that returns the new window, not a
    // constructor. Tests that call it directly do without WatchEditor and must handle a loss of
    // activation themselves if it matters.
    Popup* Open(const lmx::PropertyMap& properties, wxSize size = wxSize(120, 24))
    {
        Popup* popup = Popup::Popup(properties, control, wxDefaultPosition, size);
        WatchEditor(popup);
        return popup;
    }
    // True when the popup consumed the key rather than passing it on.
    static bool Press(Popup* popup, const wxKeyEvent& key) { return lmtest::SendKey(popup->GetChoice(), key); }
};

TEST(ChoicePopupEntries, ComeFromTheValueTableTheChoiceListOrTheValue)
{
    // Written with 1 before 0, so the cases also show that entries are sorted by number and not
    // kept in table order.
    const wxString zeroOne = "1:one" + kSep + "0:zero";
    struct Case {
        const char* name;
        lmx::PropertyMap properties;
        std::vector<wxString> texts;
        // A position in texts, not a value: with the added "5:" in third place it is 2.
        int selection;
        bool fromValueTable;
    };
    // The sources rank as value table, choice list, then the bare value. With limit_lo 1 the entry
    // 0 is dropped, but as the current value it returns as "0:" without its text. In a list the
    // value is a position, which is why a bare 7 shows "7" yet selects nothing: the single entry
    // has position 0. A start key "b" picks "beta" at 1, ahead of "Bravo" at 2.
    const Case cases[] = {
        {"a value table lists in value order", Props({{L"value_table", Text(zeroOne)}, {L"value", Long(0)}}),
         {"0: zero", "1: one"}, 0, true},
        {"the limits drop entries; the current value comes back with an empty text",
         Props({{L"value_table", Text(zeroOne)}, {L"value", Long(0)}, {L"limit_lo", Long(1)}}),
         {"0:", "1: one"}, 0, true},
        {"an upper limit", Props({{L"value_table", Text(zeroOne)}, {L"value", Long(0)}, {L"limit_hi", Long(0)}}),
         {"0: zero"}, 0, true},
        {"a value the table lacks is added and selected",
         Props({{L"value_table", Text(zeroOne)}, {L"value", Long(5)}}), {"0: zero", "1: one", "5:"}, 2, true},
        {"the template formats each entry",
         Props({{L"value_table", Text(zeroOne)},
                {L"value", Long(1)},
                {L"value_table_generate_template", Text("$ (#)")}}),
         {"zero (0)", "one (1)"}, 1, true},
        {"a value table wins over a choice list",
         Props({{L"value_table", Text(zeroOne)}, {L"choice_list", Text("a,b")}, {L"value", Long(1)}}),
         {"0: zero", "1: one"}, 1, true},
        {"a value table of another type than text is empty",
         Props({{L"value_table", Long(3)}, {L"value", Long(3)}}), {"3:"}, 0, true},
        {"a choice list selects the value's position", Props({{L"choice_list", Text("a,b,c")}, {L"value", Long(1)}}),
         {"a", "b", "c"}, 1, false},
        {"quoted entries keep their commas", Props({{L"choice_list", Text("\"x,y\",z")}, {L"value", Long(0)}}),
         {"x,y", "z"}, 0, false},
        {"a position past the end selects nothing", Props({{L"choice_list", Text("a,b,c")}, {L"value", Long(3)}}),
         {"a", "b", "c"}, wxNOT_FOUND, false},
        {"a negative position selects nothing", Props({{L"choice_list", Text("a,b,c")}, {L"value", Long(-1)}}),
         {"a", "b", "c"}, wxNOT_FOUND, false},
        {"a start key selects the first entry beginning with it in either case",
         Props({{L"choice_list", Text("Alpha,beta,Bravo")}, {L"value", Long(0)}, {L"choice_start_key", Text("b")}}),
         {"Alpha", "beta", "Bravo"}, 1, false},
        {"a start key of several letters",
         Props({{L"choice_list", Text("Alpha,beta,Bravo")}, {L"value", Long(0)}, {L"choice_start_key", Text("BR")}}),
         {"Alpha", "beta", "Bravo"}, 2, false},
        {"a start key without match keeps the value",
         Props({{L"choice_list", Text("Alpha,beta,Bravo")}, {L"value", Long(2)}, {L"choice_start_key", Text("x")}}),
         {"Alpha", "beta", "Bravo"}, 2, false},
        {"without list the value is the only entry", Props({{L"value", Long(0)}}), {"0"}, 0, false},
        {"a text value", Props({{L"value", Text("abc")}}), {"abc"}, 0, false},
        {"a value that is no position of the single entry", Props({{L"value", Long(7)}}), {"7"}, wxNOT_FOUND,
         false},
        {"an empty list", Props({}), {""}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Popup::Entries entries = Popup::EntriesFromProperties(c.properties);
        EXPECT_EQ(Strings(entries.texts), c.texts);
        EXPECT_EQ(entries.selection, c.selection);
        EXPECT_EQ(entries.fromValueTable, c.fromValueTable);
    }
}

TEST_F(ChoicePopupTest, AValueTableAnswersTheChosenValue)
{
    // Listens on the control, which receives the answer because no other result handler is set.
    Results results(control);
    Popup* popup = Open(Props({{L"value_table", Text("1:on" + kSep + "0:off")}, {L"value", Long(0)}}));
    EXPECT_EQ(popup->GetName(), "lmxChoicePopupWindowNameStr");
    EXPECT_TRUE(popup->IsValueTableMode());
    EXPECT_EQ(Strings(popup->GetChoice()->GetStrings()), (std::vector<wxString>{"0: off", "1: on"}));
    EXPECT_EQ(popup->GetChoice()->GetSelection(), 0);
    Press(popup, KeyDown(WXK_RETURN));
    Flush();
    EXPECT_EQ(results.codes, (std::vector<int>{Popup::ConfirmedByEnter}));
    // Here number and position are both 0; the second popup below tells them apart, with position
    // 1 answering 20.
    EXPECT_EQ(results.Longs(), (std::vector<int32_t>{0}));
    EXPECT_TRUE(destroyed);

    // A new collector starts empty, so the first popup's answer is not in the comparison.
    Results second(control);
    Popup* other = Open(Props({{L"value_table", Text("10:ten" + kSep + "20:twenty")}, {L"value", Long(10)}}));
    other->GetChoice()->SetSelection(1);
    Press(other, KeyDown(WXK_RETURN));
    Flush();
    EXPECT_EQ(second.Longs(), (std::vector<int32_t>{20}));
}

TEST_F(ChoicePopupTest, AListAnswersThePositionAndMinusOneWithoutSelection)
{
    // Value 9 lies past the three entries, so nothing is selected and the answer is -1. A bare
    // value is listed as one selected entry, hence 0.
    struct Case {
        lmx::PropertyMap properties;
        int32_t answer;
    } const cases[] = {
        {Props({{L"choice_list", Text("a,b,c")}, {L"value", Long(2)}}), 2},
        {Props({{L"choice_list", Text("a,b,c")}, {L"value", Long(9)}}), -1},
        {Props({{L"value", Text("only")}}), 0},
    };
    for (const Case& c : cases) {
        Results results(control);
        Popup* popup = Open(c.properties);
        EXPECT_FALSE(popup->IsValueTableMode());
        Press(popup, KeyDown(WXK_RETURN));
        Flush();
        EXPECT_EQ(results.Longs(), (std::vector<int32_t>{c.answer}));
    }
}

TEST_F(ChoicePopupTest, KeysAndButtonsEndThePopupWithTheirCodes)
{
    struct Case {
        const char* name;
        wxKeyEvent key;
        // 0 means that the case sends its key; otherwise the button with this id is clicked and
        // the key is ignored.
        int button;
        bool ends;
        int code; // 0: cancelled
        // Whether the choice box kept the key from being passed on. Tab does, while Enter and
        // Escape end the popup and are still passed on. Clicks have no such result and keep the
        // initial true.
        bool consumed;
    } const cases[] = {
        {"Enter", KeyDown(WXK_RETURN), 0, true, Popup::ConfirmedByEnter, false},
        {"numpad Enter", KeyDown(WXK_NUMPAD_ENTER), 0, true, Popup::ConfirmedByEnter, false},
        {"Tab", KeyDown(WXK_TAB), 0, true, Popup::ConfirmedByTab, true},
        {"Shift+Tab", KeyDown(WXK_TAB, false, false, true), 0, true, Popup::ConfirmedByShiftTab, true},
        {"Escape", KeyDown(WXK_ESCAPE), 0, true, 0, false},
        {"Alt+F4", KeyDown(WXK_F4, false, true), 0, true, 0, false},
        {"Ctrl+F4", KeyDown(WXK_F4, true), 0, false, 0, false},
        {"a letter", KeyDown('A'), 0, false, 0, false},
        {"confirm button", wxKeyEvent(), Popup::ConfirmButtonId, true, Popup::ConfirmedByEnter, true},
        {"cancel button", wxKeyEvent(), Popup::CancelButtonId, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the popup and used as the target of its results, so it must outlive the
        // popup within each round.
        wxEvtHandler handler;
        Results results(&handler);
        destroyed = false;
        Popup* popup = Open(Props({{L"choice_list", Text("a,b,c")}, {L"value", Long(1)}}));
        popup->SetResultHandler(&handler);
        bool consumed = true;
        if (c.button) {
            wxCommandEvent click(wxEVT_BUTTON, c.button);
            // The real button is set as the source, and the click is sent through it so that it
            // reaches the popup as it would from the mouse.
            click.SetEventObject(popup->FindWindow(c.button));
            popup->FindWindow(c.button)->ProcessWindowEvent(click);
        } else {
            consumed = Press(popup, c.key);
        }
        Flush();
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(destroyed, c.ends);
        // Code 0 alone is ambiguous: it also stands in the cases that leave the popup open, so
        // ends has to be checked as well.
        const bool cancelled = c.ends && c.code == 0;
        EXPECT_EQ(results.cancels, cancelled ? 1 : 0);
        EXPECT_EQ(results.codes, c.ends && !cancelled ? std::vector<int>{c.code} : std::vector<int>{});
        // Any confirmation delivers position 1, the entry selected at the start, whichever key or
        // button caused it.
        EXPECT_EQ(results.Longs(), c.ends && !cancelled ? std::vector<int32_t>{1} : std::vector<int32_t>{});
        if (!c.ends) {
            // A popup still open would keep pointing at handler, which goes out of scope at the
            // end of this round.
            popup->Cancel();
            Flush();
        }
    }
}

TEST_F(ChoicePopupTest, OpensWithItsOwnIdForAResultHandler)
{
    wxEvtHandler handler;
    Results atHandler(&handler);
    Results atParent(control);
    // This form names the receiver and the popup's id at once, in place of a later
    // SetResultHandler.
    Popup* popup = Popup::Popup(&handler, Props({{L"choice_list", Text("a,b")}, {L"value", Long(1)}}), control,
                                4711, wxDefaultPosition, wxSize(120, 24), wxBORDER_NONE, "popup");
    // Needed here because the popup was not opened through Open; losing the activation could
    // otherwise cancel it before the key arrives.
    KeepOpenWhenOthersTakeTheFocus(popup);
    EXPECT_EQ(popup->GetName(), "popup");
    Press(popup, KeyDown(WXK_TAB));
    Flush();
    EXPECT_EQ(atHandler.ids, (std::vector<int>{4711}));
    EXPECT_EQ(atHandler.codes, (std::vector<int>{Popup::ConfirmedByTab}));
    // With a handler given, the parent must not receive a second copy of the answer.
    EXPECT_TRUE(atParent.codes.empty());
}

TEST_F(ChoicePopupTest, AStartingKeySelectsTheFirstEntryBeginningWithItsCharacter)
{
    // Differs from the choice_start_key property, which ignores case: there a "B" would select
    // "beta" at 1, here it selects "Bravo" at 2.
    struct Case {
        const char* name;
        wxChar typed;
        int selection;
    } const cases[] = {
        {"exact case", 'b', 1},
        {"the comparison is case-sensitive", 'B', 2},
        {"no match keeps the selection", 'x', 0},
        {"a key without character keeps the selection", WXK_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Popup* popup = Open(Props({{L"choice_list", Text("alpha,beta,Bravo")}, {L"value", Long(0)}}));
        wxKeyEvent typed(wxEVT_CHAR);
        // A key without a character still needs a key code, so F2 stands in; HandleStartingKey has
        // to go by the missing character.
        typed.m_keyCode = c.typed == WXK_NONE ? int{WXK_F2} : int{c.typed};
        typed.m_uniChar = c.typed;
        popup->HandleStartingKey(typed);
        EXPECT_EQ(popup->GetChoice()->GetSelection(), c.selection);
        popup->Cancel();
        Flush();
    }
}

TEST_F(ChoicePopupTest, TheChoiceBoxLiesOnTheAnchorOverTheParent)
{
    Popup* popup = Open(Props({{L"choice_list", Text("a,b")}}));
    // Expected one pixel right of and below the control's corner, in screen coordinates. It is the
    // choice box that lies there, not the corner of the popup around it.
    const wxPoint anchor = frame->ClientToScreen(control->GetPosition()) + wxPoint(1, 1);
    EXPECT_EQ(popup->ClientToScreen(popup->GetChoice()->GetPosition()), anchor);
    // An anchor set by hand is taken as a screen position as it stands, without the extra pixel.
    popup->SetAnchor(wxPoint(200, 150));
    EXPECT_EQ(popup->ClientToScreen(popup->GetChoice()->GetPosition()), wxPoint(200, 150));
    popup->Cancel();
    Flush();
}

TEST_F(ChoicePopupTest, AnEntryLongerThanItsFieldIsShownWhole)
{
    // Chosen to be wider than the 120 pixels the popup is given, so the choice box has to grow.
    const wxString longEntry = wxT("Actual speed of the motor shaft in revolutions per minute");
    Popup* popup = Open(Props({{L"choice_list", Text(wxT("a,") + longEntry)}, {L"value", lm::Variant(int32_t(1))}}));
    const wxSize textSize = popup->GetChoice()->GetTextExtent(longEntry);
    // Strictly wider than the text, since the box also needs room for its border and arrow. The
    // height must stay at the 24 pixels asked for.
    EXPECT_GT(popup->GetChoice()->GetSize().x, textSize.x);
    EXPECT_EQ(popup->GetChoice()->GetSize().y, 24);
    lmtest::SaveScreenshot(frame, wxT("choicepopup_long_entry"));
    popup->Cancel();
    Flush();
}

TEST_F(ChoicePopupTest, StaysInsideTheDisplayAtItsRightEdge)
{
    const wxRect display = MoveToTheDisplaysRightEdge();
    Popup* popup = Open(Props({{L"choice_list", Text("a,b")}}));
    // GetRight is the last column inside a rectangle, so equal values still mean that the popup
    // fits.
    EXPECT_LE(popup->GetScreenRect().GetRight(), display.GetRight());
    popup->Cancel();
    Flush();
}

TEST_F(ChoicePopupTest, ButtonPicturesFollowTheChoiceBoxHeight)
{
    // The step lies between 22 and 23: up to 22 pixels the buttons carry pictures 10 wide, from 23
    // on pictures 16 wide.
    struct Case {
        int height;
        int picture;
    } const cases[] = {{18, 10}, {22, 10}, {23, 16}, {40, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Popup* popup = Open(Props({{L"choice_list", Text("a,b")}}), wxSize(120, c.height));
        // The toolkit may refuse a height that is too small for its font; the picture sizes below
        // would then be checked for the wrong height.
        ASSERT_EQ(popup->GetChoice()->GetSize().y, c.height);
        auto* confirm = dynamic_cast<wxBitmapButton*>(popup->FindWindow(Popup::ConfirmButtonId));
        auto* cancel = dynamic_cast<wxBitmapButton*>(popup->FindWindow(Popup::CancelButtonId));
        ASSERT_NE(confirm, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(confirm->GetBitmapLabel().GetWidth(), c.picture);
        EXPECT_EQ(cancel->GetBitmapLabel().GetWidth(), c.picture);
        // The buttons are square and as high as the choice box, so a box of 40 gives buttons of 40
        // by 40.
        EXPECT_EQ(confirm->GetSize(), wxSize(c.height, c.height));
        popup->Cancel();
        Flush();
    }
}

TEST_F(ChoicePopupTest, AHelpTextIsShownBelowWhenNotEmpty)
{
    // Collects the static texts among the popup's children in their order, which is also the order
    // of the help lines.
    const auto helpLabels = [](Popup* popup) {
        std::vector<wxString> labels;
        for (wxWindow* child : popup->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child))
                labels.push_back(label->GetLabel());
        return labels;
    };
    Popup* withHelp = Open(Props({{L"choice_list", Text("a,b")}, {L"helptext", Text("Pick one\nor cancel")}}));
    // The line break splits the help text into two labels, one for each line.
    EXPECT_EQ(helpLabels(withHelp), (std::vector<wxString>{"Pick one", "or cancel"}));
    withHelp->Cancel();
    // A help text that is not of text type must be ignored rather than shown as "5".
    Popup* notText = Open(Props({{L"choice_list", Text("a,b")}, {L"helptext", Long(5)}}));
    EXPECT_TRUE(helpLabels(notText).empty());
    notText->Cancel();
    Flush();
}

TEST_F(ChoicePopupTest, TheListDropsDownOnceWhenAsked)
{
    Popup* closed = Open(Props({{L"choice_list", Text("a,b")}}));
    // Gives a pending request to drop the list down time to run; without it the list would look
    // closed even if it were about to open.
    Yield();
    EXPECT_FALSE(closed->IsListShown());
    closed->Cancel();
    Flush();

    Popup* popup = Open(Props({{L"choice_list", Text("a,b")}, {L"show_drop_down_list", lm::Variant(true)}}));
    Yield();
    EXPECT_TRUE(popup->IsListShown());

    // Closes the list and must leave the popup alive, since it is used again below.
    wxUIActionSimulator().Char(WXK_ESCAPE);
    Yield();
    ASSERT_FALSE(popup->IsListShown());
    // Hiding and showing the popup again must not drop the list a second time, although
    // show_drop_down_list is still what it was opened with.
    popup->Hide();
    Yield();
    popup->Show();
    Yield();
    EXPECT_FALSE(popup->IsListShown());
    popup->Cancel();
    Flush();
}

TEST_F(ChoicePopupTest, KeystrokesOnTheServerReachTheChoiceBox)
{
    struct Case {
        int key;
        int code; // 0: cancelled
    } const cases[] = {{WXK_RETURN, Popup::ConfirmedByEnter}, {WXK_TAB, Popup::ConfirmedByTab}, {WXK_ESCAPE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Results results(control);
        destroyed = false;
        Popup* popup = Open(Props({{L"choice_list", Text("a,b,c")}, {L"value", Long(1)}}));
        Yield();
        // The simulated keys go to the window with the focus, so the popup must have given it to
        // its choice box on opening.
        ASSERT_EQ(wxWindow::FindFocus(), popup->GetChoice());
        wxUIActionSimulator().Char(c.key);
        Yield();
        Flush();
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(results.codes, c.code ? std::vector<int>{c.code} : std::vector<int>{});
        // Each key ends the popup exactly once, so a cancel is counted just where no code was
        // reported.
        EXPECT_EQ(results.cancels, c.code ? 0 : 1);
    }
}

TEST_F(ChoicePopupTest, ItsOwnListTakingTheKeyboardDoesNotCancelIt)
{
    Results results(control);
    // No guard against losing activation here: the list must not cost the popup.
    Popup* popup = Popup::Popup(Props({{L"choice_list", Text("a,b,c")}, {L"show_drop_down_list", lm::Variant(true)}}),
                                control, wxDefaultPosition, wxSize(120, 24));
    // Sets the flag by hand because Open is not used here. Skipping lets the toolkit finish its
    // own handling of the destruction.
    popup->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        destroyed = true;
        event.Skip();
    });
    Yield();
    Flush();
    // Has to stop the test on failure, since popup would point to a deleted window in the lines
    // below.
    ASSERT_FALSE(destroyed);
    EXPECT_TRUE(popup->IsListShown());
    EXPECT_EQ(results.cancels, 0);

    // Down and Enter choose in the list; the next Enter confirms the popup.
    wxUIActionSimulator().Char(WXK_DOWN);
    Yield();
    // This Enter belongs to the open list: it takes over the entry and closes the list, while the
    // popup stays open and reports nothing.
    wxUIActionSimulator().Char(WXK_RETURN);
    Yield();
    Flush();
    ASSERT_FALSE(destroyed);
    EXPECT_FALSE(popup->IsListShown());
    EXPECT_EQ(popup->GetChoice()->GetSelection(), 1);
    // With the list closed the same key reaches the choice box and confirms the popup, which
    // answers position 1.
    wxUIActionSimulator().Char(WXK_RETURN);
    Yield();
    Flush();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(results.cancels, 0);
    EXPECT_EQ(results.Longs(), (std::vector<int32_t>{1}));
}

} // namespace
