// Feeds arbitrary bytes as an administration definition file: the header and
// data-row reader, the index check and the conversion of every column text
// into the properties of a new parameter and MMI entry.
#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxmessagehook.h"
#include "src/comm/zspvalueids.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/paramviews/admincsvimport.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The name is made on the first call and kept, so each later run overwrites the same file instead
// of leaving a new one behind.
wxString TempPath()
{
    static const wxString path = wxFileName::CreateTempFileName(wxT("fuzz-admincsv"));
    return path;
}

// Field 0 is not stored, and ColumnKeys has no entry for it, so the key position lags the column
// by one: column 1 uses keys[0], column 2 uses keys[1]. The key list must therefore hold at least
// kFieldCount - 1 names.
void SetColumns(DravonParameterObjectVector& entries, int group, lmx::ParameterId id, const admincsv::Row& row)
{
    const wxArrayString& keys = admincsv::ColumnKeys(group);
    for (size_t column = 1; column < admincsv::kFieldCount; ++column)
        entries.SetProperty(id, keys[column - 1], admincsv::ColumnValue(group, static_cast<uint32_t>(column), row.fields[column]),
                            lmx::PropertyMap::SetMode::ConvertExisting, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    // The handler answers 0 to every message box, so a run doesn't stop to wait for a user. The
    // comma expression yields true, which lets a static initializer install it just once.
    static const bool quiet = (lmx::SetMessageBoxHandler([](const lmx::MessageBoxRequest&) { return 0; }), true);
    (void)quiet;
    FILE* out = std::fopen(TempPath().utf8_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    lmx::CsvTextFile file(TempPath(), wxT(";"), wxT("\""));
    // Without a byte order mark, bytes that aren't valid UTF-8 are decoded as CP1252.
    if (!file.Open(wxConvAuto(wxFONTENCODING_CP1252)))
        return 0;
    std::vector<admincsv::Row> rows;
    if (admincsv::ReadDataRows(file, rows) != admincsv::FileError::None)
        return 0;
    DravonParameterObjectVector entries;
    for (const admincsv::Row& row : rows) {
        uint16_t index = 0;
        // A bad index drops this row only; the rows after it are still read.
        if (!admincsv::ParseIndex(row.indexText, index))
            continue;
        // One row fills two entries independently: index 7 goes to ParameterIndexToId(7) in group
        // 2 and to MMIIndexToId(7) in group 14. Columns are set only where CreateParameter returns
        // true.
        if (entries.CreateParameter(2, index, true))
            SetColumns(entries, 2, ZSP::ParameterIndexToId(index), row);
        if (entries.CreateParameter(14, index, true))
            SetColumns(entries, 14, ZSP::MMIIndexToId(index), row);
    }
    return 0;
}
