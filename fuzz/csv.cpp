// Feeds arbitrary bytes to the CSV reader: the record splitter with every
// separator (an empty one included), the in-memory table and the text file.
#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxcsvstring.h"
#include "common.wx/lmxcsvtable.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The count must match the modulus that picks an entry from the first input byte.
const wxString kSeparators[] = {wxString(), wxT(","), wxT(";"), wxT("\t")};

wxString TempPath()
{
    static const wxString path = wxFileName::CreateTempFileName(wxT("fuzz-csv"));
    return path;
}

// The loop relies on ReadFields moving towards the end of the file on each call, even for
// malformed records; a call that consumed nothing would show up as a hang.
void ReadAll(lmx::CsvFile& file)
{
    wxArrayString fields;
    while (!file.Eof())
        file.ReadFields(fields);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    if (size == 0)
        return 0;
    // The low two bits choose the separator and the next bit the quote: a first byte of 6 gives 6
    // % 4 = 2, the semicolon, and 6 & 4 selects the single quote.
    const wxString& separator = kSeparators[data[0] % 4];
    const wxString quote = (data[0] & 4) ? wxString(wxT("'")) : lmx::DefaultCsvQuote();
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Invalid UTF-8 turns into an empty string here, so such input exercises the reader only
    // through the file written below, which gets the raw bytes.
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());

    wxArrayString fields;
    lmx::CsvString::Split(text, fields, separator, quote);
    lmx::CsvString record(text, separator, quote);
    // Splits with the separator the record reports, not the one passed in, so both directions
    // agree even if the two differ.
    lmx::CsvString::Split(record.Join(), fields, record.GetSeparator(), quote);

    lmx::CsvTableSequential table(text, separator, wxT("\n"), quote);
    while (table.ReadFields(fields)) {
    }

    FILE* out = std::fopen(TempPath().utf8_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    lmx::CsvTextFile file(TempPath(), separator, quote);
    if (file.Open(wxConvAuto()))
        ReadAll(file);
    return 0;
}
