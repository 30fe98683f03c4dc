/*
 * Turns what the document knows of a control state into what the manual-control widgets show. Both
 * functions ask IsControlStateKnown first, so a stored value is not presented as current while the
 * state is unknown.
 */
#include "src/cockpit/controlstateshown.h"

#include "src/cockpit/controlitemonoff.h"
#include "src/documents/documentkeys.h"
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxcheckbox.h"

#include <wx/checkbox.h>
#include <wx/tglbtn.h>

namespace manualcontrol {

void ShowOverride(lmx::CheckBox& box, const InverterDocument& doc, lmx::ParameterId id)
{
    wxCheckBox* inner = box.GetInnerCheckBox();
    if (inner == nullptr)
        return;
    // A click on an undetermined box ticks or unticks it as on any other.
    if (!inner->Is3State())
        inner->SetWindowStyleFlag(inner->GetWindowStyleFlag() | wxCHK_3STATE);
    // The three-state style has to be set by now: wxWidgets accepts the undetermined value on
    // three-state boxes only.
    if (!doc.IsControlStateKnown(id)) {
        inner->Set3StateValue(wxCHK_UNDETERMINED);
        return;
    }
    const bool ticked = doc.GetPropertyBool(id, documentkeys::kManualOverride, false);
    inner->Set3StateValue(ticked ? wxCHK_CHECKED : wxCHK_UNCHECKED);
}

bool ShowRunUnknown(const InverterDocument& doc, lmx::ParameterId id, StartStopPair& buttons)
{
    if (doc.IsControlStateKnown(id))
        return false;
    // Enabling the buttons again is left to the caller, which gets false once the state is known.
    for (wxToggleButton* button : {buttons.GetStart(), buttons.GetStop()}) {
        button->SetValue(false);
        button->Enable(false);
    }
    return true;
}

} // namespace manualcontrol
