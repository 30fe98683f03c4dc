/*
 * Checks the text validators on a real text control: the result for a text, the message shown for
 * it, the keys let through, and the reports for wrong use. Attach puts a validator on the
 * fixture's field and returns the control's own copy, which the tests then question after changing
 * the text. Messages and toolkit assertions are caught by recorder objects for as long as these
 * live, so no box stops the run.
 */
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxtextvalidator.h"
#include "tests/support/messagerecorder.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lmx::TextValidator;

// Records the toolkit's assertion reports instead of showing them.
class AssertRecorder {
public:
    // The toolkit takes a plain function as handler, so the reports go to a static list that each
    // new recorder clears. Two recorders alive at once would share it.
    AssertRecorder() : m_previous(wxSetAssertHandler(&AssertRecorder::Record)) { s_reports.clear(); }
    ~AssertRecorder() { wxSetAssertHandler(m_previous); }
    // A copy would put back the old handler when it ends, while the first recorder is still in
    // use.
    AssertRecorder(const AssertRecorder&) = delete;
    AssertRecorder& operator=(const AssertRecorder&) = delete;

    struct Report {
        std::string function;
        std::string message;
    };
    const std::vector<Report>& Reports() const { return s_reports; }

private:
    static void Record(const wxString&, int, const wxString& function, const wxString&, const wxString& message)
    {
        s_reports.push_back({function.utf8_string(), message.utf8_string()});
    }

    static std::vector<Report> s_reports;
    wxAssertHandler_t m_previous;
};

std::vector<AssertRecorder::Report> AssertRecorder::s_reports;

class ValidatorWindow : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("validators"));
        m_panel = new wxPanel(m_frame);
        m_text = new wxTextCtrl(m_panel, wxID_ANY);
        m_frame->Show();
        // This setting belongs to the whole process and not to one control, so TearDown has to
        // switch it back.
        wxValidator::SuppressBellOnError(true);
    }

    void TearDown() override
    {
        wxValidator::SuppressBellOnError(false);
        m_frame->Destroy();
    }

    TextValidator& Attach(const TextValidator& validator)
    {
        // The control stores a clone of its argument, so a temporary may be passed in. The
        // returned reference is to that clone and ends when another validator is set or the
        // control is destroyed.
        m_text->SetValidator(validator);
        return static_cast<TextValidator&>(*m_text->GetValidator());
    }

    // True when the validator lets the character event through to the control.
    bool PassesCharacter(int keyCode)
    {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = keyCode;
        event.SetEventObject(m_text);
        // Only the validator sees the event, which goes no further to parent windows. A new event
        // is not marked as skipped, so true means that a handler ran and called Skip.
        m_text->GetValidator()->ProcessEventLocally(event);
        return event.GetSkipped();
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    wxTextCtrl* m_text = nullptr;
};

TEST_F(ValidatorWindow, ValidateShowsTheResultsMessageInTheErrorBox)
{
    TextValidator& validator = Attach(lmx::TextValidatorDouble(0.0, 10.0));
    lmtest::MessageRecorder recorder;

    m_text->ChangeValue("5");
    EXPECT_TRUE(validator.Validate(m_frame));
    EXPECT_EQ(recorder.Count(), 0u);

    const struct {
        const char* text;
        const char* message;
    } cases[] = {{"10.1", "Value too large!"}, {"-1", "Value too small!"}, {"x", "Invalid number!"}};
    for (const auto& c : cases) {
        // Cleared for each case, so that the count of one below belongs to this text alone.
        recorder.Clear();
        m_text->ChangeValue(c.text);
        EXPECT_FALSE(validator.Validate(m_frame)) << c.text;
        ASSERT_EQ(recorder.Count(), 1u) << c.text;
        EXPECT_EQ(recorder.LastMessage(), c.message);
        EXPECT_EQ(recorder.Messages()[0].style, lmx::MD_ICON_ERROR | lmx::MD_CLOSE);
        // The window given to Validate becomes the parent of the box.
        EXPECT_EQ(recorder.Messages()[0].parent, m_frame);
    }
}

TEST_F(ValidatorWindow, DialogValidationReachesTheValidator)
{
    Attach(lmx::TextValidatorString(3));
    lmtest::MessageRecorder recorder;
    m_text->ChangeValue("abcd");
    // The panel asks the validators of its children, so the one on the field is reached without
    // being called directly.
    EXPECT_FALSE(m_panel->Validate());
    EXPECT_EQ(recorder.LastMessage(), "Text too long!");
}

TEST_F(ValidatorWindow, ADisabledFieldIsAlwaysValid)
{
    TextValidator& validator = Attach(lmx::TextValidatorDecimal(0, 10));
    lmtest::MessageRecorder recorder;
    m_text->ChangeValue("99");
    // Shows first that 99 fails the range 0 to 10, so that the good results below can only come
    // from the disabled state.
    EXPECT_EQ(validator.GetValidationResult(), TextValidator::ResultTooLarge);

    m_text->Disable();
    EXPECT_EQ(validator.GetValidationResult(), TextValidator::ResultOk);
    EXPECT_TRUE(validator.Validate(m_frame));
    m_text->Enable();
    // The field itself is enabled again here, but a disabled parent counts as well.
    m_panel->Disable();
    EXPECT_TRUE(validator.Validate(m_frame));
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST_F(ValidatorWindow, TheWindowsValidatorGradesItsText)
{
    Attach(lmx::TextValidatorUnsignedDecimal(1, 5));
    m_text->ChangeValue("6");
    EXPECT_EQ(TextValidator::GetValidationResult(m_text), TextValidator::ResultTooLarge);
    m_text->ChangeValue("-1");
    // An unsigned number has no sign in its syntax, so "-1" is no number at all rather than one
    // that is too small.
    EXPECT_EQ(TextValidator::GetValidationResult(m_text), TextValidator::ResultInvalidNumber);
}

TEST_F(ValidatorWindow, ProgrammingErrorsAreAssertedAndCountAsValid)
{
    AssertRecorder asserts;
    const char* const function = "lmx::TextValidator::GetValidationResult";

    // The four wrong uses are, in order: a validator on no window, one on a window that is not a
    // text control, a null window, and a window whose validator is of another class. Each gives
    // ResultOk and one report.
    lmx::TextValidatorDecimal detached(0, 1);
    EXPECT_EQ(detached.GetValidationResult(), TextValidator::ResultOk);

    m_panel->SetValidator(lmx::TextValidatorDecimal(0, 1));
    EXPECT_EQ(static_cast<TextValidator*>(m_panel->GetValidator())->GetValidationResult(), TextValidator::ResultOk);

    EXPECT_EQ(TextValidator::GetValidationResult(static_cast<wxWindow*>(nullptr)), TextValidator::ResultOk);
    m_text->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    EXPECT_EQ(TextValidator::GetValidationResult(m_text), TextValidator::ResultOk);

    const char* const messages[] = {
        "TextValidator::GetValidationResult() with m_validator = nullptr",
        "TextValidator::GetValidationResult() with m_validator* != wxTextCtrl",
        "TextValidator::GetValidationResult( window ) with window = nullptr",
        "TextValidator::GetValidationResult() with GetValidator != lmx::TextValidator",
    };
    // Stops the test if the count is wrong, because the loop below indexes four reports. They
    // stand in the order of the calls above.
    ASSERT_EQ(asserts.Reports().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(asserts.Reports()[i].function, function);
        EXPECT_EQ(asserts.Reports()[i].message, messages[i]);
    }
}

TEST_F(ValidatorWindow, RefusedCharactersNeverReachTheControl)
{
    Attach(lmx::TextValidatorDecimal());
    // Editing and function keys pass although none is part of a number; otherwise the user could
    // not delete, move the cursor or leave the field. The letter 0x00E4 is refused, so characters
    // beyond ASCII are filtered too.
    const struct {
        int keyCode;
        bool passes;
    } cases[] = {
        {'a', false},         {'.', false},       {'5', true},        {'-', true},
        {WXK_BACK, true},     {WXK_TAB, true},    {WXK_DELETE, true}, {WXK_LEFT, true},
        {WXK_RETURN, true},   {WXK_F1, true},     {301, true},        {0x00E4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PassesCharacter(c.keyCode), c.passes) << c.keyCode;
}

TEST_F(ValidatorWindow, TypingIntoADecimalFieldDropsLetters)
{
    Attach(lmx::TextValidatorDecimal());
    m_text->SetFocus();
    // The simulated keys go to the focused window, so the focus change must be handled before they
    // are sent. The second wxYield lets the keys arrive before the text is read.
    wxYield();
    wxUIActionSimulator simulator;
    simulator.Text("1a2");
    wxYield();
    EXPECT_EQ(m_text->GetValue(), "12");
}

} // namespace
