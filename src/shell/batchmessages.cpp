#include "src/shell/batchmessages.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"

#include <wx/defs.h>
#include <wx/stockitem.h>

namespace {

lmx::ResText g_textAnswered(wxT("CommandLine"), wxT("BatchAnswer"), wxT("Batch mode answers: $1"));

struct StandardButton {
    long style;
    int id;
};

// In the order of preference: whatever stops or declines comes first.
const StandardButton kSafeButtons[] = {
    {lmx::MD_CANCEL, wxID_CANCEL}, {lmx::MD_NO, wxID_NO},  {lmx::MD_NO_TO_ALL, wxID_NO},
    {lmx::MD_ABORT, wxID_ABORT},   {lmx::MD_CLOSE, wxID_CLOSE}, {lmx::MD_OK, wxID_OK},
};

const int kSafeIds[] = {wxID_CANCEL, wxID_NO, wxID_ABORT, wxID_CLOSE, wxID_OK};

bool IsQuestion(const lmx::MessageBoxRequest& request)
{
    if (!request.buttons.empty())
        return request.buttons.size() > 1;
    const long choices = lmx::MD_CANCEL | lmx::MD_YES | lmx::MD_NO | lmx::MD_YES_TO_ALL | lmx::MD_NO_TO_ALL |
                         lmx::MD_ABORT | lmx::MD_RETRY | lmx::MD_IGNORE;
    return (request.style & choices) != 0;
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
        for (int safe : kSafeIds) {
            for (const lmx::MessageBoxButton& button : request.buttons) {
                if (button.id == safe)
                    return safe;
            }
        }
        // Own buttons without a standard meaning: the last one is the cautious one by custom.
        return request.buttons.back().id;
    }
    for (const StandardButton& button : kSafeButtons) {
        if ((request.style & button.style) != 0)
            return button.id;
    }
    return wxID_OK;
}

int AnswerBoxOnConsole(const lmx::MessageBoxRequest& request)
{
    if ((request.style & lmx::MD_ICON_ERROR) != 0)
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
