/*
 * Checks how message boxes are answered when nobody is there to click. The first test calls
 * GetSafeAnswer on requests built by Box and compares the chosen button. The second goes the whole
 * way: it installs the batch handler, raises boxes through the ordinary dialog calls and looks for
 * the texts among the console lines.
 */
#include "src/shell/batchmessages.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"

#include <wx/defs.h>

#include <gtest/gtest.h>

namespace {

const lmx::MessageStyle kNoStyle;

lmx::MessageBoxRequest Box(lmx::MessageStyle style, std::vector<lmx::MessageBoxButton> buttons = {})
{
    lmx::MessageBoxRequest request;
    request.message = wxT("message");
    request.style = style;
    request.buttons = std::move(buttons);
    return request;
}

TEST(BatchMessages, EveryBoxTakesItsSafeAnswer)
{
    struct Case {
        const char* what;
        lmx::MessageBoxRequest request;
        int answer;
    };
    // The rows fix an order of preference: with Yes, No and Cancel the answer is Cancel, and No
    // only wins when there is no Cancel. Own buttons follow the same idea, so Abort beats Close in
    // the Discard row. With neither known id present the last button counts: of 100 and 101 the
    // answer is 101.
    const Case cases[] = {
        {"error box", Box(lmx::MD_ICON_ERROR | lmx::MD_CLOSE), wxID_CLOSE},
        {"information", Box(lmx::MD_OK), wxID_OK},
        {"no buttons named", Box(kNoStyle), wxID_OK},
        {"yes/no question", Box(lmx::MD_YES | lmx::MD_NO | lmx::MD_ICON_QUESTION), wxID_NO},
        {"yes/no/cancel", Box(lmx::MD_YES | lmx::MD_NO | lmx::MD_CANCEL), wxID_CANCEL},
        {"abort/retry/ignore", Box(lmx::MD_ABORT | lmx::MD_RETRY | lmx::MD_IGNORE), wxID_ABORT},
        {"own buttons with cancel", Box(kNoStyle, {{wxID_SAVE, wxT("Save")}, {wxID_CANCEL, wxT("Cancel")}}), wxID_CANCEL},
        {"own buttons with abort", Box(kNoStyle, {{wxID_CLOSE, wxT("Discard")}, {wxID_ABORT, wxT("&Abort")}}), wxID_ABORT},
        {"own buttons only", Box(kNoStyle, {{100, wxT("One")}, {101, wxT("Two")}}), 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetSafeAnswer(c.request), c.answer);
    }
}

TEST(BatchMessages, TheInstalledHandlerAnswersEveryBoxOnTheConsole)
{
    // The handler is one setting for the whole process, so the former one is kept here and put
    // back below, before the console lines are checked.
    const lmx::MessageBoxHandler old = lmx::SetMessageBoxHandler(nullptr);
    InstallBatchMessageHandler();
    EXPECT_EQ(lmx::ShowMessageDialog(nullptr, wxT("Overwrite?"), wxT("caption"),
                                     lmx::MD_YES | lmx::MD_NO | lmx::MD_ICON_QUESTION),
              wxID_NO);
    EXPECT_EQ(lmx::ShowErrorMessage(nullptr, wxT("E999 broken")), wxID_CLOSE);
    lmx::SetMessageBoxHandler(old);
    const wxArrayString& lines = lmx::GetConsoleLines();
    const auto has = [&](const wxString& part) {
        for (const wxString& line : lines) {
            if (line.Contains(part))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has(wxT("Overwrite?")));
    EXPECT_TRUE(has(wxT("Batch mode answers: No")));
    EXPECT_TRUE(has(wxT("E999 broken")));
}

} // namespace
