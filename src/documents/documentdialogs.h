// The dialogs a document opens on its own: the write of parameter values to a
// drive, the question about values that differ from the drive's, and the
// safety question before manual control. They are windows of the views; each
// dialog's own code installs itself here when the program loads. Without one
// the document goes on as if the user had cancelled.
#pragma once

#include "common.wx/lmxparameterobject.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>

class InverterDocument;
class InverterParameterObjectVector;
class wxWindow;

struct WriteParametersRequest {
    // The vector the values are written from.
    InverterParameterObjectVector* parameters = nullptr;
    lmx::ParameterIdList ids;
    // What the ids leave out of the vector because the access level cannot
    // write it: named with what the dialog leaves out itself.
    lmx::ParameterIdList leftOut;
    // The access level the ids were selected with.
    uint8_t accessLevel = 0;
    // The access level of the writes on the drive (0, 1 or 2).
    int deviceAccessLevel = 0;
    // Receives the ids that were written; may be null.
    lmx::ParameterIdList* written = nullptr;
    // The drive family the port choice offers: 0 any, 1 first, 2 second.
    int family = 0;
    wxString portText;
};

namespace documentdialogs {

// wxID_OK when written.
using WriteParameters = std::function<int(InverterDocument*, wxWindow*, const WriteParametersRequest&)>;
// wxID_OK when the user chose to keep the document's values.
using DifferentValues = std::function<int(InverterDocument*, const lmx::ParameterIdList&, wxWindow*)>;
// wxID_FORWARD when the user chose Continue.
using ControlWarning = std::function<int(wxWindow*)>;

void InstallWriteParameters(WriteParameters dialog);
void InstallDifferentValues(DifferentValues dialog);
void InstallControlWarning(ControlWarning dialog);

// wxID_CANCEL where no dialog is installed.
int WriteParametersDialog(InverterDocument* document, wxWindow* parent, const WriteParametersRequest& request);
int DifferentValuesDialog(InverterDocument* document, const lmx::ParameterIdList& ids, wxWindow* parent);
int ControlWarningDialog(wxWindow* parent);

} // namespace documentdialogs
