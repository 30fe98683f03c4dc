#include "common.wx/lmxmessagedialog.h"

#include <wx/app.h>
#include <wx/defs.h>

#include <cstdio>

namespace lmx {

namespace {

// What Esc or the close box would answer for a box of standard buttons.
int EscapeAnswer(long style)
{
    if (style & MD_CLOSE)
        return wxID_CLOSE;
    if (style & MD_CANCEL)
        return wxID_CANCEL;
    if (style & MD_OK)
        return wxID_OK;
    if (style & MD_NO)
        return wxID_NO;
    return wxID_CANCEL;
}

int ShowOrRoute(const MessageBoxRequest& request)
{
    int result = 0;
    if (RouteMessageBox(request, result))
        return result;
    wxString line = request.caption.empty() ? request.message : request.caption + wxT(": ") + request.message;
    for (const wxString& detail : request.details)
        line += wxT("\n  ") + detail;
    std::fprintf(stderr, "%s\n", static_cast<const char*>(line.utf8_str()));
    return EscapeAnswer(request.style);
}

} // namespace

int ShowMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style)
{
    MessageBoxRequest request;
    request.parent = parent;
    request.message = message;
    request.caption = caption;
    request.style = style;
    return ShowOrRoute(request);
}

int ShowErrorMessage(wxWindow* parent, const wxString& message, const wxArrayString* details, long style)
{
    MessageBoxRequest request;
    request.parent = parent;
    request.message = message;
    // A console application (batch runs, headless tests) is no wxApp; its display name serves too.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    request.caption = wxT("Error - ") + (app ? app->GetAppDisplayName() : wxString());
    request.style = details ? (style | MD_DETAILS) : style;
    if (details) {
        request.details = *details;
        request.hasDetails = true;
    }
    return ShowOrRoute(request);
}

} // namespace lmx
