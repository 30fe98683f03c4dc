/*
 * Writes a recording as CSV and a bitmap as an image file, turning each failure into a text for
 * the user. The CSV path creates the file, sets the separator, writes header and rows and learns
 * from Close whether all went well. The image path encodes into memory first and only then opens
 * the target.
 */
#include "src/scope/scopeexport.h"

#include "common.wx/lmxatomicfile.h"
#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxscopedata.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>

namespace scope {

namespace {

lmx::ResText g_textTimestamp(wxT("Oscilloscope"), wxT("timestamp"), wxT("Timestamp"));

// The container's error codes of a file that cannot be created or written.
constexpr int32_t kErrorFileCreate = 1;
constexpr int32_t kErrorFileWrite = 2;

// A channel "Speed" with unit "rpm" gives "Speed [rpm]"; without a unit the name stands alone.
wxString ColumnHead(const lmx::ChannelInfo& info)
{
    if (info.GetUnit().empty())
        return info.GetName();
    return info.GetName() + wxT(" [") + info.GetUnit() + wxT("]");
}

void WriteHeader(const lmx::ScopeData& data, lmx::CsvFileSequential& file)
{
    const wxDateTime start = data.GetStartDateTime();
    // Without a valid start time no empty field is written, so the comment becomes the first field
    // of the line.
    if (start.IsValid())
        file.AddField(start.Format(wxT("%x %X")));
    file.AddField(data.GetComment());
    file.NewLine();
    file.AddField(g_textTimestamp.GetText());
    for (uint32_t channel = 0; channel < data.GetNoOfChannels(); ++channel) {
        if (data.IsChannelValid(channel))
            file.AddField(ColumnHead(data.GetChannelInfo(channel)));
    }
    file.NewLine();
}

// A failed write stops the rows; Close then reports the failure.
void WriteRows(const lmx::ScopeData& data, lmx::CsvFileSequential& file)
{
    // An empty recording yields a file with the header lines only, and its sample indexes are not
    // asked for.
    if (data.GetNoOfSamples() == 0)
        return;
    const lm::ScopeRawData& raw = data.GetRawData();
    // Separator and quote come from the file, so the rows match the header fields written through
    // it.
    data.WriteCsvRowsUtf16LE(raw.GetFirstSampleIndex(), raw.GetLastSampleIndex(), file.GetSeparator(),
                             file.GetQuote(), [&file](const char* bytes, size_t size) {
                                 return file.AddFieldUnmangledUtf16LE(bytes, size);
                             });
}

} // namespace

wxString GetCsvSeparator(int filterIndex)
{
    return filterIndex == kTabSeparatedFilter ? wxString(wxT("\t")) : wxString(wxT(","));
}

bool WriteScopeCsv(const lmx::ScopeData& data, const wxString& path, const wxString& separator,
                   wxString& errorText)
{
    lmx::CsvFileSequential file;
    if (!file.Create(path)) {
        errorText = GetFileWriteErrorText(path, false, file.GetLastError());
        return false;
    }
    // Must precede the first field, as WriteRows reads the separator back from the file.
    file.SetSeparator(separator);
    WriteHeader(data, file);
    WriteRows(data, file);
    if (!file.Close()) {
        errorText = GetFileWriteErrorText(path, true, file.GetLastError());
        return false;
    }
    return true;
}

bool SaveImageFile(const wxBitmap& bitmap, const wxString& path, wxBitmapType type, wxString& errorText)
{
    // Encoding in memory means that a bad bitmap or a failed encoder never touches the target. No
    // system call has failed at that point, hence the error code 0.
    wxMemoryOutputStream encoded;
    if (!bitmap.IsOk() || !bitmap.ConvertToImage().SaveFile(encoded, type)) {
        errorText = GetFileWriteErrorText(path, true, 0);
        return false;
    }
    lmx::AtomicFile file;
    if (!file.Open(path)) {
        errorText = GetFileWriteErrorText(path, false, file.GetLastError());
        return false;
    }
    const wxStreamBuffer& buffer = *encoded.GetOutputStreamBuffer();
    // Commit runs only after a complete write; either failure gives the same message.
    if (!file.Write(buffer.GetBufferStart(), encoded.GetLength()) || !file.Commit()) {
        errorText = GetFileWriteErrorText(path, true, file.GetLastError());
        return false;
    }
    return true;
}

wxString GetFileWriteErrorText(const wxString& path, bool created, uint32_t systemError)
{
    return lmxEncodedFile::GetErrorText(path, created ? kErrorFileWrite : kErrorFileCreate, systemError);
}

} // namespace scope
