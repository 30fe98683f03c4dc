/*
 * Fills one of two registered texts with a fault's source file and line, and for an unexpected
 * case its value, and shows the result as an error box. Both reports end in
 * ShowErrorMessageFromAnyThread, which picks the way to the screen by the calling thread.
 */
#include "common.wx/lmxinternalerror.h"

#include "common.wx/lmxmessagedialog.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <cinttypes>

namespace lmx {

ResTextError g_textDefaultCase(
    wxT("Application"), wxT("SW.DefaultCase"),
    wxT("E99998 Software: Unexpected default case encountered, \nvalue=$1 in file \n'$2' \nat line $3"));
ResTextError g_textInternal(wxT("Application"), wxT("SW.Internal"),
                                  wxT("E99999 Software: Internal error encountered, \nin file \n'$1' \nat line $2"));

void ShowErrorMessageFromAnyThread(const wxString& message)
{
    if (wxThread::IsMain()) {
        ShowErrorMessage(nullptr, message);
        return;
    }
    wxAppConsole* app = wxAppConsole::GetInstance();
    // The lambda keeps its own copy of the message, because the caller may have returned before
    // the event loop runs it. Without an application object the message is dropped.
    if (app)
        app->CallAfter([message] { ShowErrorMessage(nullptr, message); });
}

void ReportDefaultCase(int64_t value, const char* sourceFile, int line)
{
    ShowErrorMessageFromAnyThread(g_textDefaultCase.Format(wxString::Format(wxT("%") wxT(PRId64), value),
                                                           wxString::FromUTF8(sourceFile),
                                                           wxString::Format(wxT("%d"), line)));
}

void ReportInternalError(const char* sourceFile, int line)
{
    ShowErrorMessageFromAnyThread(
        g_textInternal.Format(wxString::FromUTF8(sourceFile), wxString::Format(wxT("%d"), line)));
}

} // namespace lmx
