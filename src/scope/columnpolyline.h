// A curve of many more points than pixel columns drawn with the same pixels
// from far fewer points: of each run of points in one column only the first,
// the lowest, the highest and the last are needed, in their original order,
// because a connected line through that run covers exactly the span from the
// lowest to the highest point and enters and leaves where the run does.
#pragma once

#include "common.wx/lmxcolumnreduction.h"

#include <wx/dc.h>
#include <wx/gdicmn.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scope {

// Replaces out with the reduced curve of points[0 .. count); the points' x
// must not decrease. At most four points per column remain.
using lmx::ReduceToColumnExtremes;

// One curve's reduction, kept between redraws: while the curve only grows
// (a recording running) just its new points and the last column are reduced again.
class ReducedCurve {
public:
    // What moves points already mapped: a setting changed, records dropped
    // from the front, or a new diagram size.
    struct Key {
        int changeCount = 0;
        uint64_t firstIndex = 0;
        wxSize diagramSize;
        bool operator==(const Key& other) const
        {
            return changeCount == other.changeCount && firstIndex == other.firstIndex &&
                   diagramSize == other.diagramSize;
        }
    };

    const std::vector<wxPoint>& Update(const wxPoint* points, size_t count, const Key& key);

private:
    std::vector<wxPoint> m_reduced;
    const wxPoint* m_source = nullptr;
    size_t m_count = 0;
    Key m_key;
    // Where the last column's run starts in the source, and the reduced points before it.
    size_t m_lastRunStart = 0;
    size_t m_reducedBeforeLastRun = 0;
};

// A polyline with the current pen, moved by offset, without antialiasing: the
// curves are integer pixel rows, and only crisp lines cover the same pixels
// whether a column's run is drawn whole or reduced.
void DrawCrispLines(wxDC& dc, const wxPoint* points, size_t count, const wxPoint& offset);

// The pixel columns of a curve that are drawn, first .. last, in the curve's
// own coordinates (before the offset).
struct ShownColumns {
    int first;
    int last;
};

// A curve of points whose x does not decrease, drawn as a column plot: a pixel
// column that holds several points is filled from its lowest to its highest
// point, one pixel wide, and the lines from each column's last point to the
// next column's first are stroked together (crisp, in the pen's colour). The
// pixels are the same whether the curve is drawn whole or reduced, and a
// long recording costs about as much as a short one: stroking one polyline
// that turns back in every column grows with the rows it crosses, and also
// strays a pixel beside some of its turns. A curve with at most one point
// per column is drawn as one crisp polyline. Of a column plot only what
// reaches the shown columns is drawn: spans outside them and lines whose ends
// lie both left or both right of them are left out. Returns how many columns
// were handed on (a span, or the line that leaves the column; every point of
// a polyline).
size_t DrawColumnCurve(wxDC& dc, const wxPoint* points, size_t count, const wxPoint& offset,
                       const ShownColumns& shown);

} // namespace scope
