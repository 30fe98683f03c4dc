/*
 * Chooses how a message that arrives unasked is shown. The error path writes the console line
 * first, and only a run that is neither quiet nor in batch mode goes on to the window. There a
 * search of the top-level windows for a modal dialog decides between the error box and the frame's
 * status line.
 */
#include "src/base/backgroundreport.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"
#include "src/base/appservices.h"

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/log.h>

wxDialog* InnermostModalDialog()
{
    wxDialog* innermost = nullptr;
    // The walk goes on past the first match, so a modal dialog later in the list replaces an
    // earlier one.
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal())
            innermost = dialog;
    }
    return innermost;
}

bool AnyDialogRunsModally()
{
    return InnermostModalDialog() != nullptr;
}

void ShowInStatusLine(wxWindow* window, const wxString& message)
{
    wxLogDebug(wxT("%s"), message);
    // A window of a dialog has no frame: dynamic_cast asks, where wxDynamicCast
    // would first treat the dialog as a frame.
    auto* frame = window != nullptr ? dynamic_cast<wxFrame*>(wxGetTopLevelParent(window)) : nullptr;
    if (frame != nullptr && frame->GetStatusBar() != nullptr)
        frame->SetStatusText(message);
}

void ReportInBackground(wxWindow* window, const wxString& message)
{
    if (AnyDialogRunsModally()) {
        ShowInStatusLine(window, message);
        return;
    }
    lmx::ShowErrorMessage(window, message);
}

void ReportErrorInBackground(wxWindow* window, const wxString& message)
{
    lmx::ConsoleError(message);
    if (!IsQuiet() && !IsBatchMode())
        ReportInBackground(window, message);
}
