/*
 * Holds one function per dialog in a shared store and forwards each call to it, so the document
 * code needs no view headers. A call made before its installer has run answers wxID_CANCEL.
 */
#include "src/documents/documentdialogs.h"

#include <wx/defs.h>

namespace documentdialogs {

namespace {

struct Installed {
    WriteParameters writeParameters;
    DifferentValues differentValues;
    ControlWarning controlWarning;
};

Installed& Dialogs()
{
    // Built on first use, so an installer running during another file's static initialisation
    // finds it constructed, whatever the order.
    static Installed dialogs;
    return dialogs;
}

} // namespace

void InstallWriteParameters(WriteParameters dialog)
{
    // Installing again replaces the earlier function, and an empty one brings back the wxID_CANCEL
    // answer.
    Dialogs().writeParameters = std::move(dialog);
}

void InstallDifferentValues(DifferentValues dialog)
{
    Dialogs().differentValues = std::move(dialog);
}

void InstallControlWarning(ControlWarning dialog)
{
    Dialogs().controlWarning = std::move(dialog);
}

int WriteParametersDialog(InverterDocument* document, wxWindow* parent, const WriteParametersRequest& request)
{
    const WriteParameters& dialog = Dialogs().writeParameters;
    return dialog ? dialog(document, parent, request) : wxID_CANCEL;
}

int DifferentValuesDialog(InverterDocument* document, const lmx::ParameterIdList& ids, wxWindow* parent)
{
    const DifferentValues& dialog = Dialogs().differentValues;
    return dialog ? dialog(document, ids, parent) : wxID_CANCEL;
}

int ControlWarningDialog(wxWindow* parent)
{
    const ControlWarning& dialog = Dialogs().controlWarning;
    return dialog ? dialog(parent) : wxID_CANCEL;
}

} // namespace documentdialogs
