#include "src/paramviews/writeparametersdialog.h"

#include <wx/defs.h>

namespace {

// Until the transfer dialog exists nothing can be written: the write is
// reported as not done.
int WriteNothing(InverterDocument*, wxWindow*, const WriteParametersRequest&)
{
    return wxID_CANCEL;
}

WriteParametersDialog& DialogInUse()
{
    static WriteParametersDialog dialog = WriteNothing;
    return dialog;
}

} // namespace

int ShowWriteParametersDialog(InverterDocument* document, wxWindow* parent, const WriteParametersRequest& request)
{
    return DialogInUse()(document, parent, request);
}

void SetWriteParametersDialog(WriteParametersDialog dialog)
{
    DialogInUse() = dialog ? std::move(dialog) : WriteParametersDialog(WriteNothing);
}
