/*
 * Draws lines and single blended pixels into a small white bitmap and checks the colours that
 * result. Paint runs a drawing function on a memory DC and returns the picture as an image, from
 * which Pixel and EXPECT_PIXEL read single points. The line tests fix which rows or columns a band
 * covers, how its edges blend and that the two end columns or rows stay unpainted. Rounding and
 * blending are also tested alone, with NaN and out-of-range input.
 */
#include "common.wx/lmxantialiasedline.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

const wxColour kWhite(255, 255, 255);
const wxColour kRed(255, 0, 0);
// Red blended half into white: 255 * 0.5 + trunc(0 * 0.5) and 255 * 0.5 + trunc(255 * 0.5).
const wxColour kHalfRed(254, 127, 127);

wxImage Paint(const std::function<void(wxDC&)>& draw)
{
    wxBitmap bitmap(60, 60, 24);
    {
        // The inner block ends the DC, and with it the selection of the bitmap, before the bitmap
        // is converted.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Compares the colours as CSS text, so a failure prints readable values. As a macro it reports the
// line of the check itself.
#define EXPECT_PIXEL(image, x, y, colour)                                                                   \
    EXPECT_EQ(Pixel(image, x, y).GetAsString(wxC2S_CSS_SYNTAX), (colour).GetAsString(wxC2S_CSS_SYNTAX)) \
        << "at " << (x) << "," << (y)

TEST(AntiAliasedLine, RoundsHalvesAwayFromZero)
{
    // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Values beyond int end
    // at its limits and NaN gives 0. 2.83 is about 2 * sqrt(2), the band of a diagonal line of
    // width 2.
    const std::pair<double, int> cases[] = {{2.5, 3},  {2.49, 2},  {-2.5, -3}, {-2.49, -2}, {0, 0},
                                            {2.83, 3}, {1e300, std::numeric_limits<int>::max()},
                                            {-1e300, std::numeric_limits<int>::min()},
                                            {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(lmx::RoundHalfAwayFromZero(c.first), c.second) << c.first;
}

TEST(AntiAliasedLine, HorizontalBandOfTwo)
{
    const wxImage image = Paint([](wxDC& dc) { lmx::DrawAntiAliasedLine(dc, kRed, 10, 20, 30, 20, 2); });
    for (int x = 11; x <= 29; ++x) {
        EXPECT_PIXEL(image, x, 19, kRed);   // upper edge, coverage 1
        EXPECT_PIXEL(image, x, 20, kRed);   // inside the band
        EXPECT_PIXEL(image, x, 21, kWhite); // lower edge, coverage 0
        EXPECT_PIXEL(image, x, 18, kWhite);
    }
    for (int x : {10, 30}) // the end columns are not drawn
        for (int y = 17; y <= 22; ++y)
            EXPECT_PIXEL(image, x, y, kWhite);
}

TEST(AntiAliasedLine, SteepLineSpreadsTheBandAlongX)
{
    // Runs from the larger y to the smaller, so the order of the end points is tested too. The
    // band takes columns 19 and 20, as the horizontal one takes rows 19 and 20.
    const wxImage image = Paint([](wxDC& dc) { lmx::DrawAntiAliasedLine(dc, kRed, 20, 30, 20, 10, 2); });
    for (int y = 11; y <= 29; ++y) {
        EXPECT_PIXEL(image, 19, y, kRed);
        EXPECT_PIXEL(image, 20, y, kRed);
        EXPECT_PIXEL(image, 21, y, kWhite);
    }
    EXPECT_PIXEL(image, 20, 10, kWhite);
    EXPECT_PIXEL(image, 20, 30, kWhite);
}

TEST(AntiAliasedLine, DiagonalBandOfThreeWithBlendedEdges)
{
    // Width 2 at 45 degrees: band round(2 * sqrt(2)) = 3, starting half a pixel off.
    const wxImage image = Paint([](wxDC& dc) { lmx::DrawAntiAliasedLine(dc, kRed, 10, 10, 30, 30, 2); });
    // Down column 20 the coverages are 0.5, 1, 1 and 0.5, which add up to the band of 3.
    EXPECT_PIXEL(image, 20, 17, kWhite);
    EXPECT_PIXEL(image, 20, 18, kHalfRed);
    EXPECT_PIXEL(image, 20, 19, kRed);
    EXPECT_PIXEL(image, 20, 20, kRed);
    EXPECT_PIXEL(image, 20, 21, kHalfRed);
    EXPECT_PIXEL(image, 20, 22, kWhite);
}

TEST(AntiAliasedLine, TooShortLinesDrawNothing)
{
    struct Case {
        double x0, y0, x1, y1;
    };
    // The ends are at most one pixel apart after rounding (11.4 gives 11), so no column or row
    // lies between them. Width 5 would make a stray band easy to hit.
    const Case cases[] = {{10, 10, 10, 10}, {10, 10, 11, 10}, {10, 10, 11.4, 10.2}, {10, 10, 10, 11}};
    for (const Case& c : cases) {
        const wxImage image = Paint([&](wxDC& dc) { lmx::DrawAntiAliasedLine(dc, kRed, c.x0, c.y0, c.x1, c.y1, 5); });
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(Pixel(image, x, y), kWhite) << c.x1 << "," << c.y1 << " at " << x << "," << y;
    }
    // Rounded ends two apart: exactly the one column between them.
    const wxImage image = Paint([](wxDC& dc) { lmx::DrawAntiAliasedLine(dc, kRed, 10.4, 20, 11.6, 20, 2); });
    // 10.4 rounds to 10 and 11.6 to 12, which leaves column 11.
    EXPECT_PIXEL(image, 11, 20, kRed);
    EXPECT_PIXEL(image, 10, 20, kWhite);
    EXPECT_PIXEL(image, 12, 20, kWhite);
}

TEST(AntiAliasedLine, BlendPixelMixesIntoWhatIsThere)
{
    struct Case {
        double coverage;
        wxColour expected;
    };
    // Black at 0.25 over white keeps three quarters of it: 255 * 0.75 = 191.25, stored as 191. NaN
    // leaves the pixel as it was.
    const Case cases[] = {{0, kWhite},
                          {1, wxColour(0, 0, 0)},
                          {0.25, wxColour(191, 191, 191)},
                          {2, wxColour(0, 0, 0)}, // clamped
                          {-1, kWhite},
                          {std::numeric_limits<double>::quiet_NaN(), kWhite}};
    for (const Case& c : cases) {
        const wxImage image = Paint([&](wxDC& dc) { lmx::BlendPixel(dc, 5, 5, *wxBLACK, c.coverage); });
        EXPECT_PIXEL(image, 5, 5, c.expected);
        EXPECT_PIXEL(image, 6, 5, kWhite);
    }
}

} // namespace
