/*
 * Tests small helpers for drawing, colours, rectangles, file times, sizers and the clipboard. Most
 * drawing tests pass a lambda to Paint, which runs it on a white bitmap and returns the pixels for
 * comparison with exact colours. The focus rectangle is also drawn in a real window and read back
 * from a grab of it. Several tests set an unusual pen or brush beforehand, to see that a helper
 * leaves the device context as it found it.
 */
#include "common.wx/lmxdrawutil.h"
#include "tests/support/screenshot.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

const wxColour kWhite(255, 255, 255);
const wxColour kBlack(0, 0, 0);
const wxColour kRed(255, 0, 0);
const wxColour kBlue(0, 0, 255);
const wxColour kGreen(0, 255, 0);

// Draws on a white memory bitmap and gives back its pixels.
wxImage Paint(int width, int height, const std::function<void(wxDC&)>& draw)
{
    wxBitmap bitmap(width, height, 24);
    {
        // The block ends the device context before the conversion below, because a bitmap should
        // not be read while it is still selected into one.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(kBlack, 1));
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Comparing texts instead of wxColour objects makes a failed check print a readable colour.
std::string Describe(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}

TEST(DrawUtil, ColoursAsARGBIntegers)
{
    // The bytes from high to low are alpha, red, green, blue: 0x12345678 is alpha 0x12, red 0x34,
    // green 0x56 and blue 0x78. Each case is checked in both directions, and alpha must survive
    // too.
    struct Case {
        uint32_t argb;
        wxColour colour;
    };
    const Case cases[] = {
        {0xFF0000FFu, wxColour(0, 0, 255, 255)}, // blue in the low byte, not red as in 0x00BBGGRR
        {0x80FF0000u, wxColour(255, 0, 0, 128)},
        {0x00000000u, wxColour(0, 0, 0, 0)},
        {0x12345678u, wxColour(0x34, 0x56, 0x78, 0x12)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lmx::ARGBToColour(c.argb), c.colour) << std::hex << c.argb;
        EXPECT_EQ(lmx::ColourToARGB(c.colour), c.argb) << std::hex << c.argb;
        EXPECT_EQ(lmx::ColourToARGB(lmx::ARGBToColour(c.argb)), c.argb);
    }
    const wxColour translucent(10, 20, 30, 40);
    EXPECT_EQ(lmx::ARGBToColour(lmx::ColourToARGB(translucent)), translucent);
}

TEST(DrawUtil, SubdivisionCount)
{
    // The limits 400, 1000 and 2000 belong to the upper step: 999 still gives 2, 1000 gives 5.
    // Lengths below 400, negative ones included, give 0.
    const std::pair<int, int> cases[] = {{0, 0},   {399, 0},   {400, 2},   {999, 2},
                                         {1000, 5}, {1999, 5}, {2000, 10}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(lmx::GetSubdivisionCount(c.first), c.second) << c.first;
}

TEST(DrawUtil, SplittingRectangles)
{
    using Split = wxRect (*)(wxRect&, int);
    // A split returns the strip and shrinks the rectangle passed in to what is left. Taking 30
    // from the left of x 10, width 100 gives a strip at 10 and a rest at 40 with width 70. A size
    // of exactly the whole side is allowed and leaves a rest of zero width or height. A size of
    // zero or less, or one beyond the side, returns an empty rectangle at the same corner and
    // leaves the input alone.
    struct Case {
        const char* what;
        Split split;
        int size;
        wxRect strip, rest;
    };
    const wxRect r(10, 20, 100, 50);
    const Case cases[] = {
        {"left", lmx::SplitRectLeft, 30, wxRect(10, 20, 30, 50), wxRect(40, 20, 70, 50)},
        {"left whole", lmx::SplitRectLeft, 100, wxRect(10, 20, 100, 50), wxRect(110, 20, 0, 50)},
        {"left 0", lmx::SplitRectLeft, 0, wxRect(10, 20, 0, 0), r},
        {"left negative", lmx::SplitRectLeft, -3, wxRect(10, 20, 0, 0), r},
        {"left too wide", lmx::SplitRectLeft, 101, wxRect(10, 20, 0, 0), r},
        {"right", lmx::SplitRectRight, 30, wxRect(80, 20, 30, 50), wxRect(10, 20, 70, 50)},
        {"right too wide", lmx::SplitRectRight, 101, wxRect(10, 20, 0, 0), r},
        {"top", lmx::SplitRectTop, 15, wxRect(10, 20, 100, 15), wxRect(10, 35, 100, 35)},
        {"top too high", lmx::SplitRectTop, 51, wxRect(10, 20, 0, 0), r},
        {"bottom", lmx::SplitRectBottom, 15, wxRect(10, 55, 100, 15), wxRect(10, 20, 100, 35)},
        {"bottom whole", lmx::SplitRectBottom, 50, wxRect(10, 20, 100, 50), wxRect(10, 20, 100, 0)},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, since the split changes its argument.
        wxRect rect = r;
        EXPECT_EQ(c.split(rect, c.size), c.strip) << c.what;
        EXPECT_EQ(rect, c.rest) << c.what;
    }

    wxRect rect = r;
    // The amounts are left, top, right, bottom: x 10 - 1 = 9, y 20 - 2 = 18, width 100 + 1 + 3 =
    // 104, height 50 + 2 + 4 = 56. Deflating by the same amounts undoes it.
    lmx::InflateRect(rect, 1, 2, 3, 4);
    EXPECT_EQ(rect, wxRect(9, 18, 104, 56));
    lmx::DeflateRect(rect, 1, 2, 3, 4);
    EXPECT_EQ(rect, r);
}

TEST(DrawUtil, RangeBarMarksWhereTheBarRunsOut)
{
    // Rectangle 104 x 14: inner area x 2..101, y 2..11, so 99 is the last bar pixel offset.
    const wxRect rect(0, 0, 104, 14);
    // Value is the bar's length and offset its start, both as fractions of the inner width. For
    // 0.5 at 0.25 the ends are 0.25 * 99 = 24.75 and 0.75 * 99 = 74.25, cut to 24 and 74. Parts
    // beyond the area are clipped to 0 or 99 and a mark shows on that side. A negative or NaN
    // input draws the outline alone and still returns true, as nothing ran out.
    struct Case {
        const char* what;
        double value, offset;
        bool noMark;
        int barFrom, barTo; // inner offsets filled with the brush; barFrom > barTo for none
        bool leftMark, rightMark;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"inside", 0.5, 0.25, true, 24, 74, false, false},
        {"runs out right", 0.7, 0.5, false, 49, 99, false, true},
        {"starts left of the area", 0.2, -0.1, false, 0, 9, true, false},
        {"wholly left", 0.1, -0.5, false, 1, 0, true, false},
        {"wholly right", 0.1, 1.5, false, 1, 0, false, true},
        {"negative value: outline only", -0.1, 0.2, true, 1, 0, false, false},
        {"NaN value", nan, 0.2, true, 1, 0, false, false},
        {"NaN offset", 0.3, nan, true, 1, 0, false, false},
        {"huge value", 1e300, 0, false, 0, 99, false, true},
    };
    for (const Case& c : cases) {
        bool result = false;
        const wxImage image = Paint(rect.width, rect.height, [&](wxDC& dc) {
            dc.SetBrush(wxBrush(kGreen));
            result = lmx::DrawRangeBar(kRed, c.value, c.offset, dc, rect);
            // The helper needs its own pen and brush for the mark, so it must put the caller's
            // back.
            EXPECT_EQ(dc.GetPen().GetColour(), kBlack) << c.what;
            EXPECT_EQ(dc.GetBrush().GetColour(), kGreen) << c.what;
        });
        EXPECT_EQ(result, c.noMark) << c.what;
        EXPECT_EQ(Pixel(image, 0, 7), kBlack) << c.what << ": outline";
        for (int offset = 0; offset <= 99; ++offset) {
            const bool inBar = offset >= c.barFrom && offset <= c.barTo;
            // The left mark also covers the first inner pixel, x = 2, whereas the right one at x =
            // 102 lies outside the inner area and leaves the last bar pixel green.
            const bool underMark = (c.leftMark && offset == 0);
            const wxColour expected = underMark ? kRed : (inBar ? kGreen : kWhite);
            ASSERT_EQ(Describe(Pixel(image, 2 + offset, 7)), Describe(expected)) << c.what << " at " << offset;
        }
        EXPECT_EQ(Pixel(image, 1, 7), c.leftMark ? kRed : kWhite) << c.what;
        EXPECT_EQ(Pixel(image, 102, 7), c.rightMark ? kRed : kWhite) << c.what;
    }

    // The inner area is 4 pixels lower than the rectangle, so a height of 4 leaves no room for a
    // bar. That is not an error: the result is true and the inside stays white.
    const wxImage flat = Paint(20, 4, [](wxDC& dc) {
        dc.SetBrush(wxBrush(kGreen));
        EXPECT_TRUE(lmx::DrawRangeBar(kRed, 0.5, 0, dc, wxRect(0, 0, 20, 4)));
    });
    EXPECT_EQ(Pixel(flat, 5, 1), kWhite);
}

// Colours of the lines of a division grid along one axis, at the given line positions.
void ExpectDivisionLines(const wxImage& image, int lines, int length, int sub, bool horizontal)
{
    // N divisions have N + 1 lines, both edges included. With length 300 and 10 divisions the
    // second line is at 299 / 10 = 29 and the last at 299.
    for (int i = 0; i <= lines; ++i) {
        const int at = i * (length - 1) / lines;
        const bool minor = sub > 0 && i % sub != 0;
        // Sample between the crossing lines of the other direction.
        const wxColour colour = horizontal ? Pixel(image, 3, at) : Pixel(image, at, 3);
        EXPECT_EQ(Describe(colour), Describe(minor ? kBlue : kRed)) << (horizontal ? "row " : "column ") << at;
        const int between = at + 1;
        // The gap is checked just where the next line is not directly adjacent, and not after the
        // last line, where the image ends.
        if (i < lines && between < (i + 1) * (length - 1) / lines) {
            const wxColour gap = horizontal ? Pixel(image, 3, between) : Pixel(image, between, 3);
            EXPECT_EQ(Describe(gap), Describe(kWhite)) << "after line " << at;
        }
    }
}

TEST(DrawUtil, DivisionGridPixels)
{
    // There are ten major divisions, each split by the subdivision count of the smaller side. For
    // 1200 x 900 that is 900, which gives 2 and so 20 divisions; 1200 would have given 5. For 2000
    // x 1000 it is 1000, which gives 5 and so 50.
    struct Case {
        int width, height;
        int lines, sub;
    };
    const Case cases[] = {
        {500, 300, 10, 0},  // ten divisions, no minor lines
        {1200, 900, 20, 2}, // the smaller side decides: two minor per major
        {2000, 1000, 50, 5},
    };
    for (const Case& c : cases) {
        const wxImage image = Paint(c.width, c.height, [&](wxDC& dc) {
            // Differs from both line pens in colour and width, so a pen that is not restored is
            // noticed.
            const wxPen previous(kGreen, 3);
            dc.SetPen(previous);
            lmx::DrawDivisionGrid(dc, wxRect(0, 0, c.width, c.height), wxPen(kRed, 1), wxPen(kBlue, 1));
            EXPECT_EQ(dc.GetPen().GetColour(), kGreen);
            EXPECT_EQ(dc.GetPen().GetWidth(), 3);
        });
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ExpectDivisionLines(image, c.lines, c.height, c.sub, true);
        ExpectDivisionLines(image, c.lines, c.width, c.sub, false);
    }
}

TEST(DrawUtil, GridLinesAreSpreadEvenly)
{
    // Four columns and two rows on 101 x 51 pixels: 100 / 4 and 50 / 2 both give a step of 25,
    // with lines on the outer edges as well.
    const wxImage image = Paint(101, 51, [](wxDC& dc) { lmx::DrawGrid(dc, wxRect(0, 0, 101, 51), 4, 2); });
    for (int y : {0, 25, 50})
        EXPECT_EQ(Pixel(image, 10, y), kBlack) << y;
    for (int x : {0, 25, 50, 75, 100})
        EXPECT_EQ(Pixel(image, x, 10), kBlack) << x;
    EXPECT_EQ(Pixel(image, 10, 10), kWhite);
    EXPECT_EQ(Pixel(image, 30, 30), kWhite);

    // Zero divisions draw nothing at all, not even the outline, and must not lead to a division by
    // zero.
    const wxImage none = Paint(20, 20, [](wxDC& dc) { lmx::DrawGrid(dc, wxRect(0, 0, 20, 20), 0, 0); });
    EXPECT_EQ(Pixel(none, 0, 0), kWhite);
}

TEST(DrawUtil, CrossAndGroundSymbol)
{
    // Receives the upper end of the stem, on the top edge of the rectangle.
    wxPoint top;
    const wxImage image = Paint(80, 80, [&](wxDC& dc) {
        // Placed to the right of the ground symbol, which covers x 10 to 49, so that the two
        // drawings cannot hide each other's faults.
        lmx::DrawCross(dc, wxPoint(60, 15));
        top = lmx::DrawGroundSymbol(dc, wxRect(10, 20, 40, 50));
    });
    // Line ends are left out: the toolkit's round caps shade them partly.
    EXPECT_EQ(Pixel(image, 56, 15), kBlack);
    EXPECT_EQ(Pixel(image, 64, 15), kBlack);
    EXPECT_EQ(Pixel(image, 67, 15), kWhite);
    EXPECT_EQ(Pixel(image, 60, 11), kBlack);
    EXPECT_EQ(Pixel(image, 60, 20), kBlack);
    EXPECT_EQ(Pixel(image, 60, 23), kWhite);

    // cx = (20 + 39) / 2 = 29, step = 11, first bar at 20 + 50 - 22 - 1 = 47.
    EXPECT_EQ(top, wxPoint(29, 20));
    EXPECT_EQ(Pixel(image, 29, 30), kBlack); // stem
    EXPECT_EQ(Pixel(image, 11, 47), kBlack); // first bar, full width
    EXPECT_EQ(Pixel(image, 48, 47), kBlack);
    EXPECT_EQ(Pixel(image, 18, 58), kBlack); // second bar: 29 - 12 .. 29 + 13
    EXPECT_EQ(Pixel(image, 41, 58), kBlack);
    EXPECT_EQ(Pixel(image, 15, 58), kWhite);
    // The bars lie one step of 11 apart, at 47, 58 and 69, the last being the bottom row of the
    // rectangle.
    EXPECT_EQ(Pixel(image, 24, 69), kBlack); // third bar: 29 - 6 .. 29 + 7
    EXPECT_EQ(Pixel(image, 35, 69), kBlack);
    EXPECT_EQ(Pixel(image, 21, 69), kWhite);
    EXPECT_EQ(Pixel(image, 38, 69), kWhite);
}

TEST(DrawUtil, FramesKeepThePenAndBrush)
{
    const wxImage image = Paint(60, 40, [](wxDC& dc) {
        dc.SetPen(wxPen(kGreen, 2));
        dc.SetBrush(wxBrush(kBlue));
        lmx::DrawSelectionFrame(dc, wxRect(5, 5, 20, 20));
        lmx::Draw3DFrame(dc, wxRect(30, 5, 20, 20), 1);
        EXPECT_EQ(dc.GetPen().GetColour(), kGreen);
        EXPECT_EQ(dc.GetPen().GetWidth(), 2);
        EXPECT_EQ(dc.GetBrush().GetColour(), kBlue);
    });
    // The blue brush would show here if the selection frame were filled.
    EXPECT_EQ(Pixel(image, 15, 15), kWhite); // transparent inside
    // The dotted frame: dark dots over a white line, so both appear along the edge.
    int dark = 0;
    int white = 0;
    // Leaves out the corners, where two edges meet. The limit of 64 and the low counts, more than
    // 3 of 16 pixels each, allow for shading by the toolkit and do not fix the dot pattern.
    for (int x = 7; x < 23; ++x) {
        dark += image.GetRed(x, 5) < 64 ? 1 : 0;
        white += Pixel(image, x, 5) == kWhite ? 1 : 0;
    }
    EXPECT_GT(dark, 3);
    EXPECT_GT(white, 3);
}

TEST(DrawUtil, SavedStateComesBack)
{
    Paint(10, 10, [](wxDC& dc) {
        dc.SetPen(wxPen(kRed, 2));
        dc.SetBrush(wxBrush(kBlue));
        dc.SetTextForeground(kGreen);
        dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
        const lmx::SavedDC saved = lmx::SaveDC(dc);
        // Each of the four settings is changed to something else, so RestoreDC has to bring back
        // every one of them for the checks to pass.
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetTextForeground(kWhite);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        lmx::RestoreDC(dc, saved);
        EXPECT_EQ(dc.GetPen().GetColour(), kRed);
        EXPECT_EQ(dc.GetPen().GetWidth(), 2);
        EXPECT_EQ(dc.GetBrush().GetColour(), kBlue);
        EXPECT_EQ(dc.GetTextForeground(), kGreen);
        EXPECT_EQ(dc.GetBackgroundMode(), wxBRUSHSTYLE_SOLID);
        // No pixel is examined here; on a memory context the call just has to go through.
        lmx::DrawFocusRect(dc, wxRect(1, 1, 8, 8));
    });
}

// A window's context takes the native renderer: the rectangle shows along its
// outline and leaves its inside alone.
TEST(DrawUtil, FocusRectangleOnAWindow)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("focus"), wxDefaultPosition, wxSize(160, 120));
    auto* panel = new wxPanel(frame);
    const wxRect rect(20, 20, 60, 40);
    // Leaves the background entirely to the paint handler, so whatever is not white in the grab
    // was drawn by the helper.
    panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    panel->Bind(wxEVT_PAINT, [panel, rect](wxPaintEvent&) {
        wxPaintDC dc(panel);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        lmx::DrawFocusRect(dc, rect);
    });
    frame->Show();
    const wxImage image = lmtest::GrabWindow(panel);
    ASSERT_TRUE(image.IsOk());
    lmtest::SaveScreenshot(panel, wxT("drawutil_focusrect"));
    const auto isWhite = [&image](int x, int y) {
        return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
    };
    // The outline, within two pixels of the rectangle's edges (themes inset it a little).
    int marked = 0;
    for (int x = rect.x; x < rect.GetRight(); ++x)
        for (int inset = 0; inset <= 2; ++inset)
            marked += !isWhite(x, rect.y + inset) + !isWhite(x, rect.GetBottom() - inset);
    // Three rows along each of the two horizontal edges are searched, and asking for more than
    // half the width, 30 pixels, still accepts a dotted outline.
    EXPECT_GT(marked, rect.width / 2) << "the outline is drawn";
    // Stays 6 pixels away from the edges, clear of the band in which the outline may lie.
    for (int y = rect.y + 6; y < rect.GetBottom() - 6; ++y)
        for (int x = rect.x + 6; x < rect.GetRight() - 6; ++x)
            ASSERT_TRUE(isWhite(x, y)) << x << "," << y << ": the inside stays as it was";
    EXPECT_TRUE(isWhite(5, 5)) << "nothing outside the rectangle";
    frame->Destroy();
}

TEST(DrawUtil, FileTimes)
{
    struct Case {
        uint64_t fileTime;
        bool valid;
        int64_t unixMilliseconds;
    };
    // File times count steps of 100 nanoseconds from 1601, and the first value is the start of
    // 1970. 12345678 steps are 1234.5678 ms and are cut to 1234, but one step before 1970 gives -1
    // and not 0: rounding goes down, not towards zero. Zero is a valid time in 1601. Values with
    // the top bit set do not fit a signed 64-bit number and give an invalid date.
    const Case cases[] = {
        {116444736000000000ULL, true, 0},
        {116444736000000000ULL + 12345678ULL, true, 1234},
        {116444736000000000ULL - 1ULL, true, -1},
        {0, true, -11644473600000LL},
        {0x7FFFFFFFFFFFFFFFULL, true, (0x7FFFFFFFFFFFFFFFLL - 116444736000000000LL) / 10000},
        {0x8000000000000000ULL, false, 0},
        {0xFFFFFFFFFFFFFFFFULL, false, 0},
    };
    for (const Case& c : cases) {
        const wxDateTime time = lmx::FileTimeToDateTime(c.fileTime);
        EXPECT_EQ(time.IsValid(), c.valid) << c.fileTime;
        // An invalid date has no value to ask for, so the milliseconds are compared for valid ones
        // only.
        if (c.valid) {
            EXPECT_EQ(time.GetValue().GetValue(), c.unixMilliseconds) << c.fileTime;
        }
    }
}

TEST(DrawUtil, AddWithMinSize)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("sizer"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* panel = new wxPanel(frame);
    // The caller gives no proportion or border, so the 0 and 5 checked below are the helper's own
    // defaults.
    wxSizerItem* item = lmx::AddWithMinSize(sizer, 120, 30, panel, wxALL | wxEXPAND);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetProportion(), 0);
    EXPECT_EQ(item->GetBorder(), 5);
    EXPECT_EQ(item->GetFlag(), wxALL | wxEXPAND);
    EXPECT_EQ(item->GetMinSize(), wxSize(120, 30));
    // The minimum size is set on the window as well as on the sizer item.
    EXPECT_EQ(panel->GetMinSize(), wxSize(120, 30));
    // A missing sizer or window is answered with null instead of a crash.
    EXPECT_EQ(lmx::AddWithMinSize(nullptr, 1, 1, panel, 0), nullptr);
    EXPECT_EQ(lmx::AddWithMinSize(sizer, 1, 1, nullptr, 0), nullptr);
    // Hands the sizer to the frame, which deletes it along with the panel.
    frame->SetSizer(sizer);
    frame->Destroy();
}

TEST(DrawUtil, TextThroughTheClipboard)
{
    // Covers two-, three- and four-byte UTF-8 sequences, the last being outside the basic plane.
    // The literal is split before the "e", which would otherwise be read as another digit of the
    // hexadecimal escape.
    const wxString texts[] = {wxT("plain"), wxString::FromUTF8("Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93 \xf0\x9f\x98\x80"),
                              wxT("two\nlines")};
    for (const wxString& text : texts) {
        ASSERT_TRUE(lmx::SetClipboardText(text));
        EXPECT_EQ(lmx::GetClipboardText(), text);
    }
    // Text put there by anyone else is read as well.
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes over the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(wxT("from elsewhere")));
    // Has to be closed again before GetClipboardText, which needs the clipboard for itself.
    wxTheClipboard->Close();
    EXPECT_EQ(lmx::GetClipboardText(), wxT("from elsewhere"));
}

} // namespace
