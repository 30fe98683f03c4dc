// The running program's version as text. The numbers come from the build
// ("lmbuildinfo.h"), written as a version entry "major, minor, stage, build".
#pragma once

#include <wx/string.h>

namespace lmx {

// The value of a named version entry ("FileVersion"); "Version nicht verfügbar!" when there is none.
wxString GetVersionInfoString(const wxString& key);
// Such as "2.05", "3.20b", "1.00α5".
wxString GetProgramVersion();
// The build number, such as "100".
wxString GetBuildNumber();

// The same from a given "FileVersion" text.
wxString FormatProgramVersion(const wxString& fileVersion);
wxString FormatBuildNumber(const wxString& fileVersion);

} // namespace lmx
