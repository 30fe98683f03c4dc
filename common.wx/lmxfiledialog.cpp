#include "common.wx/lmxfiledialog.h"

#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwildcards.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

namespace lmx {

namespace {

wxString ShowFileDialog(wxWindow* parent, const wxString& title, const wxString& settingsKey,
                        const wxString& defaultPath, const wxString& wildcard, const wxString& name, long style,
                        const ResText& standardTitle)
{
    wxString filter = wildcard;
    if (filter.empty()) {
        FileWildcard allFiles;
        allFiles.AddAllFiles();
        filter = allFiles;
    }
    const bool remembers = parent && !settingsKey.empty();
    wxString directory;
    wxString file = defaultPath;
    if (remembers && ReadWindowSetting(parent, settingsKey, directory))
        file = wxFileName(defaultPath).GetFullName();

    wxFileDialog dialog(parent, title.empty() ? standardTitle.GetText() : title, directory, file, filter, style,
                        wxDefaultPosition, wxDefaultSize, name);
    MatchFileTypesIgnoringCase(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    if (remembers)
        WriteWindowSetting(parent, settingsKey, dialog.GetDirectory());
    return dialog.GetPath();
}

} // namespace

wxString ShowFileOpenDialog(wxWindow* parent, const wxString& title, const wxString& settingsKey,
                            const wxString& defaultPath, const wxString& wildcard, const wxString& name)
{
    return ShowFileDialog(parent, title, settingsKey, defaultPath, wildcard, name, wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                          stdtext::MessageOpen);
}

wxString ShowFileSaveDialog(wxWindow* parent, const wxString& title, const wxString& settingsKey,
                            const wxString& defaultPath, const wxString& wildcard, const wxString& name)
{
    return ShowFileDialog(parent, title, settingsKey, defaultPath, wildcard, name,
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT, stdtext::MessageSaveAs);
}

} // namespace lmx
