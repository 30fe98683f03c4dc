/*
 * Runs the open and save dialogs through one helper, which picks the filter and the starting
 * folder, shows the dialog and stores the folder confirmed. A save path then goes through
 * CompleteSavePath, which may add an extension and ask about replacing a file. An empty string
 * means at every stage that no file was chosen, so callers need a single test.
 */
#include "common.wx/lmxfiledialog.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwildcards.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

namespace lmx {

namespace {

ResText g_textReplace(wxT("Application"), wxT("file.replace"),
                      wxT("A file named '$1' already exists. Do you want to replace it?"));

// A dot after the first character starts an extension; a leading dot names a hidden file.
bool HasExtension(const wxString& fileName)
{
    // "report.txt" has an extension and ".profile" has none, its dot being at position 0. A
    // trailing dot counts too, so "report." is left as typed.
    const size_t dot = fileName.rfind(wxT('.'));
    return dot != wxString::npos && dot > 0;
}

wxString ShowFileDialog(wxWindow* parent, const wxString& title, const wxString& settingsKey,
                        const wxString& defaultPath, const wxString& wildcard, const wxString& name, long style,
                        const ResText& standardTitle)
{
    // The same filter text goes to the dialog and to CompleteSavePath, because the filter index
    // the dialog returns counts within it.
    wxString filter = wildcard;
    if (filter.empty()) {
        FileWildcard allFiles;
        allFiles.AddAllFiles();
        filter = allFiles;
    }
    const bool remembers = parent && !settingsKey.empty();
    wxString directory;
    wxString file = defaultPath;
    // Once a folder is remembered, only the name of the default path is kept, so that its folder
    // cannot compete with the remembered one. Without one, the whole default path is passed on.
    if (remembers && ReadWindowSetting(parent, settingsKey, directory))
        file = wxFileName(defaultPath).GetFullName();

    wxFileDialog dialog(parent, title.empty() ? standardTitle.GetText() : title, directory, file, filter, style,
                        wxDefaultPosition, wxDefaultSize, name);
    MatchFileTypesIgnoringCase(dialog);
    // A cancelled dialog returns before the folder is written, so the remembered folder stays as
    // it was.
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    if (remembers)
        WriteWindowSetting(parent, settingsKey, dialog.GetDirectory());
    if (style & wxFD_SAVE)
        return CompleteSavePath(parent, dialog.GetPath(), filter, dialog.GetFilterIndex());
    return dialog.GetPath();
}

} // namespace

wxString CompleteSavePath(wxWindow* parent, const wxString& path, const wxString& wildcard, int filterIndex)
{
    // Only the name is searched for a dot, as folders may contain dots as well: "/data.v2/report"
    // with the extension "txt" becomes "/data.v2/report.txt".
    const wxString fileName = wxFileName(path).GetFullName();
    const wxString extension = FilterExtension(wildcard, filterIndex);
    if (fileName.empty() || extension.empty() || HasExtension(fileName))
        return path;
    const wxString completed = path + wxT(".") + extension;
    // The dialog asked about the name as typed; the completed one may be another file.
    if (wxFileName::Exists(completed) &&
        ShowMessageDialog(parent, g_textReplace.Format(wxFileName(completed).GetFullName()),
                          stdtext::MessageSaveAs.GetText(),
                          MD_YES | MD_NO | MD_NO_DEFAULT | MD_ICON_QUESTION) != wxID_YES)
        return wxString();
    return completed;
}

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
