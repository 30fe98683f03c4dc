/*
 * Draws a thick line by walking it one column at a time along its longer axis, with soft pixels at
 * the band's two edges and solid ones between. The soft pixels are mixed with what the surface
 * already shows. Coordinates and channels pass through a saturating conversion, because casting an
 * out-of-range double to int is undefined in C++.
 */
#include "common.wx/lmxantialiasedline.h"

#include <wx/pen.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace lmx {

namespace {

// Truncation toward zero that cannot overflow: NaN gives 0, huge values the limits.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    if (value >= kMax)
        return std::numeric_limits<int>::max();
    if (value <= kMin)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int ChannelBlend(unsigned char oldChannel, unsigned char newChannel, double coverage)
{
    // The new share is cut to a whole number before the sum is: old 100, new 255 and coverage 0.5
    // give 50 + 127 = 177.
    return TruncateToInt(oldChannel * (1.0 - coverage) + TruncateToInt(newChannel * coverage));
}

} // namespace

int RoundHalfAwayFromZero(double value)
{
    return TruncateToInt(value > 0 ? value + 0.5 : value - 0.5);
}

void BlendPixel(wxDC& dc, int x, int y, const wxColour& colour, double coverage)
{
    coverage = std::clamp(std::isnan(coverage) ? 0.0 : coverage, 0.0, 1.0);
    wxColour old;
    if (!dc.GetPixel(x, y, &old))
        return;
    const wxColour blended(ChannelBlend(old.Red(), colour.Red(), coverage),
                           ChannelBlend(old.Green(), colour.Green(), coverage),
                           ChannelBlend(old.Blue(), colour.Blue(), coverage), 255);
    dc.SetPen(wxPen(blended, 1, wxPENSTYLE_SOLID));
    dc.DrawPoint(x, y);
}

void DrawAntiAliasedLine(wxDC& dc, const wxColour& colour, double x0, double y0, double x1, double y1,
                         int width)
{
    double dx = x1 - x0;
    double dy = y1 - y0;
    const bool steep = std::fabs(dy) > std::fabs(dx);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
        std::swap(dx, dy);
    }
    // Swapping the ends would flip the sign of both dx and dy, so their quotient needs no update.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int xstart = RoundHalfAwayFromZero(x0);
    const int xend = RoundHalfAwayFromZero(x1);
    // Only the columns strictly between the rounded ends are drawn; this also
    // keeps a zero-length line (gradient 0/0) from being computed at all.
    if (xend - xstart < 2)
        return;

    const double gradient = dy / dx;
    // The band is measured along the column, so it grows with the slope: gradient 1 and width 3
    // give 4.24, hence 4.
    const int band = RoundHalfAwayFromZero(std::sqrt(1.0 + gradient * gradient) * width);
    double intery = y0 + gradient * (xstart - x0) - 0.5 * band + gradient;

    // A steep line was walked with x and y exchanged; plot with them put back.
    auto at = [steep](int major, int minor) { return steep ? wxPoint(minor, major) : wxPoint(major, minor); };
    const wxPen fullPen(colour, 1, wxPENSTYLE_SOLID);
    for (int x = xstart + 1; x < xend; ++x) {
        // With intery 10.25 and band 3, row 10 gets coverage 0.75, rows 11 and 12 are solid and
        // row 13 gets 0.25.
        const int top = TruncateToInt(intery);
        const double fraction = intery - std::trunc(intery);
        const wxPoint upper = at(x, top);
        BlendPixel(dc, upper.x, upper.y, colour, 1.0 - fraction);
        // BlendPixel leaves its own pen selected, so the full one is needed again in each column.
        dc.SetPen(fullPen);
        for (int k = 1; k < band; ++k) {
            const wxPoint inner = at(x, TruncateToInt(intery + k));
            dc.DrawPoint(inner);
        }
        const wxPoint lower = at(x, TruncateToInt(intery + band));
        BlendPixel(dc, lower.x, lower.y, colour, fraction);
        intery += gradient;
    }
}

} // namespace lmx
