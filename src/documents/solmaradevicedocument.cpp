/*
 * Turns an open request into either a drive connection or the reading of a device file, and hands
 * saving and the question before closing to the inherited device-document helpers.
 */
#include "src/documents/solmaradevicedocument.h"

#include "src/documents/dravonfileformat.h"
#include "src/base/brandtexts.h"

#include <wx/filename.h>

wxIMPLEMENT_DYNAMIC_CLASS(SolmaraDeviceDocument, SolmaraDocument);

bool SolmaraDeviceDocument::IsEFileName(const wxString& path)
{
    const wxString extension = brand::Text(brand::kFileExtension3);
    // The first test keeps an empty brand text from matching paths that have no extension.
    return !extension.empty() && wxFileName(path).GetExt() == extension;
}

bool SolmaraDeviceDocument::OnOpenDocument(const wxString& path)
{
    if (DevicePort(path).IsAxleassist()) {
        if (!OpenOnPort(path))
            return false;
        UpdateAllViews();
        return true;
    }
    SetFilename(path, true);
    SetConnectionState(StateOpening);
    Modify(false);
    // The variant's templates are in place before the file's values are read.
    UseVariant(IsEFileName(path));
    if (!ReadDeviceFile(path, SolmaraFileFormat()))
        return false;
    UpdateAllViews();
    return true;
}

bool SolmaraDeviceDocument::OnSaveDocument(const wxString& path)
{
    return SaveDeviceDocument(path, SolmaraFileFormat());
}

bool SolmaraDeviceDocument::OnSaveModified()
{
    return SaveModifiedConnectedDrive();
}
