// A curve of many more points than pixel columns drawn with the same pixels
// from far fewer points: of each run of consecutive points in one column only
// the first, the lowest, the highest and the last are needed, in their
// original order, because a connected line through that run covers exactly the
// span from the lowest to the highest point and enters and leaves where the run does.
#pragma once

#include <wx/gdicmn.h>

#include <cstddef>
#include <vector>

namespace lmx {

// Appends the run points[begin .. end) of one column (begin < end) as its
// first, extremes and last point, at most four.
void AppendColumnExtremes(const wxPoint* points, size_t begin, size_t end, std::vector<wxPoint>& out);

// Replaces out with the reduced curve of points[0 .. count): each run of
// consecutive points with the same x keeps at most four.
void ReduceToColumnExtremes(const wxPoint* points, size_t count, std::vector<wxPoint>& out);

} // namespace lmx
