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
    auto* frame = window != nullptr ? wxDynamicCast(wxGetTopLevelParent(window), wxFrame) : nullptr;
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
