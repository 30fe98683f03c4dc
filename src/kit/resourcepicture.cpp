/*
 * Loads a picture file into a bitmap and tells the user through a message box when that fails. The
 * file-name form supplies the path, name and label, then hands over to the path form, which does
 * the checks.
 */
#include "src/kit/resourcepicture.h"

#include "src/documents/errortexts.h"
#include "src/base/appservices.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/window.h>

wxBitmap LoadResourcePicture(wxWindow* parent, const wxString& path, const wxString& name, const wxString& label,
                             bool reportMissing)
{
    if (!wxFileName::FileExists(path)) {
        if (reportMissing)
            lmx::ShowErrorMessage(parent, FindApplicationText(wxT("E1101"))->Format(name, label, path));
        return wxBitmap();
    }
    wxBitmap bitmap;
    {
        // Silences the toolkit's own log messages for this block only, so the user sees just
        // E1102.
        wxLogNull quiet;
        bitmap.LoadFile(path, wxBITMAP_TYPE_ANY);
    }
    if (!bitmap.IsOk()) {
        lmx::ShowErrorMessage(parent, FindApplicationText(wxT("E1102"))->Format(name, label, path));
        return wxBitmap();
    }
    return bitmap;
}

wxBitmap LoadResourcePicture(wxWindow* parent, const wxString& fileName, bool reportMissing)
{
    // Without a parent the label in the message stays empty.
    const wxString label = parent ? parent->GetLabel() : wxString();
    return LoadResourcePicture(parent, lmx::GetResourceFilePath(fileName), wxFileName(fileName).GetName(), label,
                               reportMissing);
}
