/*
 * Thins a polyline column by column: ReduceToColumnExtremes cuts the points into runs of equal x
 * and hands each run to AppendColumnExtremes, while HasSharedColumn tells whether two neighbours
 * share a column at all.
 */
#include "common.wx/lmxcolumnreduction.h"

namespace lmx {

void AppendColumnExtremes(const wxPoint* points, size_t begin, size_t end, std::vector<wxPoint>& out)
{
    size_t low = begin;
    size_t high = begin;
    for (size_t i = begin + 1; i < end; ++i) {
        // The strict comparisons keep the earliest of equal rows, so a flat run leaves low and
        // high at begin and yields only its first and last point.
        if (points[i].y < points[low].y)
            low = i;
        if (points[i].y > points[high].y)
            high = i;
    }
    const size_t last = end - 1;
    const size_t firstExtreme = low < high ? low : high;
    const size_t secondExtreme = low < high ? high : low;
    out.push_back(points[begin]);
    // The tests drop a point that plays two roles: rows 5, 2, 9, 4 give all four points, rows 2,
    // 5, 9 only the first and last.
    if (firstExtreme != begin)
        out.push_back(points[firstExtreme]);
    if (secondExtreme != firstExtreme && secondExtreme != begin)
        out.push_back(points[secondExtreme]);
    if (last != secondExtreme && last != begin)
        out.push_back(points[last]);
}

void ReduceToColumnExtremes(const wxPoint* points, size_t count, std::vector<wxPoint>& out)
{
    // The points must not lie in out, which is emptied before they are read.
    out.clear();
    size_t begin = 0;
    while (begin < count) {
        size_t end = begin + 1;
        while (end < count && points[end].x == points[begin].x)
            ++end;
        AppendColumnExtremes(points, begin, end, out);
        begin = end;
    }
}

bool HasSharedColumn(const wxPoint* points, size_t count)
{
    for (size_t i = 1; i < count; ++i) {
        if (points[i].x == points[i - 1].x)
            return true;
    }
    return false;
}

} // namespace lmx
