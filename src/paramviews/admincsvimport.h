// The administration import: a semicolon-separated definition file whose data
// rows each create one parameter (group 2) or MMI entry (group 14) in a
// document and set its properties column by column; nothing goes to the drive.
// A file starts with a header whose first row names the format ("PLK...");
// the data begin at the first row numbered "0". Rows with fewer than 14
// fields take no part anywhere.
#pragma once

#include "core/lmvariant.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class InverterDocument;
class wxWindow;
namespace lmx {
class CsvFile;
}

namespace admincsv {

constexpr size_t kFieldCount = 14;

// One data row: its 1-based line, its number text (trailing white space
// removed) and all of its fields.
struct Row {
    uint32_t line = 0;
    wxString indexText;
    wxArrayString fields;
};

enum class FileError { None, NotDefinitionFile, NoDataStart };

// Reads the data rows of an opened file: NotDefinitionFile when the first row
// that takes part does not begin with "PLK", NoDataStart when no row is
// numbered "0" (an empty file included).
FileError ReadDataRows(lmx::CsvFile& file, std::vector<Row>& rows);

// A whole decimal number of at most 65535, digits only.
bool ParseIndex(const wxString& text, uint16_t& index);

// The property keys of columns 1 to 13 for the entry group (2 or 14).
const wxArrayString& ColumnKeys(int group);

// The value a column's text gives: a number (0 when the text is none) for the
// limits and values of MMI entries, else the text, which the document converts.
lm::Variant ColumnValue(int group, uint32_t column, const wxString& text);

// Appends one E604 line (after a line break when the text is not empty) for a
// non-zero result of setting a property.
void AppendImportError(wxString& errors, const wxString& indexText, uint32_t line, uint32_t column, int result);

// Imports the file into the document's entry group (2 or 14), reporting over
// the parent: E1003 when the file cannot be opened, E601 or E603 for a file
// that is none, and the E602 and E604 lines of refused rows and columns in one
// box at the end. True when data rows were handled (the caller refreshes its
// list), false when the file was refused.
bool ImportFile(wxWindow* parent, InverterDocument& document, int group, const wxString& path);

} // namespace admincsv
