// Feeds arbitrary text to the value-table parser: the text form it writes must
// parse again into the same table, IsValid must agree with Parse, and the
// display pattern (the first line of the input) must format every entry.
#include "common.wx/lmxvaluetable.h"

#include <wx/init.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = bytes.find('\n');
    const wxString pattern = wxString::FromUTF8(bytes.substr(0, lineEnd == std::string::npos ? 0 : lineEnd));
    wxString text = wxString::FromUTF8(lineEnd == std::string::npos ? bytes : bytes.substr(lineEnd + 1));
    // Bytes 0x1E stand for the separator, so that short seeds can write it.
    text.Replace(wxT("\x1E"), wxString(lmx::ValueTable::kItemSeparator));

    lmx::ValueTable table;
    const bool ok = table.Parse(text);
    if (ok != lmx::ValueTable::IsValid(text) || ok == table.HasParseError())
        std::abort();
    const wxString written = table.ToString();
    const lmx::ValueTable again(written);
    if (again.HasParseError() || again.ToString() != written || again.GetCount() != table.GetCount())
        std::abort();
    wxArrayString texts;
    table.GetDisplayTexts(texts, pattern);
    if (texts.size() != table.GetCount())
        std::abort();
    if (table.GetCount() > 0) {
        lmx::ValueTable limited(table);
        limited.Limit(table.GetValue(0), table.GetValue(table.GetCount() / 2));
        if (limited.GetCount() != table.GetCount() / 2 + 1)
            std::abort();
    }
    return 0;
}
