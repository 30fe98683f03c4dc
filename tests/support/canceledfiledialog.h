// Cancels every file dialog that opens while it exists, without showing it,
// and keeps what the last one was opened with. (The native dialog cannot be
// confirmed without a person choosing a file.)
#pragma once

#include <wx/filedlg.h>
#include <wx/modalhook.h>

namespace lmtest {

class CanceledFileDialog : public wxModalDialogHook {
public:
    CanceledFileDialog() { Register(); }
    ~CanceledFileDialog() override { Unregister(); }
    CanceledFileDialog(const CanceledFileDialog&) = delete;
    CanceledFileDialog& operator=(const CanceledFileDialog&) = delete;

    int opened = 0;
    wxString title;
    wxString directory;
    wxString name;
    wxString fileName;
    wxString wildcard;
    int filterIndex = -1;
    long style = 0;
    // When set, the dialog is moved to this folder before it is cancelled, as a
    // person browsing elsewhere first would.
    wxString browseTo;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (!files)
            return wxID_NONE;
        ++opened;
        title = files->GetMessage();
        directory = files->GetDirectory();
        name = files->GetName();
        fileName = files->GetFilename();
        wildcard = files->GetWildcard();
        filterIndex = files->GetFilterIndex();
        style = files->GetWindowStyle();
        if (!browseTo.empty())
            files->SetDirectory(browseTo);
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

} // namespace lmtest
