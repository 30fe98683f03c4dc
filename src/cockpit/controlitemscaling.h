// Arithmetic that the display items share: font sizes and window sizes for a
// container's scale, and the checks an item makes before it builds its
// windows. Scales and sizes come from screen files, so every conversion to an
// integer is guarded.
#pragma once

#include "common.wx/lmxparameterobject.h"

#include <wx/gdicmn.h>

class ControlItem;

namespace controlitem {

// trunc(value), held inside the int range; NaN gives 0.
int TruncateToInt(double value);

// The point size for a container's scale: trunc(base × scale × factor + 0.5),
// but never below trunc(floorFraction × initial point size), so that scaled
// down text stays readable.
int ScaledPointSize(double baseSize, double scale, double factor, int initialPointSize, double floorFraction);

// The size × scale, each product taken in single precision and truncated.
wxSize ScaledSizeSingle(const wxSize& size, double scale);

// Sets E1007 on the item without a document, E1008 (naming the "paramobjid"
// attribute, "-" without one) when the document lacks the parameter; true
// when the item may build its windows.
bool CheckDocumentAndParameter(ControlItem& item, lmx::ParameterId id);

} // namespace controlitem
