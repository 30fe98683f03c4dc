// Opens files and web addresses in the user's default programs. The program
// is started from an argument vector, never through a shell, and only
// "http:" and "https:" addresses reach the browser, so text from data files
// cannot run a command.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

namespace external {

// Starts a program from its argument vector without waiting; true when it started.
using Launcher = std::function<bool(const std::vector<wxString>& arguments)>;
// Replaces the launcher (tests record instead of starting programs); an empty one restores the default.
void SetLauncher(Launcher launcher);

// True for an address whose scheme is "http" or "https" (any letter case).
bool IsWebAddress(const wxString& address);
// Opens a web address in the default browser; any other address is refused (false).
bool OpenWebAddress(const wxString& address);
// Opens an existing file, named by its full path, with its default application.
bool OpenFile(const wxString& path);

} // namespace external
