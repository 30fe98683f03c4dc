// The parameter frame's side of the administration import: choosing the
// definition file, remembering its folder and refreshing the lists.
#include "src/paramviews/admincsvimport.h"
#include "src/paramviews/parameterframe.h"

#include "src/documents/inverterdocument.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwildcards.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

namespace {

lmx::ResText g_textSelectQuillset(wxT("ParameterFrame"), wxT("importQuillsetFile"), wxT("Select Quillset file"));
lmx::ResText g_textSelectMMI(wxT("ParameterFrame"), wxT("importMMIFile"), wxT("Select HMI config file"));
lmx::ResText g_textQuillsetFiles(wxT("ParameterFrame"), wxT("fileparacsv.filter"), wxT("Quillset files"));
lmx::ResText g_textMMIFiles(wxT("ParameterFrame"), wxT("fileMMIcsv.filter"), wxT("HMI config files"));

const wxChar* const kImportPathKey = wxT("ImportPath");

} // namespace

int ParameterFrame::GetImportGroup() const
{
    // The numbers are the entry groups AddNewEntry uses for single entries. Zero tells ImportFile
    // to do nothing, so the two list modes need no check of their own.
    switch (m_mode) {
    case ParAdmin:
        return 2;
    case MMIAdmin:
        return 14;
    case ParValue:
    case ParSelect:
        return 0;
    }
    lmx::ReportDefaultCase(m_mode, "src/parameterframe", __LINE__);
    return 0;
}

void ParameterFrame::OnImport(wxCommandEvent&)
{
    // Every mode but the parameter administration takes the MMI texts. That is enough because
    // BuildFileMenu offers the import only in the two administration modes.
    const bool parameters = m_mode == ParAdmin;
    lmx::FileWildcard wildcard;
    wildcard.Add(parameters ? g_textQuillsetFiles.GetText() : g_textMMIFiles.GetText(), wxT("csv"), 0);
    wxString folder;
    lmx::ReadWindowSetting(this, kImportPathKey, folder);
    wxFileDialog dialog(this, parameters ? g_textSelectQuillset.GetText() : g_textSelectMMI.GetText(), folder,
                        wxString(), wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                        wxT("filedlg"));
    lmx::MatchFileTypesIgnoringCase(dialog);
    if (dialog.ShowModal() == wxID_OK)
        ImportChosenFile(dialog.GetPath());
}

void ParameterFrame::ImportChosenFile(const wxString& path)
{
    // The folder is stored before the import starts, so the next file dialog opens there even when
    // the import fails.
    lmx::WriteWindowSetting(this, kImportPathKey, wxFileName(path).GetPath());
    ImportFile(path);
    RefreshGroupChoices();
}

bool ParameterFrame::ImportFile(const wxString& path)
{
    InverterDocument* document = GetInverterDocument();
    const int group = GetImportGroup();
    if (group == 0 || !document)
        return false;
    // A successful import lists the grid anew with its columns. When the importer returns false
    // the grid keeps its rows, but ImportChosenFile still refreshes the group choices afterwards.
    if (admincsv::ImportFile(this, *document, group, path))
        RefreshGrid();
    return false;
}
