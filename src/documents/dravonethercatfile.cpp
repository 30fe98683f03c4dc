// The EtherCAT description of a first-family drive: the shipped template with
// its two marker lines replaced by the objects that the drive's process-data
// mapping parameters select. The file is built in memory and replaces the old
// one only when it is complete.
#include "src/documents/dravondocument.h"

#include "core/lmwstring.h"
#include "common.wx/lmxcp1252conv.h"
#include "common.wx/lmxmessagedialog.h"
#include "src/base/appservices.h"
#include "src/documents/documentfilewrite.h"
#include "src/documents/errortexts.h"
#include "src/params/dravonparameterobjectvector.h"

#include <wx/filename.h>
#include <wx/strconv.h>
#include <wx/textfile.h>

#include <vector>

namespace {

struct EntryRange {
    const wchar_t* marker;
    lmx::ParameterId first;
    lmx::ParameterId last;
    const wchar_t* index;
};

// Inputs are tested first: a line holding both markers gives only the inputs.
const EntryRange kRanges[] = {
    {L"<LmxInputEntry", 0x20070, 0x20077, L"#x3000"},
    {L"<LmxOutputEntry", 0x20086, 0x20089, L"#x2000"},
};

// The first object of a range has sub-index 3, whether it is mapped or not.
constexpr lmx::ParameterId kFirstSubIndex = 3;

const EntryRange* FindRange(const wxString& line, size_t& markerAt)
{
    for (const EntryRange& range : kRanges) {
        markerAt = line.find(range.marker);
        if (markerAt != wxString::npos)
            return &range;
    }
    return nullptr;
}

void AddEntry(wxArrayString& out, const wxString& indent, const EntryRange& range, lmx::ParameterId id,
              const wxString& name, const wxString& dataType)
{
    out.Add(indent + wxT("<Entry>"));
    out.Add(indent + wxT("\t<Index>") + range.index + wxT("</Index>"));
    out.Add(indent + wxString::Format(wxT("\t<SubIndex>%u</SubIndex>"), id - range.first + kFirstSubIndex));
    out.Add(indent + wxT("\t<BitLen>32</BitLen>"));
    out.Add(indent + wxT("\t<Name>") + name + wxT("</Name>"));
    out.Add(indent + wxT("\t<DataType>") + dataType + wxT("</DataType>"));
    out.Add(indent + wxT("</Entry>"));
}

} // namespace

bool DravonDocument::WriteEtherCatFile(const wxString& path)
{
    const wxString templatePath = GetResourcePath(wxT("EtherCatTemplate.xml"));
    if (!wxFileName::FileExists(templatePath)) {
        lmx::ShowErrorMessage(GetDocumentWindow(), FindApplicationText(wxT("E1402"))->Format(templatePath));
        return false;
    }
    wxTextFile templateFile(templatePath);
    if (!templateFile.Open(lmx::Cp1252FallbackConv()))
        return false;

    wxArrayString lines;
    for (size_t i = 0; i < templateFile.GetLineCount(); ++i) {
        const wxString& line = templateFile.GetLine(i);
        size_t markerAt = 0;
        const EntryRange* range = FindRange(line, markerAt);
        if (range == nullptr) {
            lines.Add(line);
            continue;
        }
        const wxString indent = line.Left(markerAt);
        for (lmx::ParameterId id = range->first; id <= range->last; ++id) {
            const wxString name = Parameters().GetValueTableText(id, wxT("value"), wxString());
            if (name.empty())
                continue;
            const wxString dataType = Parameters().GetEtherCatDataTypeText(id, wxString());
            if (dataType.empty()) {
                const wxString number = wxString::Format(wxT("%d"), static_cast<int>(static_cast<int16_t>(id & 0xFFFF)));
                lmx::ShowErrorMessage(GetDocumentWindow(),
                                      FindApplicationText(wxT("E1403"))
                                          ->Format(number, Parameters().GetPropertyText(id, wxT("value"), wxString()),
                                                   GetResourcePath(wxT("EtherCatDataTypes.csv"))));
                return false;
            }
            AddEntry(lines, indent, *range, id, name, dataType);
        }
    }

    wxString text;
    for (const wxString& line : lines)
        text += line + wxT("\r\n");
    // Little-endian UTF-16 code units, without a byte-order mark.
    const std::string bytes = lm::EncodeUtf16LE(text.ToStdWstring());
    return ReplaceFileContents(GetDocumentWindow(), path, bytes.data(), bytes.size());
}
