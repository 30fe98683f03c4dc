// The file dialogs of the main frame's commands go through one replaceable entry,
// so that a test can answer them in-process with a chosen file (the toolkit's own
// dialog gives no path back unless a person chose one).
#pragma once

#include <wx/defs.h>
#include <wx/string.h>

#include <functional>

class wxWindow;

// What the toolkit's file dialog is opened with.
struct FileDialogRequest {
    wxWindow* parent = nullptr;
    wxString title;
    wxString directory;
    wxString fileName;
    wxString wildcard;
    long style = 0;
    wxString name;
};

// How it ended: on wxID_OK the chosen folder, full path and filter.
struct FileDialogAnswer {
    int result = wxID_CANCEL;
    wxString directory;
    wxString path;
    int filterIndex = 0;
};

using FileDialogFunction = std::function<FileDialogAnswer(const FileDialogRequest& request)>;

// Shows the dialog that is in use (the toolkit's, unless replaced). A save
// dialog's path gets the chosen filter's extension when the name has none.
FileDialogAnswer RunFileDialog(const FileDialogRequest& request);
// Replaces the dialog of every later RunFileDialog; empty restores the toolkit's.
void SetFileDialog(FileDialogFunction dialog);

// Asks for a file starting in the folder last confirmed under the window's
// folder key; on OK the key receives the chosen folder. Empty when cancelled.
// With no folder stored yet, the request's own directory stands.
wxString ChooseFile(wxWindow* window, const wxString& folderKey, FileDialogRequest request);
