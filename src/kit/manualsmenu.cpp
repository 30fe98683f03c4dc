/*
 * Finds the PDF manuals and builds a Help menu from them, one item per file. Item ids run upwards
 * from firstId, so the caller has to keep as many ids free as there are files.
 */
#include "src/kit/manualsmenu.h"

#include "src/kit/externalopen.h"

#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>

wxString GetManualsDir()
{
    return lmx::GetProgramDataDir() + wxT("/manuals");
}

void GetManualFiles(wxArrayString& files)
{
    const wxString folder = GetManualsDir();
    if (!wxDir::Exists(folder))
        return;
    // Silences wxWidgets log messages until the function returns, so a folder that cannot be read
    // causes no message box.
    wxLogNull quiet;
    wxDir::GetAllFiles(folder, &files, wxT("*.pdf"), wxDIR_FILES);
}

void AppendManualsHelpMenu(wxFrame* frame, wxMenuBar* menuBar, int manualsId, int firstId)
{
    wxArrayString files;
    GetManualFiles(files);
    if (files.empty())
        return;
    auto* manuals = new wxMenu;
    for (size_t i = 0; i < files.size(); ++i) {
        const int id = firstId + static_cast<int>(i);
        const wxString label = wxFileName(files[i]).GetFullName();
        manuals->Append(id, label, label);
        // The handler keeps its own copy of the path, because the file list is gone when the user
        // clicks.
        frame->Bind(
            wxEVT_MENU,
            [path = files[i]](wxCommandEvent&) {
                wxBusyCursor busy;
                external::OpenFile(path);
            },
            id);
    }
    auto* helpMenu = new wxMenu;
    helpMenu->Append(manualsId, lmx::stdtext::MenuHelpManuals.GetText(), manuals, wxString());
    menuBar->Append(helpMenu, lmx::stdtext::MenuHelp.GetText());
}
