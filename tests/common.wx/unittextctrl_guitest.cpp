/*
 * Drives the value-with-unit controls from their public methods and from key events, and checks
 * the label, the edit text, the stored value and the events they post. An edit runs from a key
 * through a popup to a confirmed text, which the control parses and answers with a changed or a
 * confirmed event. Some tests go the whole way through the popup, others hand the control the
 * confirmed text directly. The fixture gathers event types in events and focus moves in
 * navigations; both grow over a test, so a test with several phases clears them in between.
 */
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxunittextctrl.h"
#include "common.wx/lmxvalueeditpopup.h"
#include "tests/common.wx/popuptest_support.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using lmtest::Char;
using lmtest::Flush;
using lmtest::Props;

class UnitTextCtrlTest : public lmtest::FieldFixture {
protected:
    UnitTextCtrlTest()
        : FieldFixture("units", {lmxEVT_TEXT_WITH_UNIT_EDIT_STARTED, lmxEVT_TEXT_WITH_UNIT_CHANGED,
                                 lmxEVT_TEXT_WITH_UNIT_CONFIRMED, lmxEVT_TEXT_WITH_UNIT_CANCELLED})
    {
    }
    void Record(const wxCommandEvent& event) override { events.push_back(event.GetEventType()); }
    // Delivers a confirmed text and closing code straight to the control, with no popup needed.
    // This also lets texts through that a popup's validator would have refused, such as "abc" for
    // a number.
    static void Confirm(wxWindow* window, const wxString& text, int32_t code = lmx::PopupWindow::ConfirmedByEnter)
    {
        lmtest::ConfirmWith(window, lm::Variant(text.ToStdWstring()), code);
    }
    static lmx::TextEditWithUnitPopupWindow* OpenPopup(wxWindow* control)
    {
        return lmtest::FindOpenPopup<lmx::TextEditWithUnitPopupWindow>(control);
    }
    std::vector<wxEventType> Events()
    {
        // Posted events arrive later than the call that caused them, so the queue is emptied
        // before the record is read.
        Flush();
        return events;
    }

    std::vector<wxEventType> events;
};

TEST_F(UnitTextCtrlTest, DoubleShowsItsValueInTheFormOfItsPrecision)
{
    // The label is formatted for reading and the edit text for typing: precision 2 pads 1234.5 to
    // "1234.50" in the label alone, and the digit groups of 1 234 567 are missing from the edit
    // text. GetValue must return the exact number whatever the label rounds or pads.
    const struct {
        lmx::PropertyMap props;
        double value;
        const wchar_t* shown;
        const wchar_t* edit;
    } cases[] = {
        {Props({{L"prec", lm::Variant(int32_t{2})}}), 1234.5, L"1234.50", L"1234.5"},
        {Props({}), 1234567.0, L"1 234 567", L"1234567"},
        {Props({{L"prec", lm::Variant(int32_t{-1})}}), 0.5, L"0.5", L"0.5"},
    };
    for (const auto& c : cases) {
        auto* control = new lmx::DoubleWithUnitCtrl(panel, wxID_ANY, wxString(), "V", c.props);
        control->SetValue(c.value);
        EXPECT_EQ(control->GetLabel(), c.shown);
        EXPECT_EQ(control->GetEditText(), c.edit);
        EXPECT_EQ(control->GetValue(), c.value);
    }
}

TEST_F(UnitTextCtrlTest, IntegerKindsShowHexadecimalWhenAsked)
{
    const lm::Variant hex(true);
    // A precision larger than any format needs is held to the longest one.
    const std::wstring held = std::wstring(lmx::kMaxFormatDecimals - 2, L'0') + L"FFh";
    // A precision sets the least number of digits: 255 with 4 gives "00FFh". A negative int is
    // widened to 64 bits first, which is why -1 shows sixteen F and not eight.
    const struct {
        lmx::PropertyMap props;
        int value;
        const wchar_t* shown;
    } cases[] = {
        {Props({{L"display int as hex", hex}}), 255, L"FFh"},
        {Props({{L"display int as hex", hex}, {L"prec", lm::Variant(int32_t{4})}}), 255, L"00FFh"},
        {Props({{L"display int as hex", hex}, {L"prec", lm::Variant(int32_t{1000000})}}), 255, held.c_str()},
        {Props({{L"display int as hex", hex}}), -1, L"FFFFFFFFFFFFFFFFh"},
        {Props({}), -42, L"-42"},
    };
    for (const auto& c : cases) {
        lmx::Int32WithUnitCtrl control(panel, 17, wxString(), wxString(), c.props);
        control.SetValue(c.value);
        EXPECT_EQ(control.GetLabel(), c.shown);
        EXPECT_EQ(control.GetEditText(), c.shown);
        // The constructor was given 17, yet the control is expected to report the default id of
        // its kind.
        EXPECT_EQ(control.GetId(), lmx::Int32WithUnitCtrl::DefaultId);
    }
    lmx::UInt32WithUnitCtrl plain(panel, 17, wxString(), wxString(), Props({}));
    plain.SetValue(4294967295u);
    EXPECT_EQ(plain.GetLabel(), "4294967295");
    EXPECT_EQ(plain.GetId(), lmx::UInt32WithUnitCtrl::DefaultId);
}

TEST_F(UnitTextCtrlTest, HexadecimalEditTextParsesBack)
{
    lmx::Int32WithUnitCtrl signedCtrl(panel, wxID_ANY, wxString(), wxString(),
                                      Props({{L"display int as hex", lm::Variant(true)}}));
    signedCtrl.SetValue(255);
    // The text "FFh" parses to the 255 already stored. ApplyEditText answers whether the value
    // changed, so false here doesn't mean that the text was unreadable.
    EXPECT_FALSE(signedCtrl.ApplyEditText(signedCtrl.GetEditText()));
    // 1Ah is 1 * 16 + 10 = 26.
    EXPECT_TRUE(signedCtrl.ApplyEditText("1Ah"));
    EXPECT_EQ(signedCtrl.GetValue(), 26);

    lmx::UInt32WithUnitCtrl unsignedCtrl(panel, wxID_ANY, wxString(), wxString(),
                                         Props({{L"display int as hex", lm::Variant(true)}}));
    unsignedCtrl.SetValue(0xFFFFFFFFu);
    EXPECT_EQ(unsignedCtrl.GetEditText(), "FFFFFFFFh");
    EXPECT_FALSE(unsignedCtrl.ApplyEditText(unsignedCtrl.GetEditText()));
    // The suffix is optional: a control in hexadecimal display reads bare "10" as 16.
    EXPECT_TRUE(unsignedCtrl.ApplyEditText("10"));
    EXPECT_EQ(unsignedCtrl.GetValue(), 16u);
}

// The popup's validator reads the hexadecimal form the control shows, and in
// the same base as the control that takes the confirmed text.
TEST_F(UnitTextCtrlTest, IntegerControlsStoreTheValueTheirPopupChecked)
{
    const lm::Variant hex(true);
    // Each row is one edit made through the popup: the start value, the text typed over it, and
    // the value and event expected afterwards. In the row with a maximum of 10 the typed "10"
    // means 16, so the popup refuses it and the control keeps 1.
    const struct {
        const char* name;
        bool isSigned;
        lmx::PropertyMap props;
        int64_t value;
        const wchar_t* typed; // null: the edit text unchanged
        int64_t after;
        wxEventType posted; // 0: refused in the popup
        const wchar_t* message;
    } cases[] = {
        {"signed, unchanged", true, Props({{L"display int as hex", hex}}), 255, nullptr, 255,
         lmxEVT_TEXT_WITH_UNIT_CONFIRMED, L""},
        {"signed negative, unchanged", true, Props({{L"display int as hex", hex}}), -1, nullptr, -1,
         lmxEVT_TEXT_WITH_UNIT_CONFIRMED, L""},
        {"signed, new value", true, Props({{L"display int as hex", hex}}), 0, L"1Ah", 26,
         lmxEVT_TEXT_WITH_UNIT_CHANGED, L""},
        {"digits are hexadecimal for the limits too", true,
         Props({{L"display int as hex", hex}, {L"maxvalue", lm::Variant(int32_t{10})}}), 1, L"10", 1, 0,
         L"Value too large!"},
        {"unsigned, unchanged", false, Props({{L"display int as hex", hex}}), 0xFFFFFFFF, nullptr, 0xFFFFFFFF,
         lmxEVT_TEXT_WITH_UNIT_CONFIRMED, L""},
        // The limits saw octal 8; storing decimal 10 would pass a value above the maximum.
        {"decimal with a leading zero stores what the limits checked", true,
         Props({{L"maxvalue", lm::Variant(int32_t{9})}}), 1, L"010", 8, lmxEVT_TEXT_WITH_UNIT_CHANGED, L""},
        {"unsigned decimal with a leading zero", false, Props({{L"maxvalue", lm::Variant(uint32_t{9})}}), 1, L"010",
         8, lmxEVT_TEXT_WITH_UNIT_CHANGED, L""},
    };
    for (const auto& c : cases) {
        events.clear();
        lmx::TextWithUnitCtrl* control = nullptr;
        if (c.isSigned) {
            auto* kind = new lmx::Int32WithUnitCtrl(panel, wxID_ANY, wxString(), wxString(), c.props);
            kind->SetValue(static_cast<int>(c.value));
            control = kind;
        } else {
            auto* kind = new lmx::UInt32WithUnitCtrl(panel, wxID_ANY, wxString(), wxString(), c.props);
            // The 64-bit column holds 0xFFFFFFFF as a positive number, so the cast gives the
            // largest unsigned value and the later comparison needs no sign handling.
            kind->SetValue(static_cast<unsigned int>(c.value));
            control = kind;
        }
        Char(control, WXK_F2);
        lmx::TextEditWithUnitPopupWindow* popup = OpenPopup(control);
        ASSERT_NE(popup, nullptr) << c.name;
        // The popup must start from the text the control displays, suffix included, or an
        // unchanged hexadecimal value could not be confirmed.
        EXPECT_EQ(popup->GetTextCtrl()->GetValue(), control->GetLabel()) << c.name;
        if (c.typed)
            popup->GetTextCtrl()->ChangeValue(c.typed);
        wxKeyEvent enter(wxEVT_KEY_DOWN);
        enter.m_keyCode = WXK_RETURN;
        popup->GetTextCtrl()->ProcessWindowEvent(enter);
        // Read before Events() empties the queue, because a popup that has closed may be destroyed
        // while that happens.
        EXPECT_EQ(popup->GetMessage(), c.message) << c.name;
        // A refused popup stays open and posts nothing. Cancelling it supplies the second event
        // that the checks below wait for.
        if (c.posted == 0)
            popup->Cancel();
        const std::vector<wxEventType> posted = Events();
        ASSERT_GE(posted.size(), 2u) << c.name;
        // Entry 0 is the start of the edit, and entry 1 tells how it ended.
        const wxEventType expected = c.posted == 0 ? wxEventType(lmxEVT_TEXT_WITH_UNIT_CANCELLED) : c.posted;
        EXPECT_EQ(posted[1], expected) << c.name;
        // The common base is held in control, so the flag of the row picks the cast that matches
        // the object created above.
        int64_t after = 0;
        if (c.isSigned)
            after = static_cast<lmx::Int32WithUnitCtrl*>(control)->GetValue();
        else
            after = static_cast<lmx::UInt32WithUnitCtrl*>(control)->GetValue();
        EXPECT_EQ(after, c.after) << c.name;
        control->Destroy();
    }
}

TEST_F(UnitTextCtrlTest, ConfirmedTextPostsChangedOnlyForANewValue)
{
    auto* control = new lmx::DoubleWithUnitCtrl(panel, 33, wxString(), "A", Props({}));
    // NaN stands for "no value yet" and gives an empty edit text.
    EXPECT_TRUE(std::isnan(control->GetValue()));
    EXPECT_EQ(control->GetEditText(), "");

    Confirm(control, "5");
    EXPECT_EQ(control->GetValue(), 5.0);
    // Neighbouring doubles near 5 lie almost 1e-15 apart, so this text rounds to exactly 5.0. It
    // counts as confirmed but not as changed.
    Confirm(control, "5.0000000000000001");
    // An unreadable text leaves the value alone, and the control still posts confirmed.
    Confirm(control, "abc");
    EXPECT_EQ(control->GetValue(), 5.0);
    EXPECT_EQ(Events(), (std::vector<wxEventType>{lmxEVT_TEXT_WITH_UNIT_CHANGED, lmxEVT_TEXT_WITH_UNIT_CONFIRMED,
                                                  lmxEVT_TEXT_WITH_UNIT_CONFIRMED}));
}

TEST_F(UnitTextCtrlTest, IntegerKindsRefuseTextsOutOfTheirType)
{
    lmx::Int32WithUnitCtrl signedCtrl(panel, wxID_ANY, wxString(), wxString(), Props({}));
    lmx::UInt32WithUnitCtrl unsignedCtrl(panel, wxID_ANY, wxString(), wxString(), Props({}));
    // The first text is one above the largest 32-bit signed value; the others are no whole
    // numbers.
    for (const wchar_t* text : {L"2147483648", L"x", L"", L"12.5"})
        EXPECT_FALSE(signedCtrl.ApplyEditText(text)) << text;
    // "-1" and 4294967296 lie just outside the range. "0" is in range but equals the initial
    // value, so nothing changes and the result is false as well.
    for (const wchar_t* text : {L"-1", L"4294967296", L"0"})
        EXPECT_FALSE(unsignedCtrl.ApplyEditText(text)) << text;
    // Both ends of the ranges themselves are accepted.
    EXPECT_TRUE(signedCtrl.ApplyEditText("-2147483648"));
    EXPECT_TRUE(unsignedCtrl.ApplyEditText("4294967295"));
}

TEST_F(UnitTextCtrlTest, TextKindChangesOnlyWhenTheTextDiffersFromTheStartText)
{
    auto* control = new lmx::TextWithUnitCtrl(panel, 21, "abc", wxString(), Props({}));
    // Opening the popup fixes the start text "abc", against which later confirmations are
    // compared.
    ASSERT_TRUE(control->ShowEditPopup("abc", true));
    // Destroyed without Cancel, so that no cancelled event gets into the expected sequence.
    OpenPopup(control)->Destroy();
    Confirm(control, "abc");
    Confirm(control, "xyz");
    EXPECT_EQ(control->GetLabel(), "xyz");
    EXPECT_EQ(Events(), (std::vector<wxEventType>{lmxEVT_TEXT_WITH_UNIT_EDIT_STARTED, lmxEVT_TEXT_WITH_UNIT_CONFIRMED,
                                                  lmxEVT_TEXT_WITH_UNIT_CHANGED}));
}

TEST_F(UnitTextCtrlTest, ClosingCodeDecidesTheFocusDirection)
{
    auto* control = new lmx::Int32WithUnitCtrl(panel, wxID_ANY, wxString(), wxString(), Props({}));
    Confirm(control, "1", lmx::PopupWindow::ConfirmedByShiftTab);
    Confirm(control, "2", lmx::PopupWindow::ConfirmedByTab);
    Confirm(control, "3", lmx::PopupWindow::ConfirmedByEnter);
    Flush();
    // False is backwards and true is forwards: Shift+Tab goes back, while Enter moves on just as
    // Tab does.
    EXPECT_EQ(navigations, (std::vector<bool>{false, true, true}));
}

TEST_F(UnitTextCtrlTest, CancelledPopupPostsCancelled)
{
    auto* control = new lmx::TextWithUnitCtrl(panel, wxID_ANY, "a", wxString(), Props({}));
    // The event alone is enough; the control turns it into its own cancelled event without a popup
    // being open.
    lmx::PopupWindowCancelEvent cancel;
    control->ProcessWindowEvent(cancel);
    EXPECT_EQ(Events(), std::vector<wxEventType>{lmxEVT_TEXT_WITH_UNIT_CANCELLED});
}

TEST_F(UnitTextCtrlTest, TypingACharacterOfTheSyntaxOpensThePopupWithIt)
{
    auto* control = new lmx::DoubleWithUnitCtrl(panel, wxID_ANY, wxString(), "mA",
                                                Props({{L"helptext", lm::Variant(std::wstring(L"Current"))},
                                                       {L"maxvalue", lm::Variant(10.0)}}));
    // A letter that can't be part of a number is ignored, and no edit starts.
    Char(control, 'q');
    EXPECT_EQ(OpenPopup(control), nullptr);
    Char(control, '5');
    lmx::TextEditWithUnitPopupWindow* popup = OpenPopup(control);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetTextCtrl()->GetValue(), "5");
    // Without a selection the next typed character is added after the 5 instead of replacing it.
    EXPECT_FALSE(popup->GetTextCtrl()->HasSelection());
    EXPECT_EQ(control->GetEditStartText(), "5");
    // The given help text comes first, then a line for the limit that is set. The unit keeps its
    // blanks on both sides, hence the one at the end.
    EXPECT_EQ(control->GetEditHelpText(), "Current\nMax value = 10 mA ");
    popup->Cancel();
    EXPECT_EQ(Events(), (std::vector<wxEventType>{lmxEVT_TEXT_WITH_UNIT_EDIT_STARTED, lmxEVT_TEXT_WITH_UNIT_CANCELLED}));
}

TEST_F(UnitTextCtrlTest, ReadOnlyControlNeverOpensAndConfirmsNothingOnEnter)
{
    auto* editable = new lmx::Int32WithUnitCtrl(panel, wxID_ANY, wxString(), wxString(), Props({}));
    Char(editable, WXK_RETURN);
    // Enter on a closed, editable control confirms the value as it is and opens no popup.
    EXPECT_EQ(Events(), std::vector<wxEventType>{lmxEVT_TEXT_WITH_UNIT_CONFIRMED});
    // Both records are emptied so that the checks below see just what the read-only control does.
    events.clear();
    navigations.clear();

    editable->SetReadOnly(true);
    Char(editable, WXK_RETURN);
    Char(editable, WXK_F2);
    Char(editable, '7');
    EXPECT_FALSE(editable->ShowEditPopup("1", true));
    EXPECT_EQ(OpenPopup(editable), nullptr);
    EXPECT_TRUE(Events().empty());
    // Of the three keys, Enter alone still has an effect: it moves the focus forward once, though
    // it posts no event.
    EXPECT_EQ(navigations, std::vector<bool>{true});
}

TEST_F(UnitTextCtrlTest, NavigationKeysMoveTheFocus)
{
    auto* control = new lmx::TextWithUnitCtrl(panel, wxID_ANY, "a", wxString(), Props({}));
    Char(control, WXK_TAB);
    Char(control, WXK_TAB, true);
    Char(control, WXK_UP);
    Char(control, WXK_DOWN);
    Flush();
    // Tab and Down go forward; the second Tab, sent with its flag set, and Up go backward.
    EXPECT_EQ(navigations, (std::vector<bool>{true, false, false, true}));
}

TEST_F(UnitTextCtrlTest, ToolTipShowsATextThatDoesNotFit)
{
    // A fixed width of 80 pixels makes sure that one digit fits and thirty don't.
    auto* control = new lmx::TextWithUnitCtrl(panel, wxID_ANY, wxString(), "rpm", Props({}), wxDefaultPosition,
                                              wxSize(80, 24));
    control->SetLabel("1");
    EXPECT_EQ(control->GetToolTip(), nullptr);
    control->SetLabel("123456789012345678901234567890");
    ASSERT_NE(control->GetToolTip(), nullptr);
    EXPECT_EQ(control->GetToolTipText(), "123456789012345678901234567890 rpm ");
    // Changing the unit must refresh the tip too, with no new label set. A unit that begins with a
    // digit is put in brackets to keep it apart from the number.
    control->SetUnit("2x");
    EXPECT_EQ(control->GetToolTipText(), "123456789012345678901234567890 [2x] ");
    control->SetLabel("2");
    EXPECT_EQ(control->GetToolTip(), nullptr);
}

TEST_F(UnitTextCtrlTest, KindsAreCreatableByNameWithTheirInitialValues)
{
    const struct {
        const wchar_t* name;
        const wchar_t* base;
    } cases[] = {
        {L"TextWithUnitCtrl", L"wxControl"},
        {L"DoubleWithUnitCtrl", L"TextWithUnitCtrl"},
        {L"Int32WithUnitCtrl", L"TextWithUnitCtrl"},
        {L"UInt32WithUnitCtrl", L"TextWithUnitCtrl"},
    };
    for (const auto& c : cases) {
        // Created through the run-time class table and without a parent window, so no window would
        // delete the object and the pointer has to own it.
        std::unique_ptr<wxObject> object(wxCreateDynamicObject(c.name));
        auto* control = dynamic_cast<lmx::TextWithUnitCtrl*>(object.get());
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_STREQ(control->GetClassInfo()->GetClassName(), c.name);
        EXPECT_STREQ(control->GetClassInfo()->GetBaseClassName1(), c.base);
        EXPECT_TRUE(control->GetEditText().empty()) << c.name;
        // Even a control made by its default constructor must have a validator, besides an empty
        // edit text.
        EXPECT_NE(control->GetValueValidator(), nullptr) << c.name;
    }
    lmx::DoubleWithUnitCtrl real;
    EXPECT_TRUE(std::isnan(real.GetValue()));
    EXPECT_EQ(lmx::Int32WithUnitCtrl().GetValue(), 0);
    EXPECT_EQ(lmx::UInt32WithUnitCtrl().GetValue(), 0u);
}

TEST_F(UnitTextCtrlTest, BestSizeAndStyle)
{
    auto* control = new lmx::TextWithUnitCtrl(panel, wxID_ANY, "a", wxString(), Props({}), wxDefaultPosition,
                                              wxDefaultSize, wxTE_PROCESS_ENTER);
    // The control adds wxWANTS_CHARS to whatever style is passed; without it Tab and Enter could
    // be taken by the panel's dialog navigation.
    EXPECT_TRUE(control->HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(control->GetBestSize().GetWidth(), 100);
    // Enable reports whether the state changed: true for the first call, false for the repeated
    // one.
    EXPECT_EQ(control->Enable(false), true);
    EXPECT_EQ(control->Enable(false), false);
    control->Update();
}

} // namespace
