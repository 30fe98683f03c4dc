// Export of what the parameter grid lists into a CSV file: the column labels,
// then one line per row with the cell texts as the user sees them but plain
// (no digit groups, no unit), the unit of every value column in a field of its
// own. The file type the user picks decides the separator.
#include "src/paramviews/parametergrid.h"

#include "common.wx/lmxfiledialog.h"
#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwildcards.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

namespace {

const wxChar* const kGroup = wxT("ParameterGrid");
lmx::ResText g_textExportTitle(kGroup, wxT("exportCSVFile"), wxT("Select export file name"));

const wxChar* const kExportPathKey = wxT("ExportPath");
const wxChar* const kExportFilterKey = wxT("ExportFilter");

// The file types of the save dialog in their order; the first one is tab separated.
enum ExportFilter : uint32_t { ExcelTab = 0, Csv = 1, Text = 2, FilterCount = 3 };

wxString SeparatorOf(uint32_t filter)
{
    return filter == ExcelTab ? wxString(wxT("\t")) : wxString(wxT(","));
}

} // namespace

void ParameterGrid::ExportCsv()
{
    lmx::FileWildcard wildcard;
    wildcard.AddExcelCsvTab();
    wildcard.AddCsv();
    wildcard.AddText();

    wxString folder;
    uint32_t filter = ExcelTab;
    lmx::ReadWindowSetting(this, kExportPathKey, folder);
    lmx::ReadWindowSetting(this, kExportFilterKey, filter);

    wxFileDialog dialog(this, g_textExportTitle.GetText(), folder, wxString(), wildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    lmx::MatchFileTypesIgnoringCase(dialog);
    dialog.SetFilterIndex(filter < FilterCount ? static_cast<int>(filter) : 0);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = lmx::CompleteSavePath(this, dialog.GetPath(), wildcard, dialog.GetFilterIndex());
    if (!path.empty())
        ExportCsvTo(path, dialog.GetFilterIndex());
}

void ParameterGrid::OnExport(wxCommandEvent& /*event*/)
{
    ExportCsv();
}

void ParameterGrid::ExportCsvTo(const wxString& path, int filterIndex)
{
    const uint32_t filter = filterIndex < 0 ? 0u : static_cast<uint32_t>(filterIndex);
    lmx::WriteWindowSetting(this, kExportPathKey, wxFileName(path).GetPath());
    lmx::WriteWindowSetting(this, kExportFilterKey, filter);
    // A file that could not be written is said so; an old file of that name stays as it was.
    if (!WriteCsv(path, SeparatorOf(filter)))
        lmx::ShowErrorMessage(this, lmx::stdtext::ErrorFileCreate.Format(path));
}

bool ParameterGrid::WriteCsv(const wxString& path, const wxString& separator)
{
    lmx::CsvFileSequential csv;
    if (!csv.Create(path))
        return false;
    csv.SetSeparator(separator);

    // The unit column's header is the grid's own label text, in the user's language.
    const wxString unitLabel = lmx::GetResourceText(wxT("Text"), kGroup, wxT("col label unit"));
    for (const ParameterGridColumn& column : m_columns) {
        csv.AddField(GetColLabelValue(column.column));
        if (ColumnShowsUnit(column))
            csv.AddField(unitLabel);
    }
    csv.NewLine();

    const int rows = GetNumberRows();
    const FilterGroupChoicesOnce choicesOnce(*this);
    for (int row = 0; row < rows; ++row) {
        for (const ParameterGridColumn& column : m_columns) {
            lmx::PropertyMap props;
            const bool known = GetCellProperties(row, column.column, props);
            csv.AddField(known ? FormatCellText(props, true) : wxString());
            if (ColumnShowsUnit(column)) {
                const bool textUnit = known && props.HasType(wxT("unit"), lm::Variant::kString);
                csv.AddField(textUnit ? props.GetString(wxT("unit"), wxString()) : wxString());
            }
        }
        csv.NewLine();
    }
    return csv.Close();
}
