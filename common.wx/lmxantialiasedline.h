// Thick straight lines with soft edges, for surfaces whose pixels can be read
// back (off-screen bitmaps): a Wu line whose band is several pixels high.
#pragma once

#include <wx/colour.h>
#include <wx/dc.h>

namespace lmx {

// Rounds halves away from zero; NaN gives 0 and values beyond int's range give its limits.
int RoundHalfAwayFromZero(double value);

// Blends colour into the pixel at (x, y) with a coverage of 0 .. 1 (clamped).
void BlendPixel(wxDC& dc, int x, int y, const wxColour& colour, double coverage);

// Draws the line from (x0, y0) to (x1, y1) with a band of about width pixels,
// its two edge pixels per column blended into the surface. The two end columns
// are left out, so a line shorter than two pixels along its major axis draws
// nothing. Leaves the last pen it used selected.
void DrawAntiAliasedLine(wxDC& dc, const wxColour& colour, double x0, double y0, double x1, double y1,
                         int width);

} // namespace lmx
