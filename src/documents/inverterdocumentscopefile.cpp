// The document's recording saved as an oscilloscope file.
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxscopefile.h"
#include "src/documents/documentbusycursor.h"
#include "src/documents/dravonfileformat.h"
#include "src/documents/errortexts.h"

// Puts the document's recording into an XML file object and writes that to path. It returns true
// only after a successful write; a failed conversion or write is shown to the user before it
// returns false.
bool InverterDocument::SaveScopeFile(const wxString& path)
{
    DocumentBusyCursor busy;
    lmxEncodedXMLFile file{DravonScopeFileFormat()};
    // Without scope data the conversion is skipped and the file is written all the same.
    if (const lmx::ScopeData* data = GetScopeData(); data != nullptr && !lmx::WriteScopeXml(file.GetDocument(), *data)) {
        lmx::ShowErrorMessage(GetDocumentWindow(), GetApplicationText(wxT("E1401")));
        return false;
    }
    const lmxEncodedFile::Result written = file.Write(path);
    if (written.code != lmxEncodedFile::CodeOk) {
        lmx::ShowErrorMessage(GetDocumentWindow(), lmxEncodedXMLFile::GetErrorText(path, written.code, written.detail));
        return false;
    }
    return true;
}
