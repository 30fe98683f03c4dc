/*
 * Opens the value popup over a control and follows it to its end: start text, position, checks by
 * a validator, and the code or cancellation it reports. Keys and button clicks are synthesized and
 * sent to the popup's windows, and the outcome is read from a Results object attached to the
 * receiving handler. Closing is not immediate, so the tests flush the event queue before they look
 * at the results or at the destroyed flag. A popup whose text is refused stays open and has to be
 * corrected or cancelled within the test.
 */
#include "common.wx/lmxtextvalidator.h"
#include "common.wx/lmxvalueeditpopup.h"
#include "tests/common.wx/popuptest_support.h"
#include "tests/support/screenshot.h"

#include <wx/bmpbuttn.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Popup = lmx::TextEditWithUnitPopupWindow;

using lmtest::Flush;
using lmtest::KeepOpenWhenOthersTakeTheFocus;
using lmtest::KeyDown;
using lmtest::Yield;
using Results = lmtest::PopupResults;

class ValueEditTest : public lmtest::PopupFixture {
protected:
    ValueEditTest() : PopupFixture("values", wxRect(60, 60, 500, 300), wxRect(30, 40, 120, 24)) {}
    Popup* Open(const Popup::Options& options, const wxValidator& validator = wxDefaultValidator,
                wxSize size = wxSize(120, 24))
    {
        // The first Popup is the alias above and the second a function of that class which opens a
        // window and returns it; this is no constructor call.
        Popup* popup = Popup::Popup(options, control, wxDefaultPosition, size, validator,
                                    "lmxTextEditWithUnitPopupWindow");
        WatchEditor(popup);
        return popup;
    }
    static void Press(Popup* popup, const wxKeyEvent& key) { lmtest::SendKey(popup->GetTextCtrl(), key); }
    static Popup::Options Value(const wxString& text, const wxString& unit = wxString())
    {
        Popup::Options options;
        options.value = text;
        options.unit = unit;
        return options;
    }
};

TEST_F(ValueEditTest, StartsWithTheCaretAfterTheTextOrAllSelected)
{
    Popup::Options options = Value("123.5", "rpm");
    Popup* caret = Open(options);
    Yield();
    EXPECT_TRUE(caret->IsShown());
    EXPECT_EQ(caret->GetName(), "lmxTextEditWithUnitPopupWindow");
    EXPECT_EQ(caret->GetTextCtrl()->GetValue(), "123.5");
    // Five characters, so position 5 is behind the last one.
    EXPECT_EQ(caret->GetTextCtrl()->GetInsertionPoint(), 5);
    EXPECT_FALSE(caret->GetTextCtrl()->HasSelection());
    caret->Cancel();

    // The other options stay as they were, which leaves the selection as the one difference
    // between the two popups.
    options.selectAll = true;
    Popup* selected = Open(options);
    Yield();
    EXPECT_EQ(selected->GetTextCtrl()->GetStringSelection(), "123.5");
    selected->Cancel();
    Flush();
}

// Needs no window, since the options are plain data filled from the property list.
TEST(ValueEditOptions, AreReadFromPropertiesOfTheirOwnTypeOnly)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const wchar_t*, lm::Variant>> properties;
        const wchar_t* value;
        const wchar_t* unit;
        bool selectAll;
        bool hasHelpText;
        const wchar_t* helpText;
    };
    // A value of the wrong type is not converted: the number 12.5 under "value" leaves the text
    // empty, and the integer 1 under "selectall" does not count as true. The help text differs in
    // one point, as its mere presence sets hasHelpText whatever its type.
    const Case cases[] = {
        {"empty list", {}, L"", L"", false, false, L""},
        {"all as text and bool",
         {{L"value", lm::Variant(L"12.5")},
          {L"unit", lm::Variant(L"Hz")},
          {L"selectall", lm::Variant(true)},
          {L"helptext", lm::Variant(L"0 ... 50 Hz")}},
         L"12.5", L"Hz", true, true, L"0 ... 50 Hz"},
        {"other types count as missing",
         {{L"value", lm::Variant(12.5)}, {L"unit", lm::Variant(int32_t{3})}, {L"selectall", lm::Variant(int32_t{1})}},
         L"", L"", false, false, L""},
        {"a help text of another type is present but empty", {{L"helptext", lm::Variant(int32_t{7})}}, L"", L"",
         false, true, L""},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the checks below don't.
        SCOPED_TRACE(c.name);
        lmx::PropertyMap properties;
        for (const auto& [key, value] : c.properties)
            properties.Add(key, value);
        const Popup::Options options = Popup::OptionsFromProperties(properties);
        EXPECT_EQ(options.value, c.value);
        EXPECT_EQ(options.unit, c.unit);
        EXPECT_EQ(options.selectAll, c.selectAll);
        EXPECT_EQ(options.hasHelpText, c.hasHelpText);
        EXPECT_EQ(options.helpText, c.helpText);
    }
}

TEST_F(ValueEditTest, OpensFromAPropertyListAndReportsToItsResultHandler)
{
    // Results go to this handler and not to the control. It is declared before the Results object
    // attached to it, so it is destroyed after it.
    wxEvtHandler handler;
    Results results(&handler);
    lmx::PropertyMap properties;
    properties.Add(wxT("value"), wxString(wxT("7")));
    properties.Add(wxT("unit"), wxString(wxT("kW")));
    properties.Add(wxT("helptext"), wxString(wxT("1 ... 10 kW")));
    Popup* popup = Popup::Popup(&handler, properties, control, 4711, wxDefaultPosition, wxSize(120, 24),
                                wxBORDER_NONE, lmx::TextValidatorDouble(1.0, 10.0), "popup");
    // This popup is not opened through Open(), so the test itself has to keep it from closing when
    // the focus goes elsewhere.
    KeepOpenWhenOthersTakeTheFocus(popup);
    EXPECT_EQ(popup->GetId(), 4711);
    EXPECT_EQ(popup->GetTextCtrl()->GetValue(), "7");
    auto* unit = dynamic_cast<wxStaticText*>(popup->FindWindow(Popup::UnitId));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetLabel(), "kW");
    bool helpShown = false;
    // The help label is looked up by its text among the children of the popup.
    for (wxWindow* child : popup->GetChildren()) {
        auto* label = dynamic_cast<wxStaticText*>(child);
        helpShown = helpShown || (label && label->GetLabel() == "1 ... 10 kW");
    }
    EXPECT_TRUE(helpShown);

    // 11 is above the maximum of 10, so Enter shows the message and reports nothing. The same
    // popup then accepts 9, and that is the one text that reaches the handler.
    popup->GetTextCtrl()->SetValue("11");
    Press(popup, KeyDown(WXK_RETURN));
    Flush();
    EXPECT_EQ(popup->GetMessage(), "Value too large!");
    popup->GetTextCtrl()->SetValue("9");
    Press(popup, KeyDown(WXK_RETURN));
    Flush();
    EXPECT_EQ(results.Texts(), (std::vector<wxString>{"9"}));
}

TEST_F(ValueEditTest, TheTextFieldLiesOnTheAnchorOverTheParent)
{
    Popup* popup = Open(Value("1", "V"));
    // The field lies one pixel right of and below the control's corner, so that the frame drawn
    // one pixel around the field begins exactly on that corner.
    const wxPoint anchor = frame->ClientToScreen(control->GetPosition()) + wxPoint(1, 1);
    EXPECT_EQ(popup->ClientToScreen(popup->GetTextCtrl()->GetPosition()), anchor);
    // A given anchor is a screen position and is taken for the field as it is, without the extra
    // pixel.
    popup->SetAnchor(wxPoint(200, 150));
    EXPECT_EQ(popup->ClientToScreen(popup->GetTextCtrl()->GetPosition()), wxPoint(200, 150));
    popup->Cancel();
    Flush();
}

TEST_F(ValueEditTest, AnInvalidTextShowsTheRedLineAndStaysOpen)
{
    // No result handler is set here, so the popup reports to the control it was opened for.
    Results results(control);
    Popup* popup = Open(Value("abc"), lmx::TextValidatorDouble(0.0, 100.0));
    // The start text is already invalid, but it isn't checked until Enter is pressed.
    EXPECT_FALSE(popup->IsMessageShown());
    Press(popup, KeyDown(WXK_RETURN));
    Flush();
    EXPECT_TRUE(popup->IsMessageShown());
    EXPECT_EQ(popup->GetMessage(), "Invalid number!");
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(results.codes.empty());

    // Each change re-checks while the line is shown.
    popup->GetTextCtrl()->SetValue("150");
    EXPECT_EQ(popup->GetMessage(), "Value too large!");
    // 150 was above the limit of 100 and changed the message; 42 is valid and hides the line
    // without another Enter.
    popup->GetTextCtrl()->SetValue("42");
    EXPECT_FALSE(popup->IsMessageShown());
    Press(popup, KeyDown(WXK_RETURN));
    Flush();
    EXPECT_EQ(results.codes, (std::vector<int>{Popup::ConfirmedByEnter}));
    EXPECT_EQ(results.Texts(), (std::vector<wxString>{"42"}));
    EXPECT_TRUE(destroyed);
}

TEST_F(ValueEditTest, ATooLongTextIsReportedWhileTyping)
{
    // A length limit of 3: "abc" just fits, and "abcd" is reported at once. Numbers, in contrast,
    // wait for Enter before the first message.
    Popup* popup = Open(Value("ab"), lmx::TextValidatorString(3));
    popup->GetTextCtrl()->SetValue("abc");
    EXPECT_FALSE(popup->IsMessageShown());
    popup->GetTextCtrl()->SetValue("abcd");
    EXPECT_TRUE(popup->IsMessageShown());
    EXPECT_EQ(popup->GetMessage(), "Text too long!");
    popup->Cancel();
    Flush();
}

TEST_F(ValueEditTest, KeysAndButtonsEndThePopupWithTheirCodes)
{
    // Each row ends the popup in one way. A button of 0 means that the key is sent; otherwise that
    // button is clicked and the empty key is unused. The code matters for confirming rows alone,
    // as a cancellation carries none.
    struct Case {
        wxKeyEvent key;
        int button;
        int code;
        bool cancels;
    } const cases[] = {
        {KeyDown(WXK_RETURN), 0, Popup::ConfirmedByEnter, false},
        {KeyDown(WXK_NUMPAD_ENTER), 0, Popup::ConfirmedByEnter, false},
        {KeyDown(WXK_TAB), 0, Popup::ConfirmedByTab, false},
        {KeyDown(WXK_TAB, false, false, true), 0, Popup::ConfirmedByShiftTab, false},
        {KeyDown(WXK_ESCAPE), 0, 0, true},
        {KeyDown(WXK_F4, false, true), 0, 0, true},
        {KeyDown(WXK_F4, true), 0, 0, true},
        {wxKeyEvent(), Popup::ConfirmButtonId, Popup::ConfirmedByEnter, false},
        {wxKeyEvent(), Popup::CancelButtonId, 0, true},
    };
    for (const Case& c : cases) {
        // A fresh handler and Results for each row keep the counts at no more than one ending.
        wxEvtHandler handler;
        Results results(&handler);
        // Still true from the row before, so it has to be reset or the check below would prove
        // nothing.
        destroyed = false;
        Popup* popup = Open(Value("7"), lmx::TextValidatorDouble());
        popup->SetResultHandler(&handler);
        if (c.button) {
            wxCommandEvent click(wxEVT_BUTTON, c.button);
            // A synthesized click has no source by itself, so the button is set as it would be in
            // a real one.
            click.SetEventObject(popup->FindWindow(c.button));
            popup->FindWindow(c.button)->ProcessWindowEvent(click);
        } else {
            Press(popup, c.key);
        }
        Flush();
        EXPECT_TRUE(destroyed) << c.key.GetKeyCode() << " " << c.button;
        EXPECT_EQ(results.cancels, c.cancels ? 1 : 0) << c.key.GetKeyCode();
        // A cancelled popup must leave the list of codes empty, so it can't have reported both
        // endings.
        EXPECT_EQ(results.codes, c.cancels ? std::vector<int>{} : std::vector<int>{c.code}) << c.key.GetKeyCode();
    }
}

TEST_F(ValueEditTest, ButtonPicturesFollowTheFieldHeight)
{
    // One height on each side of the switch at 22 pixels: a lower field gets pictures of 10
    // pixels, a higher one pictures of 16.
    for (int height : {18, 30}) {
        Popup* popup = Open(Value("1"), wxDefaultValidator, wxSize(120, height));
        // Measured and not taken from the requested height, because the picture is chosen by the
        // size the field really has.
        const int fieldHeight = popup->GetTextCtrl()->GetSize().y;
        auto* confirm = dynamic_cast<wxBitmapButton*>(popup->FindWindow(Popup::ConfirmButtonId));
        ASSERT_NE(confirm, nullptr);
        const int picture = confirm->GetBitmapLabel().GetWidth();
        EXPECT_EQ(picture, fieldHeight < 22 ? 10 : 16) << fieldHeight;
        EXPECT_EQ(confirm->GetSize(), wxSize(fieldHeight, fieldHeight));
        popup->Cancel();
        Flush();
    }
}

TEST_F(ValueEditTest, TheFrameCoversTextAndUnit)
{
    Popup* withUnit = Open(Value("1", "kWh"));
    wxWindow* unit = withUnit->FindWindow(Popup::UnitId);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetLabel(), "kWh");
    // One pixel around the field on all sides. SetRight then changes the width alone, so the left
    // edge stays and the frame reaches one pixel past the unit.
    wxRect expected = withUnit->GetTextCtrl()->GetRect().Inflate(1);
    expected.SetRight(unit->GetRect().GetRight() + 1);
    EXPECT_EQ(withUnit->GetFrameRect(), expected);
    withUnit->Cancel();

    Popup* plain = Open(Value("1"));
    EXPECT_EQ(plain->FindWindow(Popup::UnitId), nullptr);
    EXPECT_EQ(plain->GetFrameRect(), plain->GetTextCtrl()->GetRect().Inflate(1));
    // A gap of five pixels stands where the unit would be.
    const wxWindow* confirm = plain->FindWindow(Popup::ConfirmButtonId);
    // GetRight is the last pixel inside the field; + 1 gives the first one after it, and the gap
    // of 5 follows.
    EXPECT_EQ(confirm->GetPosition().x, plain->GetTextCtrl()->GetRect().GetRight() + 1 + 5);
    plain->Cancel();
    Flush();
}

TEST_F(ValueEditTest, AStartingKeyReplacesTheTextAndF2SelectsIt)
{
    Popup* popup = Open(Value("55"));
    // An event built by hand carries no character, so both the key code and the Unicode value are
    // set.
    wxKeyEvent typed(wxEVT_CHAR);
    typed.m_keyCode = '8';
    typed.m_uniChar = '8';
    popup->HandleStartingKey(typed);
    EXPECT_EQ(popup->GetTextCtrl()->GetValue(), "8");
    // The caret stands behind the new character, ready for the next one to follow.
    EXPECT_EQ(popup->GetTextCtrl()->GetInsertionPoint(), 1);
    popup->HandleStartingKey(KeyDown(WXK_F2));
    EXPECT_EQ(popup->GetTextCtrl()->GetStringSelection(), "8");
    popup->Cancel();
    Flush();
}

TEST_F(ValueEditTest, StaysInsideTheDisplayAtItsRightEdge)
{
    const wxRect display = MoveToTheDisplaysRightEdge();
    Popup* popup = Open(Value("1", "Nm"));
    // Anchored on the control, the buttons would reach past the edge: the popup moves left.
    EXPECT_LE(popup->GetScreenRect().GetRight(), display.GetRight());
    const wxWindow* cancel = popup->FindWindow(Popup::CancelButtonId);
    // Position plus width is one past the last pixel, hence the + 1. On a display whose last
    // column is 1919, the sum may be 1920.
    EXPECT_LE(popup->ClientToScreen(cancel->GetPosition()).x + cancel->GetSize().x, display.GetRight() + 1);
    // Without a shift the field would stand at the control's x + 1, so a smaller x proves that the
    // popup moved left.
    EXPECT_LT(popup->ClientToScreen(popup->GetTextCtrl()->GetPosition()).x,
              frame->ClientToScreen(control->GetPosition()).x + 1);
    popup->Cancel();
    Flush();
}

TEST_F(ValueEditTest, Screenshot)
{
    // The x makes the number invalid on purpose, so that the first picture shows the message line
    // together with the unit and a help text of two lines.
    Popup::Options options = Value("12x.5", "rpm");
    options.hasHelpText = true;
    options.helpText = "Min value = 0\nMax value = 3000";
    Popup* popup = Open(options, lmx::TextValidatorDouble(0.0, 3000.0));
    Press(popup, KeyDown(WXK_RETURN));
    // Stops here if the line is missing, as the first picture would then show the wrong state.
    ASSERT_TRUE(popup->IsMessageShown());
    EXPECT_FALSE(lmtest::SaveScreenshot(popup, "valueeditpopup_invalid").empty());
    // A valid value hides the line again, which gives the second picture from the same popup.
    popup->GetTextCtrl()->SetValue("1200");
    EXPECT_FALSE(lmtest::SaveScreenshot(popup, "valueeditpopup_valid").empty());
    popup->Cancel();
    Flush();
}

} // namespace
