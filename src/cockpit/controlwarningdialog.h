// The safety question asked before the user may take manual control of a drive:
// the warning, a box the user must tick, and "Continue" / "Cancel".
#pragma once

#include "src/documents/documentdialogs.h"

// 5106 (forward) when the user chose Continue, 5101 (cancel) otherwise.
int ShowControlWarningDialog(wxWindow* parent);

// Stands in for the dialog in every later ShowControlWarningDialog (tests
// answer without a person); empty restores the real dialog.
using ControlWarningDialogRunner = documentdialogs::ControlWarning;
void SetControlWarningDialog(ControlWarningDialogRunner runner);
