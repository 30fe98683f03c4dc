// Reports of software faults: a switch that meets a value it has no case for
// (E99998) and an internal inconsistency (E99999).
//
// They may be raised on a communication thread; the box is then shown by the
// GUI thread, never from the worker.
#pragma once

#include "common.wx/lmxrestext.h"

#include <cstdint>

namespace lmx {

extern ResTextError g_textDefaultCase; // "SW.DefaultCase"
extern ResTextError g_textInternal;    // "SW.Internal"

void ReportDefaultCase(int64_t value, const char* sourceFile, int line);
void ReportInternalError(const char* sourceFile, int line);

// Shows an error box now on the GUI thread, or hands it to the GUI thread from any other.
void ShowErrorMessageFromAnyThread(const wxString& message);

} // namespace lmx
