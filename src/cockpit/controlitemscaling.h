// Arithmetic that the display items share: font sizes and window sizes for a
// container's scale, and the checks an item makes before it builds its
// windows. Scales and sizes come from screen files, so every conversion to an
// integer is guarded.
#pragma once

#include "common.wx/lmxparameterobject.h"
#include "common.wx/lmxpropertymap.h"

#include <wx/gdicmn.h>

class ControlItem;
class wxWindow;

namespace controlitem {

// trunc(value), held inside the int range; NaN gives 0.
int TruncateToInt(double value);

// The largest point size an item's font takes: larger sizes from a file are
// held to it, since the toolkit refuses fonts it cannot draw.
constexpr double kLargestPointSize = 1000.0;

// The point size for a container's scale: trunc(base × scale × factor + 0.5),
// but never below trunc(floorFraction × initial point size), so that scaled
// down text stays readable; held within 1..kLargestPointSize.
int ScaledPointSize(double baseSize, double scale, double factor, int initialPointSize, double floorFraction);

// Where a screen places an item: "x"/"y" and "width"/"height", else the
// position and size the container gives.
wxPoint PlacedPosition(const lmx::PropertyMap& attributes, const wxPoint& pos);
wxSize PlacedSize(const lmx::PropertyMap& attributes, const wxSize& size);

// Gives the window's font the ScaledPointSize of the base size, bold when asked.
void ScaleFont(wxWindow* window, double baseSize, double scale, int initialPointSize, double floorFraction,
               double factor = 1.0, bool bold = false);

// The size × scale, each product taken in single precision and truncated.
wxSize ScaledSizeSingle(const wxSize& size, double scale);

// Sets E1007 on the item without a document, E1008 (naming the "paramobjid"
// attribute, "-" without one) when the document lacks the parameter; true
// when the item may build its windows.
bool CheckDocumentAndParameter(ControlItem& item, lmx::ParameterId id);

} // namespace controlitem
