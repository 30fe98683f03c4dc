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
wxString ShowFileSaveDialog(wxWindow* parent, const wxString& title, const wxString& settingsKey,
                            const wxString& defaultPath, const wxString& wildcard, const wxString& name);

} // namespace lmx
