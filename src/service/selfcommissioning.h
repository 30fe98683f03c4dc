// The self-commissioning of a drive's motor, started from the motor group's page.
#pragma once

class InverterDocument;
class wxWindow;

// Runs the self-commissioning wizard for the document over the parent; true
// when it ended with OK. Until the wizard is part of the program nothing runs
// and the result is false.
bool RunSelfCommissioning(InverterDocument* document, wxWindow* parent);
