#include "src/scope/scopeprompts.h"

#include "common.wx/lmxfiledialog.h"
#include "common.wx/lmxwildcards.h"

#include <wx/filedlg.h>
#include <wx/textdlg.h>

#include <utility>

namespace scope {

namespace {

SaveFileAsker& SaveFileHook()
{
    static SaveFileAsker asker;
    return asker;
}

TextAsker& TextHook()
{
    static TextAsker asker;
    return asker;
}

} // namespace

namespace {

// Path, directory and filter are read only after OK; on Cancel the answer keeps its defaults.
SaveFileAnswer ShowSaveFileDialog(const SaveFileRequest& request)
{
    wxFileDialog dialog(request.parent, request.message, request.directory, wxString(), request.wildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    lmx::MatchFileTypesIgnoringCase(dialog);
    dialog.SetFilterIndex(request.filterIndex);
    SaveFileAnswer answer;
    answer.ok = dialog.ShowModal() == wxID_OK;
    if (answer.ok) {
        answer.path = dialog.GetPath();
        answer.directory = dialog.GetDirectory();
        answer.filterIndex = dialog.GetFilterIndex();
    }
    return answer;
}

} // namespace

SaveFileAnswer AskSaveFile(const SaveFileRequest& request)
{
    SaveFileAnswer answer = SaveFileHook() ? SaveFileHook()(request) : ShowSaveFileDialog(request);
    if (!answer.ok)
        return answer;
    // Completion depends on the chosen filter and can come back empty, which counts as a cancel:
    // callers need to test only ok.
    answer.path = lmx::CompleteSavePath(request.parent, answer.path, request.wildcard, answer.filterIndex);
    answer.ok = !answer.path.empty();
    return answer;
}

TextAnswer AskText(const TextRequest& request)
{
    if (TextHook())
        return TextHook()(request);
    wxTextEntryDialog dialog(request.parent, request.message, request.caption, request.text,
                             wxOK | wxCANCEL | wxCENTRE);
    TextAnswer answer;
    answer.ok = dialog.ShowModal() == wxID_OK;
    if (answer.ok)
        answer.text = dialog.GetValue();
    return answer;
}

// Setting an empty asker brings the dialog back.
SaveFileAsker SetSaveFileAsker(SaveFileAsker asker)
{
    return std::exchange(SaveFileHook(), std::move(asker));
}

TextAsker SetTextAsker(TextAsker asker)
{
    return std::exchange(TextHook(), std::move(asker));
}

} // namespace scope
