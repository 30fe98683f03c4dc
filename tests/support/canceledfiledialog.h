// Cancels every file dialog that opens while it exists, without showing it,
// and keeps what the last one was opened with; or, with an answer set, confirms
// it with that path as a person typing it would.
#pragma once

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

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
    // When set, the dialog is confirmed with this path instead of cancelled.
    wxString answer;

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
        if (answer.empty())
            return wxID_CANCEL;
        files->SetPath(answer);
        // GTK takes a save dialog's name into its chooser asynchronously: the
        // answer counts once the dialog reports the path.
        for (int pass = 0; pass < 200 && files->GetPath().empty(); ++pass) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

} // namespace lmtest
