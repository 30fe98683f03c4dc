// What the oscilloscope commands ask the user: a file to save to and a line of
// text. Both go through one process-wide hook, so that tests and scripted runs
// answer without a modal dialog waiting for a person.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

namespace scope {

struct SaveFileRequest {
    wxWindow* parent = nullptr;
    wxString message;
    wxString directory;
    wxString wildcard;
    int filterIndex = 0;
};

struct SaveFileAnswer {
    bool ok = false;
    wxString path;
    wxString directory;
    int filterIndex = 0;
};

struct TextRequest {
    wxWindow* parent = nullptr;
    wxString message;
    wxString caption;
    wxString text;
};

struct TextAnswer {
    bool ok = false;
    wxString text;
};

// A save dialog with overwrite prompt, named "filedlg".
SaveFileAnswer AskSaveFile(const SaveFileRequest& request);
// A centred text entry dialog with OK and Cancel, preset with the request's text.
TextAnswer AskText(const TextRequest& request);

using SaveFileAsker = std::function<SaveFileAnswer(const SaveFileRequest&)>;
using TextAsker = std::function<TextAnswer(const TextRequest&)>;
// Install an asker in place of the dialog; each returns the one it replaces
// (empty: the dialog).
SaveFileAsker SetSaveFileAsker(SaveFileAsker asker);
TextAsker SetTextAsker(TextAsker asker);

} // namespace scope
