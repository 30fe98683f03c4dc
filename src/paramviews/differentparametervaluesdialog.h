// The question before a file is saved whose parameters hold different values
// in the drive's two data sets: it lists them and asks whether to go on.
// A box with OK and Cancel stands in until the grid of both data sets exists.
#pragma once

#include "common.wx/lmxparameterobjectvector.h"

class InverterDocument;
class wxWindow;

// wxID_OK when the user accepts; Cancel, Esc and the close box give wxID_CANCEL.
int ShowDifferentParameterValuesDialog(InverterDocument* document, const lmx::ParameterIdList& ids,
                                       wxWindow* parent);
