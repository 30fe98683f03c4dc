// Pictures of the navigation panes and tools, loaded from the "resources"
// folder beside the program. A picture that is missing or does not load
// leaves its window without it; what the user is told depends on the caller.
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

class wxWindow;

// Loads the file with automatic type detection. A file that exists but does
// not load shows E1102 over the parent; a missing file shows E1101 only when
// reportMissing is set. name and label fill the messages' first two places,
// the path the third. Either failure gives an empty picture.
wxBitmap LoadResourcePicture(wxWindow* parent, const wxString& path, const wxString& name, const wxString& label,
                             bool reportMissing);

// The same for a file of the resources folder, named after the file (without extension).
wxBitmap LoadResourcePicture(wxWindow* parent, const wxString& fileName, bool reportMissing);
