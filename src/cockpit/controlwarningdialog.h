// The safety question asked before the user may take manual control of a drive.
#pragma once

class wxWindow;

// 5106 (forward) when the user chose Continue, 5101 (cancel) otherwise.
int ShowControlWarningDialog(wxWindow* parent);
