/*
 * Opens and saves the three kinds of document that live in a file rather than on a drive. Opening
 * first puts the document into StateOpening, then reads the file in the format of its kind, and
 * lastly refreshes the views. The two parameter kinds also restrict saving by access level, while
 * a recording reads its container and reports a read error itself. Until the state is StateReady,
 * OnSaveModified lets a document close without a question.
 */
#include "src/documents/dravonfiledocuments.h"

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxscopefile.h"
#include "src/documents/documentbusycursor.h"
#include "src/documents/dravonfileformat.h"
#include "src/documents/errortexts.h"
#include "src/base/appservices.h"

#include <wx/filename.h>

wxIMPLEMENT_DYNAMIC_CLASS(dravonDownloadDocument, DravonDocument);
wxIMPLEMENT_DYNAMIC_CLASS(DravonMotorDocument, DravonDocument);
wxIMPLEMENT_DYNAMIC_CLASS(DravonOscilloscopeDocument, DravonDocument);

namespace {

// A parameter file that was written is saved: its values count as clean.
bool FinishSaving(InverterDocument& document, bool written)
{
    // A failed write leaves the modified flag set, so closing still asks about the edits.
    if (!written)
        return false;
    document.MarkSaved();
    document.Modify(false);
    return true;
}

// A user below the document's level may neither save nor save it elsewhere.
void AllowSavingFrom(lmx::Document& document, int documentLevel)
{
    // A document at level 3 refuses a user at level 2 (3 <= 2 is false) and accepts one at level
    // 3. The && below can only take a permission away, so a flag cleared earlier stays cleared.
    const bool allowed = documentLevel <= ::GetAccessLevel();
    document.saveAllowed = document.saveAllowed && allowed;
    document.saveAsAllowed = document.saveAsAllowed && allowed;
}

} // namespace

void DravonDocument::BeginFileOpening(const wxString& path)
{
    SetFilename(path, true);
    SetConnectionState(StateOpening);
    Modify(false);
}

// ---- Parameter update ----

bool dravonDownloadDocument::OnOpenDocument(const wxString& path)
{
    BeginFileOpening(path);
    if (!ReadDeviceFile(path, DravonParameterUpdateFileFormat()))
        return false;
    // Must follow the read, since the level comes from the file's own properties, and precede
    // AllowSavingFrom, which compares it with the user's. IsParameterWritable uses it too, through
    // GetDocumentAccessLevel.
    m_storedAccessLevel = GetPropertyLong(kIdUserAccessLevel, wxT("pwl_user"), kDefaultAccessLevel);
    AllowSavingFrom(*this, m_storedAccessLevel);
    UpdateAllViews();
    return true;
}

bool dravonDownloadDocument::OnSaveDocument(const wxString& path)
{
    return FinishSaving(*this, SaveParameterUpdateFile(path));
}

bool dravonDownloadDocument::OnSaveModified()
{
    return GetConnectionState() != StateReady || InverterDocument::OnSaveModified();
}

// ---- Motor ----

bool DravonMotorDocument::OnOpenDocument(const wxString& path)
{
    BeginFileOpening(path);
    if (!ReadDeviceFile(path, DravonMotorFileFormat()))
        return false;
    AllowSavingFrom(*this, kAccessLevel);
    UpdateAllViews();
    return true;
}

bool DravonMotorDocument::OnSaveDocument(const wxString& path)
{
    return FinishSaving(*this, SaveMotorFile(path));
}

bool DravonMotorDocument::OnSaveModified()
{
    return GetConnectionState() != StateReady || InverterDocument::OnSaveModified();
}

// ---- Oscilloscope recording ----

bool DravonOscilloscopeDocument::OnOpenDocument(const wxString& path)
{
    DocumentBusyCursor busy;
    BeginFileOpening(path);
    lmxEncodedXMLFile file{DravonScopeFileFormat()};
    const lmxEncodedFile::Result read = file.Read(path);
    if (read.code != lmxEncodedFile::CodeOk) {
        lmx::ShowErrorMessage(GetDocumentWindow(), lmxEncodedXMLFile::GetErrorText(path, read.code, read.detail));
        return false;
    }
    // Unlike the container error above, a failure here returns without a message from this method.
    if (!ReadRecordingOf(file.GetDocument()))
        return false;
    // From here on, closing with unsaved changes brings up the question.
    SetConnectionState(StateReady);
    SetTitle(wxFileName(path).GetFullName());
    SetFilename(path, true);
    UpdateAllViews();
    return true;
}

bool DravonOscilloscopeDocument::OnSaveDocument(const wxString& path)
{
    if (!SaveScopeFile(path))
        return false;
    // Clears the flag alone; MarkSaved, which FinishSaving calls for parameter files, is not
    // called here.
    Modify(false);
    return true;
}

bool DravonOscilloscopeDocument::OnSaveModified()
{
    return GetConnectionState() != StateReady || InverterDocument::OnSaveModified();
}
