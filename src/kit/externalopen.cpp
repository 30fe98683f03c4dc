#include "src/kit/externalopen.h"

#include <wx/filename.h>
#include <wx/utils.h>

namespace external {

namespace {

// The desktop's opener picks the default program for a file or an address.
const wxChar* const kOpener = wxT("xdg-open");

bool StartDetached(const std::vector<wxString>& arguments)
{
    std::vector<const wchar_t*> argv;
    for (const wxString& argument : arguments)
        argv.push_back(argument.wc_str());
    argv.push_back(nullptr);
    wxBusyCursor busy;
    return wxExecute(argv.data(), wxEXEC_ASYNC) > 0;
}

Launcher& CurrentLauncher()
{
    static Launcher launcher;
    return launcher;
}

bool Launch(const wxString& target)
{
    const std::vector<wxString> arguments{kOpener, target};
    const Launcher& launcher = CurrentLauncher();
    return launcher ? launcher(arguments) : StartDetached(arguments);
}

} // namespace

void SetLauncher(Launcher launcher)
{
    CurrentLauncher() = std::move(launcher);
}

bool IsWebAddress(const wxString& address)
{
    const wxString lower = address.Lower();
    return lower.StartsWith(wxT("http:")) || lower.StartsWith(wxT("https:"));
}

bool OpenWebAddress(const wxString& address)
{
    return IsWebAddress(address) && Launch(address);
}

bool OpenFile(const wxString& path)
{
    // A relative name could be taken for an option of the opener.
    if (!wxFileName(path).IsAbsolute() || !wxFileName::FileExists(path))
        return false;
    return Launch(path);
}

} // namespace external
