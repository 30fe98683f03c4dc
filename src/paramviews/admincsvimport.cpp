/*
 * Turns a definition file into entries of a document in two passes. ReadDataRows first collects
 * the data rows or rejects the whole file; then ImportRow takes them one at a time, creates the
 * entry from the row's number text and writes columns 1 to 13 with the help of ColumnKeys and
 * ColumnValue. Because the document is first touched after the reading is over, a rejected file
 * leaves it as it was, whereas a refused row or column only adds a line to the error text and the
 * import goes on.
 */
#include "src/paramviews/admincsvimport.h"

#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxcp1252conv.h"
#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxcsvstring.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxnumberparse.h"

#include <wx/filename.h>

namespace admincsv {

namespace {

constexpr int kParameterGroup = 2;
constexpr int kMMIGroup = 14;
// In MMI definitions the limits and values are numbers (columns 10 to 13).
constexpr uint32_t kFirstMMINumberColumn = 10;

wxString TrimmedEnd(const wxString& text)
{
    wxString trimmed = text;
    trimmed.Trim(true);
    return trimmed;
}

wxString ApplicationMessage(const wxString& key, const wxString& path)
{
    return FindApplicationText(key)->Format(path);
}

// The first field with the blanks before it, which the splitter drops: a
// blank before the 0 keeps a row in the header.
wxString FirstFieldAsWritten(const wxString& line, const wxString& splitField, const wxString& quote)
{
    // Blanks are put back only for an unquoted field: a line starting with two blanks and 0 gives
    // "  0", which differs from "0". A line of blanks, or one whose first other character is a
    // quote, keeps the split field.
    const size_t start = line.find_first_not_of(wxT(' '));
    if (start == 0 || start == wxString::npos || quote.Find(line[start]) != wxNOT_FOUND)
        return splitField;
    return line.substr(0, start) + splitField;
}

void AppendLine(wxString& errors, const wxString& line)
{
    // The break goes only between lines, so an empty text still means that nothing failed;
    // ImportFile relies on that.
    if (!errors.empty())
        errors += wxT("\n");
    errors += line;
}

// Creates the row's entry and sets its columns; the E602 and E604 lines go to errors.
void ImportRow(InverterDocument& document, int group, const Row& row, wxString& errors)
{
    uint16_t index = 0;
    // Number text that does not parse and an entry for which AddParameter gives 0 both end as id 0
    // and share the E602 line.
    const lmx::ParameterId id = ParseIndex(row.indexText, index) ? document.AddParameter(group, index, 1) : 0;
    if (id == 0) {
        AppendLine(errors, FindApplicationText(wxT("E602"))->Format(row.indexText, wxString::Format(wxT("%u"), row.line)));
        return;
    }
    const wxArrayString& keys = ColumnKeys(group);
    for (uint32_t column = 1; column < kFieldCount; ++column) {
        // Column 0 is the number text, hence the shift by one into keys. A refused column does not
        // stop the later ones, and the entry stays in the document.
        const int result = document.SetParameterProperty(id, keys[column - 1], ColumnValue(group, column, row.fields[column]),
                                                         false, nullptr, -1);
        AppendImportError(errors, row.indexText, row.line, column, result);
    }
}

} // namespace

lm::Variant ColumnValue(int group, uint32_t column, const wxString& text)
{
    if (group == kMMIGroup && column >= kFirstMMINumberColumn)
        return lm::Variant(lmx::ParseLong(text));
    return lm::Variant(text.ToStdWstring());
}

FileError ReadDataRows(lmx::CsvFile& file, std::vector<Row>& rows)
{
    bool inHeader = true;
    // The count goes up for skipped rows too, so the numbers in error lines refer to the file and
    // not to the data rows.
    for (uint32_t number = 1; !file.Eof(); ++number) {
        const wxString line = file.ReadLine();
        wxArrayString fields;
        lmx::CsvString::Split(line, fields, file.GetSeparator(), file.GetQuote());
        if (fields.size() < kFieldCount)
            continue;
        const wxString first = TrimmedEnd(FirstFieldAsWritten(line, fields[0], file.GetQuote()));
        if (inHeader) {
            if (number == 1 && !first.StartsWith(wxT("PLK")))
                return FileError::NotDefinitionFile;
            if (first != wxT("0"))
                continue;
            // No continue here: the row numbered "0" is itself the first data row.
            inHeader = false;
        }
        if (first.empty())
            continue;
        rows.push_back(Row{number, first, fields});
    }
    return inHeader ? FileError::NoDataStart : FileError::None;
}

bool ParseIndex(const wxString& text, uint16_t& index)
{
    if (text.empty())
        return false;
    uint32_t value = 0;
    for (wxUniChar c : text) {
        if (c < wxT('0') || c > wxT('9'))
            return false;
        value = value * 10 + static_cast<uint32_t>(c.GetValue() - wxT('0'));
        // Checked after each digit, so value never exceeds 655359 and cannot wrap; "65536" fails
        // at its last digit, and index is left untouched.
        if (value > 0xFFFF)
            return false;
    }
    index = static_cast<uint16_t>(value);
    return true;
}

const wxArrayString& ColumnKeys(int group)
{
    static const wxArrayString parameterKeys = [] {
        wxArrayString keys;
        for (const wxChar* key : {wxT("group"), wxT("pwl_rd"), wxT("pwl_wr"), wxT("ucsel"), wxT("status"),
                                  wxT("group_index"), wxT("def_name"), wxT("usr_name"), wxT("unit"), wxT("limit_lo"),
                                  wxT("limit_hi"), wxT("value_2"), wxT("value")})
            keys.Add(key);
        return keys;
    }();
    static const wxArrayString mmiKeys = [] {
        wxArrayString keys = parameterKeys;
        const wxChar* numbers[] = {wxT("mmi_limit_lo"), wxT("mmi_limit_hi"), wxT("mmi_value_def"), wxT("mmi_value")};
        // Replaces the last four keys: column 10 is keys[9], so limit_lo becomes mmi_limit_lo, and
        // so on up to column 13, where value becomes mmi_value.
        for (size_t i = 0; i < 4; ++i)
            keys[kFirstMMINumberColumn - 1 + i] = numbers[i];
        return keys;
    }();
    return group == kMMIGroup ? mmiKeys : parameterKeys;
}

void AppendImportError(wxString& errors, const wxString& indexText, uint32_t line, uint32_t column, int result)
{
    if (result == 0)
        return;
    const wxString reason =
        InverterDocument::GetErrorText(static_cast<InverterDocument::ParameterError>(result), wxString());
    AppendLine(errors, FindApplicationText(wxT("E604"))
                           ->Format(wxString::Format(wxT("%u"), line), wxString::Format(wxT("%u"), column),
                                    indexText, reason));
}

bool ImportFile(wxWindow* parent, InverterDocument& document, int group, const wxString& path)
{
    // Any other group is refused without a message, before the file is looked at.
    if (group != kParameterGroup && group != kMMIGroup)
        return false;
    lmx::CsvTextFile file(path, wxT(";"), wxT("\""));
    // 8-bit files are Windows-1252; a byte-order mark names UTF-16 or UTF-8.
    if (!wxFileName::FileExists(path) || !file.Open(lmx::Cp1252FallbackConv())) {
        lmx::ShowErrorMessage(parent, ApplicationMessage(wxT("E1003"), path) + file.RefusalReason());
        return false;
    }
    std::vector<Row> rows;
    switch (ReadDataRows(file, rows)) {
    case FileError::NotDefinitionFile:
        lmx::ShowErrorMessage(parent, ApplicationMessage(wxT("E601"), path));
        return false;
    case FileError::NoDataStart:
        lmx::ShowErrorMessage(parent, ApplicationMessage(wxT("E603"), path));
        return false;
    case FileError::None:
        break;
    }
    wxString errors;
    for (const Row& row : rows)
        ImportRow(document, group, row, errors);
    // Shown once after all rows and without effect on the result: a file whose rows were all
    // refused still gives true.
    if (!errors.empty())
        lmx::ShowErrorMessage(parent, errors);
    return true;
}

} // namespace admincsv
