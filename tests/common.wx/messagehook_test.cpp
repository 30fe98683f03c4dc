/*
 * Checks the message functions without opening a window. The assertions at the top settle at
 * compile time which types are accepted as a style. The tests then install a MessageRecorder,
 * which answers each box with the number it was given and keeps the request, so that style,
 * caption, buttons and details can be compared afterwards.
 */
#include "common.wx/lmxmessagedialog.h"
#include "tests/support/messagerecorder.h"

#include <wx/defs.h>

#include <gtest/gtest.h>

#include <type_traits>

// The toolkit's flags (wxOK, wxYES_NO, wxICON_INFORMATION) are other numbers
// with other meanings: handed to a box they would make one without buttons.
// They do not compile as a box's style; the box's own styles do.
using ShowBox = decltype(&lmx::ShowMessageDialog);
// Tests implicit conversion, the kind that would let a plain number slip into a call unnoticed.
static_assert(!std::is_convertible_v<long, lmx::MessageStyle>);
static_assert(!std::is_convertible_v<int, lmx::MessageStyle>);
// Only the type of the expression counts here; its value is never used.
static_assert(!std::is_invocable_v<ShowBox, wxWindow*, wxString, wxString, decltype(wxOK | wxICON_INFORMATION)>);
static_assert(!std::is_invocable_v<ShowBox, wxWindow*, wxString, wxString, decltype(wxYES_NO | wxNO_DEFAULT)>);
// The counterpart that must compile. Without it, the two checks above would also pass if the
// function's other parameters changed.
static_assert(std::is_invocable_v<ShowBox, wxWindow*, wxString, wxString, lmx::MessageStyle>);

// The recorder's answer isn't matched against the buttons: the error box offers Close alone and
// still returns wxID_YES.
TEST(MessageHook, RecorderSeesEveryBoxAndAnswersForIt)
{
    lmtest::MessageRecorder recorder(wxID_YES);
    wxArrayString details;
    details.Add(wxT("row 3"));
    EXPECT_EQ(lmx::ShowErrorMessage(nullptr, wxT("E10102 File 'x' not found!"), &details), wxID_YES);
    EXPECT_EQ(lmx::ShowMessageDialog(nullptr, wxT("Save?"), wxT("DRAVONpc"), lmx::MD_YES | lmx::MD_NO), wxID_YES);

    // Fatal on purpose, as the lines below index the first two requests.
    ASSERT_EQ(recorder.Count(), 2u);
    const lmx::MessageBoxRequest& error = recorder.Messages()[0];
    // The details flag is expected because an array was passed, though the caller named no style.
    EXPECT_EQ(error.style, lmx::MD_ICON_ERROR | lmx::MD_CLOSE | lmx::MD_DETAILS);
    ASSERT_TRUE(error.hasDetails);
    EXPECT_EQ(error.details[0], wxT("row 3"));
    EXPECT_EQ(recorder.Messages()[1].caption, wxT("DRAVONpc"));
}

TEST(MessageHook, RecorderRestoresThePreviousHandler)
{
    lmtest::MessageRecorder outer(1);
    {
        lmtest::MessageRecorder inner(2);
        EXPECT_EQ(lmx::ShowMessageDialog(nullptr, wxT("a"), wxT("c"), lmx::MD_OK), 2);
    }
    EXPECT_EQ(lmx::ShowMessageDialog(nullptr, wxT("b"), wxT("c"), lmx::MD_OK), 1);
    // The box answered by the inner recorder isn't passed on to the outer one, so just the second
    // box counts here.
    EXPECT_EQ(outer.Count(), 1u);
}

TEST(MessageHook, FormsWithOwnButtonsHandThemToTheHook)
{
    lmtest::MessageRecorder recorder(wxID_ABORT);
    const lmx::MessageStyle saveQuestion = lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON3;
    EXPECT_EQ(lmx::ShowMessageDialogThreeButtons(nullptr, "Save?", "c", saveQuestion, "&Save", wxID_CLOSE, "&Discard",
                                                 "&Cancel"),
              wxID_ABORT);
    EXPECT_EQ(lmx::ShowMessageDialogFourButtons(nullptr, "m", "c", {}, 1, "a", 0, "skipped", 3, "", 4, "d"),
              wxID_ABORT);
    ASSERT_EQ(recorder.Count(), 2u);
    const std::vector<lmx::MessageBoxButton>& save = recorder.Messages()[0].buttons;
    ASSERT_EQ(save.size(), 3u);
    // The first and third ids are set by the three-button form, the middle one by the caller. The
    // third is wxID_ABORT although its label reads Cancel.
    EXPECT_EQ(save[0].id, wxID_SAVE);
    EXPECT_EQ(save[1].id, wxID_CLOSE);
    EXPECT_EQ(save[1].label, wxT("&Discard"));
    EXPECT_EQ(save[2].id, wxID_ABORT);
    EXPECT_EQ(recorder.Messages()[0].style, lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON3);
    // Pairs without id or label make no button.
    ASSERT_EQ(recorder.Messages()[1].buttons.size(), 2u);
    // Of the ids 1, 0, 3 and 4, the second has no id and the third no label, so 4 moves up to
    // index 1.
    EXPECT_EQ(recorder.Messages()[1].buttons[1].id, 4);
    EXPECT_TRUE(recorder.Messages()[1].details.empty());
}
