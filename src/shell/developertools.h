// Programs that developers list in "developer/tools.csv" and start from the
// Extra menu.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// One line of the tools list: name, type ("wait" or "nowait") and the program.
struct ToolLine {
    wxString name;
    wxString type;
    wxString command;
    // At least three fields, a name, a command and a known type (case counts).
    bool valid = false;
};
// Splits one line; the separator is detected from the line itself.
ToolLine ParseToolLine(const wxString& line);

// The program a command names: relative names count from the program folder;
// ".", ".." and "~" are resolved.
wxString ResolveToolPath(const wxString& command, const wxString& programFolder);

// Starts the program from an argument vector, without a shell, in its own
// folder; the working directory of this program never changes (communication
// threads may be opening files meanwhile). With wait the call returns when the
// program has ended. False when it could not be started.
bool StartExternalCommand(const wxString& command, bool wait);
