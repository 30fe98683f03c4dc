/*
 * Writes a buffer through an atomic file and reports which stage failed, opening or writing.
 */
#include "src/documents/documentfilewrite.h"

#include "common.wx/lmxatomicfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxstandardtexts.h"

bool ReplaceFileContents(wxWindow* parent, const wxString& path, const void* data, size_t size)
{
    lmx::AtomicFile file;
    if (!file.Open(path)) {
        lmx::ShowErrorMessage(parent, lmx::stdtext::ErrorFileCreate.Format(path));
        return false;
    }
    // Commit is reached only after a successful write, so a partial file does not replace the old
    // one.
    if (!file.Write(data, size) || !file.Commit()) {
        lmx::ShowErrorMessage(parent, lmx::stdtext::ErrorFileWrite.Format(path));
        return false;
    }
    return true;
}
