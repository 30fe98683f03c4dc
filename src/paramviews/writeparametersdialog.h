// The dialog that writes a parameter set to a drive, as the documents call it.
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

// Writes over the document's connection when it is connected, else over the
// request's port, else over a port the user chooses; wxID_OK when written.
int ShowWriteParametersDialog(InverterDocument* document, wxWindow* parent, const WriteParametersRequest& request);

using WriteParametersDialog = std::function<int(InverterDocument*, wxWindow*, const WriteParametersRequest&)>;
// Replaces the dialog of every later ShowWriteParametersDialog; empty restores the real one.
void SetWriteParametersDialog(WriteParametersDialog dialog);
