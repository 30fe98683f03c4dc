// Paths that data (cockpit screens, commands from windows) name relative to a
// folder beside the program.
#pragma once

#include <wx/string.h>

// The full path of a name inside the folder; a backslash counts as a folder
// separator. Empty when the name is empty, absolute or has a ".." part, so
// that data can never reach outside its folder.
wxString ResolvePathInside(const wxString& folder, const wxString& name);

// ResolvePathInside, and when no file has that exact name, the file whose
// name matches each part without regard to case. The exact path when nothing
// matches; empty when the name is refused.
wxString FindPathInside(const wxString& folder, const wxString& name);
