// The files a recording is exported to: its samples as CSV text and the
// diagram's picture as an image. Both replace the target only with a complete
// new file; a failure leaves the old file as it was and gives the error text
// to show.
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

#include <cstdint>

namespace lmx {
class ScopeData;
}

namespace scope {

// The CSV export's filters: the first writes TAB-separated fields, every other one commas.
constexpr int kTabSeparatedFilter = 0;
wxString GetCsvSeparator(int filterIndex);

// UTF-16LE with byte-order mark: the start date-time ("%x %X") and the comment,
// the column heads ending CR LF, then one row per held record ending LF. The
// rows are written in pieces, so that memory does not grow with the recording.
// False with errorText set when the file cannot be created or written.
bool WriteScopeCsv(const lmx::ScopeData& data, const wxString& path, const wxString& separator,
                   wxString& errorText);

// Encodes the bitmap as the image type and writes it. False with errorText set
// when it cannot be encoded, created or written.
bool SaveImageFile(const wxBitmap& bitmap, const wxString& path, wxBitmapType type, wxString& errorText);

// The file writer's message: cannot create (created false) or cannot write the
// file, then the system's text of the error when there is one.
wxString GetFileWriteErrorText(const wxString& path, bool created, uint32_t systemError);

} // namespace scope
