/*
 * Routes file questions through one stored function, which shows the wxWidgets dialog until
 * SetFileDialog replaces it. ChooseFile puts the remembered folder into the request and calls
 * RunFileDialog, which runs the stored function and completes the path of a save.
 */
#include "src/shell/filedialogentry.h"

#include "common.wx/lmxfiledialog.h"
#include "common.wx/lmxwildcards.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/filedlg.h>

namespace {

FileDialogAnswer ShowToolkitFileDialog(const FileDialogRequest& request)
{
    wxFileDialog dialog(request.parent, request.title, request.directory, request.fileName, request.wildcard,
                        request.style, wxDefaultPosition, wxDefaultSize, request.name);
    lmx::MatchFileTypesIgnoringCase(dialog);
    FileDialogAnswer answer;
    answer.result = dialog.ShowModal();
    // The choices are read only after OK; otherwise the answer keeps its empty defaults and
    // carries just the result code.
    if (answer.result == wxID_OK) {
        answer.directory = dialog.GetDirectory();
        answer.path = dialog.GetPath();
        answer.filterIndex = dialog.GetFilterIndex();
    }
    return answer;
}

FileDialogFunction& FileDialogInUse()
{
    // A function-local static is built on first use, so a replacement may be set at any point of
    // start-up.
    static FileDialogFunction dialog = ShowToolkitFileDialog;
    return dialog;
}

} // namespace

FileDialogAnswer RunFileDialog(const FileDialogRequest& request)
{
    FileDialogAnswer answer = FileDialogInUse()(request);
    if (answer.result != wxID_OK || !(request.style & wxFD_SAVE))
        return answer;
    answer.path = lmx::CompleteSavePath(request.parent, answer.path, request.wildcard, answer.filterIndex);
    // An empty completed path turns the OK into a cancel, so callers need to check only the
    // result.
    if (answer.path.empty())
        answer.result = wxID_CANCEL;
    return answer;
}

void SetFileDialog(FileDialogFunction dialog)
{
    FileDialogInUse() = dialog ? std::move(dialog) : FileDialogFunction(ShowToolkitFileDialog);
}

wxString ChooseFile(wxWindow* window, const wxString& folderKey, FileDialogRequest request)
{
    wxString folder;
    if (lmx::ReadWindowSetting(window, folderKey, folder))
        request.directory = folder;
    const FileDialogAnswer answer = RunFileDialog(request);
    if (answer.result != wxID_OK)
        return wxString();
    // Stored only after OK: a cancelled dialog leaves the remembered folder as it was.
    lmx::WriteWindowSetting(window, folderKey, answer.directory);
    return answer.path;
}
