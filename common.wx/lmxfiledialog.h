// File dialogs that remember the last folder per window and purpose.
#pragma once

#include <wx/string.h>

class wxWindow;

namespace lmx {

// The chosen path, or empty when cancelled. An empty title or wildcard takes the
// standard one ("Open file"/"Save as", all files). With a parent and a settings
// key the dialog starts in the folder last confirmed for them and remembers the
// new one.
wxString ShowFileOpenDialog(wxWindow* parent, const wxString& title, const wxString& settingsKey,
                            const wxString& defaultPath, const wxString& wildcard, const wxString& name);
// The path a save dialog confirmed, completed as GTK leaves it to the program:
// a name without an extension gets the extension of the chosen filter, so that
// the file opens again by its type. When the completed name is a file that
// exists, the user is asked whether to replace it; No gives an empty path.
// Every save dialog of the program passes its answer through here.
wxString CompleteSavePath(wxWindow* parent, const wxString& path, const wxString& wildcard, int filterIndex);

wxString ShowFileSaveDialog(wxWindow* parent, const wxString& title, const wxString& settingsKey,
                            const wxString& defaultPath, const wxString& wildcard, const wxString& name);

} // namespace lmx
