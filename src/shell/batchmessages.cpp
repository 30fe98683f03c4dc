/*
 * Stands in for message boxes once its handler is installed: the message and its details go to the
 * console, and the answer is worked out from the box's own buttons or, without any, from its
 * style. The caller gets that id back as if a button had been pressed.
 */
#include "src/shell/batchmessages.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"

#include <wx/defs.h>
#include <wx/stockitem.h>

namespace {

lmx::ResText g_textAnswered(wxT("CommandLine"), wxT("BatchAnswer"), wxT("Batch mode answers: $1"));

const int kSafeIds[] = {wxID_CANCEL, wxID_NO, wxID_ABORT, wxID_CLOSE, wxID_OK};

// Own buttons decide alone when there are any, and a single one leaves nothing to choose.
// Otherwise a style without one of these choices, such as a plain OK box, is no question and its
// answer is not announced.
bool IsQuestion(const lmx::MessageBoxRequest& request)
{
    if (!request.buttons.empty())
        return request.buttons.size() > 1;
    const lmx::MessageStyle choices = lmx::MD_CANCEL | lmx::MD_YES | lmx::MD_NO | lmx::MD_YES_TO_ALL |
                                      lmx::MD_NO_TO_ALL | lmx::MD_ABORT | lmx::MD_RETRY | lmx::MD_IGNORE;
    return static_cast<bool>(request.style & choices);
}

wxString LabelOf(const lmx::MessageBoxRequest& request, int id)
{
    for (const lmx::MessageBoxButton& button : request.buttons) {
        if (button.id == id)
            return wxStripMenuCodes(button.label);
    }
    return wxGetStockLabel(id, wxSTOCK_NOFLAGS);
}

} // namespace

int GetSafeAnswer(const lmx::MessageBoxRequest& request)
{
    if (!request.buttons.empty()) {
        // The outer loop runs over the ids, so their rank counts and not the place of the button:
        // Yes, OK, No gives No.
        for (int safe : kSafeIds) {
            for (const lmx::MessageBoxButton& button : request.buttons) {
                if (button.id == safe)
                    return safe;
            }
        }
        // Own buttons without a standard meaning: the last one is the cautious one by custom.
        return request.buttons.back().id;
    }
    return lmx::StandardEscapeAnswer(request.style);
}

int AnswerBoxOnConsole(const lmx::MessageBoxRequest& request)
{
    if (request.style & lmx::MD_ICON_ERROR)
        lmx::ConsoleError(request.message);
    else
        lmx::ConsoleOutput(request.message);
    for (const wxString& detail : request.details)
        lmx::ConsoleOutput(detail);
    const int answer = GetSafeAnswer(request);
    if (IsQuestion(request))
        lmx::ConsoleOutput(g_textAnswered.Format(LabelOf(request, answer)));
    return answer;
}

void InstallBatchMessageHandler()
{
    lmx::SetMessageBoxHandler(AnswerBoxOnConsole);
}
