// How a manual-control item shows the drive's control and run state: as the
// document holds them while the drive's state is known, and as unknown while
// the link is lost and after its return until the drive answered for its
// control again. Unknown is never shown as released, stopped or 0: the
// override box is neither ticked nor unticked, start and stop are neither
// pressed nor clickable, and the set-point field is empty.
#pragma once

#include "common.wx/lmxparameterobjectvector.h"

class InverterDocument;

namespace lmx {
class CheckBox;
}

namespace manualcontrol {

class StartStopPair;

// The override box as the document holds it, or undetermined.
void ShowOverride(lmx::CheckBox& box, const InverterDocument& doc, lmx::ParameterId id);
// True (and both buttons shown neither pressed nor clickable) while the run
// state of the value is unknown; false, changing nothing, when the caller shows it.
bool ShowRunUnknown(const InverterDocument& doc, lmx::ParameterId id, StartStopPair& buttons);

} // namespace manualcontrol
