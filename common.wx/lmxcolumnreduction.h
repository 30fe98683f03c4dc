// A curve of many more points than pixel columns drawn with the same pixels
// from far fewer points: of each run of consecutive points in one column only
// the first, the lowest, the highest and the last are needed, in their
// original order, because a connected line through that run covers exactly the
// span from the lowest to the highest point and enters and leaves where the run does.
#pragma once

#include <wx/gdicmn.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace lmx {

// Appends the run points[begin .. end) of one column (begin < end) as its
// first, extremes and last point, at most four.
void AppendColumnExtremes(const wxPoint* points, size_t begin, size_t end, std::vector<wxPoint>& out);

// Replaces out with the reduced curve of points[0 .. count): each run of
// consecutive points with the same x keeps at most four.
void ReduceToColumnExtremes(const wxPoint* points, size_t count, std::vector<wxPoint>& out);

// Whether two consecutive points of points[0 .. count) share a column.
bool HasSharedColumn(const wxPoint* points, size_t count);

// A run of consecutive points in one column, points[first .. last], and the
// lowest and highest row among them.
struct ColumnRun {
    size_t first;
    size_t last;
    int low;
    int high;
};

// Calls visit(const ColumnRun&) for each run of consecutive points of
// points[0 .. count) with the same x, in order.
template <typename Visit>
void ForEachColumnRun(const wxPoint* points, size_t count, Visit visit)
{
    size_t first = 0;
    while (first < count) {
        ColumnRun run{first, first, points[first].y, points[first].y};
        while (run.last + 1 < count && points[run.last + 1].x == points[first].x) {
            ++run.last;
            run.low = std::min(run.low, points[run.last].y);
            run.high = std::max(run.high, points[run.last].y);
        }
        visit(static_cast<const ColumnRun&>(run));
        first = run.last + 1;
    }
}

} // namespace lmx
