// A curve of many more points than pixel columns drawn with the same pixels
// from far fewer points: of each run of points in one column only the first,
// the lowest, the highest and the last are needed, in their original order,
// because a connected line through that run covers exactly the span from the
// lowest to the highest point and enters and leaves where the run does.
#pragma once

#include <wx/dc.h>
#include <wx/gdicmn.h>

#include <cstddef>
#include <vector>

namespace scope {

// Replaces out with the reduced curve of points[0 .. count); the points' x
// must not decrease. At most four points per column remain.
void ReduceToColumnExtremes(const wxPoint* points, size_t count, std::vector<wxPoint>& out);

// A polyline with the current pen, moved by offset, without antialiasing: the
// curves are integer pixel rows, and only crisp lines cover the same pixels
// whether a column's run is drawn whole or reduced.
void DrawCrispLines(wxDC& dc, const wxPoint* points, size_t count, const wxPoint& offset);

} // namespace scope
