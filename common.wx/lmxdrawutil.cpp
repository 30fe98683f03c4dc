/*
 * Paints frames, grids, symbols and bars, cuts and resizes rectangles, and converts colours, file
 * times and clipboard text. Drawing state lives in the caller's device context and is borrowed for
 * one call. A rectangle covers the pixels x to x + width - 1, and wxDC::DrawLine leaves out its
 * end point; much of the plus or minus one arithmetic follows from these two rules. The four strip
 * cutters share SplitRect, and SaveDC and RestoreDC are meant as a pair around a caller's own
 * drawing.
 */
#include "common.wx/lmxdrawutil.h"

#include "common.wx/lmxpropertymap.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>

namespace lmx {

namespace {

// Puts the pen and brush back when a drawing function is done.
class PenAndBrushKeeper {
public:
    // Copies the pen and brush and refers to the context, so a keeper must end before the context
    // does. The destructor restores on each way out, including the early return in DrawRangeBar.
    explicit PenAndBrushKeeper(wxDC& dc) : m_dc(dc), m_pen(dc.GetPen()), m_brush(dc.GetBrush()) {}
    ~PenAndBrushKeeper()
    {
        m_dc.SetPen(m_pen);
        m_dc.SetBrush(m_brush);
    }
    // A copy would restore the context a second time, at the end of its own life.
    PenAndBrushKeeper(const PenAndBrushKeeper&) = delete;
    PenAndBrushKeeper& operator=(const PenAndBrushKeeper&) = delete;

    // The caller's brush stays reachable here after the context has been given another one.
    const wxBrush& Brush() const { return m_brush; }

private:
    wxDC& m_dc;
    wxPen m_pen;
    wxBrush m_brush;
};

// The last pixel column inside: x 10 and width 5 give 14.
int Right(const wxRect& rect)
{
    return rect.x + rect.width - 1;
}

int Bottom(const wxRect& rect)
{
    return rect.y + rect.height - 1;
}

enum class Side { Left, Right, Top, Bottom };

// Shrinks rect by the strip it returns; the two never overlap and together cover the old
// rectangle.
wxRect SplitRect(wxRect& rect, int size, Side side)
{
    const bool horizontal = side == Side::Left || side == Side::Right;
    const int extent = horizontal ? rect.width : rect.height;
    // A size equal to the extent is accepted and leaves rect with no extent on that axis.
    if (size <= 0 || size > extent)
        return wxRect(rect.x, rect.y, 0, 0);
    wxRect strip = rect;
    switch (side) {
    case Side::Left:
        strip.width = size;
        rect.x += size;
        rect.width -= size;
        break;
    case Side::Right:
        // Shrunk first, because the strip begins where the remainder ends: x 10, width 100 and
        // size 30 leave 10 to 79, and the strip starts at 80.
        rect.width -= size;
        strip.x += rect.width;
        strip.width = size;
        break;
    case Side::Top:
        strip.height = size;
        rect.y += size;
        rect.height -= size;
        break;
    case Side::Bottom:
        rect.height -= size;
        strip.y += rect.height;
        strip.height = size;
        break;
    }
    return strip;
}

// A pixel offset from a fraction of a width, truncated towards 0; values far
// outside any drawing area are clamped first so the conversion stays defined.
int TruncatedPixel(double value)
{
    constexpr double kLimit = 1e9;
    return static_cast<int>(std::max(-kLimit, std::min(kLimit, value)));
}

} // namespace

uint32_t ColourToARGB(const wxColour& colour)
{
    // Each channel is widened before its shift: an unsigned char would be promoted to a signed
    // int, and an alpha of 128 or more would reach its sign bit. Alpha 255 with 16, 32, 48 gives
    // 0xFF102030.
    return (static_cast<uint32_t>(colour.Alpha()) << 24) | (static_cast<uint32_t>(colour.Red()) << 16) |
           (static_cast<uint32_t>(colour.Green()) << 8) | static_cast<uint32_t>(colour.Blue());
}

wxColour ARGBToColour(uint32_t argb)
{
    return wxColour(static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                    static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 24));
}

wxColour GetColourPropertyARGB(const PropertyMap& properties, const wxString& key)
{
    return ARGBToColour(properties.GetULong(key, 0));
}

void Draw3DFrame(wxDC& dc, const wxRect& rect, int width)
{
    // A copy, since GetPen returns a reference and SetPen replaces what it refers to.
    const wxPen previous = dc.GetPen();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT), width + 1, wxPENSTYLE_SOLID));
    dc.DrawLine(rect.x, Bottom(rect), rect.x, rect.y);
    dc.DrawLine(rect.x, rect.y, Right(rect), rect.y);
    // The shadow comes second and so covers the highlight at the corners they share.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), width, wxPENSTYLE_SOLID));
    dc.DrawLine(rect.x, Bottom(rect), Right(rect), Bottom(rect));
    dc.DrawLine(Right(rect), Bottom(rect), Right(rect), rect.y);
    dc.SetPen(previous);
}

void DrawGrid(wxDC& dc, const wxRect& rect, int columns, int rows)
{
    // Testing rows in the condition keeps a zero count from reaching the division. Multiplying
    // before dividing puts the last line exactly on the last pixel: height 100 with 4 rows gives
    // offsets 0, 24, 49, 74, 99.
    for (int i = 0; rows > 0 && i <= rows; ++i) {
        const int y = i * (rect.height - 1) / rows + rect.y;
        dc.DrawLine(rect.x, y, Right(rect), y);
    }
    for (int i = 0; columns > 0 && i <= columns; ++i) {
        const int x = i * (rect.width - 1) / columns + rect.x;
        dc.DrawLine(x, rect.y, x, Bottom(rect));
    }
}

int GetSubdivisionCount(int length)
{
    if (length >= 2000)
        return 10;
    if (length >= 1000)
        return 5;
    if (length >= 400)
        return 2;
    return 0;
}

void DrawDivisionGrid(wxDC& dc, const wxRect& rect, const wxPen& majorPen, const wxPen& minorPen)
{
    const wxPen previous = dc.GetPen();
    // The shorter side decides for both directions: 1200 by 500 pixels gives min(5, 2) = 2, hence
    // 20 steps each way.
    const int sub = std::min(GetSubdivisionCount(rect.height), GetSubdivisionCount(rect.width));
    const int lines = sub > 0 ? 10 * sub : 10;
    auto penFor = [&](int i) -> const wxPen& { return sub > 0 && i % sub != 0 ? minorPen : majorPen; };
    for (int i = 0; i <= lines; ++i) {
        const int y = i * (rect.height - 1) / lines + rect.y;
        dc.SetPen(penFor(i));
        dc.DrawLine(rect.x, y, Right(rect), y);
    }
    for (int i = 0; i <= lines; ++i) {
        const int x = i * (rect.width - 1) / lines + rect.x;
        dc.SetPen(penFor(i));
        // These lines start below the top line and so leave its pixels alone. The last one runs
        // the full height, filling the right column that the horizontal lines stop short of.
        if (i < lines)
            dc.DrawLine(x, rect.y + 1, x, Bottom(rect));
        else
            dc.DrawLine(x, rect.y, x, rect.y + rect.height);
    }
    dc.SetPen(previous);
}

void DrawCross(wxDC& dc, const wxPoint& point)
{
    // Five pixels to each side of the point: x 20 covers 15 to 25, the end 26 not being drawn.
    dc.DrawLine(point.x - 5, point.y, point.x + 6, point.y);
    dc.DrawLine(point.x, point.y - 5, point.x, point.y + 6);
}

wxPoint DrawGroundSymbol(wxDC& dc, const wxRect& rect)
{
    const int w = rect.width;
    const int h = rect.height;
    const int cx = (2 * rect.x + w - 1) / 2;
    // Two steps are taken off the last row, so the third bar lands on Bottom(rect): y 0 and height
    // 100 give a step of 22 and bars at 55, 77 and 99.
    const int step = h * 22 / 100;
    const int y1 = rect.y + h - 2 * step - 1;
    dc.DrawLine(cx, rect.y, cx, y1);
    dc.DrawLine(rect.x, y1, Right(rect), y1);
    const int half2 = (w / 2) * 60 / 100;
    dc.DrawLine(cx - half2, y1 + step, cx + half2 + 1, y1 + step);
    const int half3 = (w / 2) * 30 / 100;
    dc.DrawLine(cx - half3, Bottom(rect), cx + half3 + 1, Bottom(rect));
    return wxPoint(cx, rect.y);
}

void InflateRect(wxRect& rect, int left, int top, int right, int bottom)
{
    // Sizes are not clamped: a negative margin larger than the extent gives a negative size, so
    // callers check for room first.
    rect.x -= left;
    rect.y -= top;
    rect.width += left + right;
    rect.height += top + bottom;
}

void DeflateRect(wxRect& rect, int left, int top, int right, int bottom)
{
    InflateRect(rect, -left, -top, -right, -bottom);
}

wxRect SplitRectLeft(wxRect& rect, int width)
{
    return SplitRect(rect, width, Side::Left);
}

wxRect SplitRectRight(wxRect& rect, int width)
{
    return SplitRect(rect, width, Side::Right);
}

wxRect SplitRectTop(wxRect& rect, int height)
{
    return SplitRect(rect, height, Side::Top);
}

wxRect SplitRectBottom(wxRect& rect, int height)
{
    return SplitRect(rect, height, Side::Bottom);
}

bool DrawRangeBar(const wxColour& colour, double value, double offset, wxDC& dc, const wxRect& rect)
{
    PenAndBrushKeeper keeper(dc);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // With the transparent brush only the outline is painted, and it appears even when no bar
    // follows.
    dc.DrawRectangle(rect);
    const double startFraction = offset;
    const double endFraction = offset + value;
    // NaN fractions draw no bar, as a negative value does.
    if (rect.height <= 4 || rect.width <= 4 || !(value >= 0) || std::isnan(startFraction) || std::isnan(endFraction))
        return true;

    wxRect inner = rect;
    DeflateRect(inner, 2, 2, 2, 2);
    // Fractions map to pixels 0 to last: a rect 105 wide has an inner width of 101, so offset 0.25
    // and value 0.5 fill pixels 25 to 75.
    const int last = inner.width - 1;
    int end = TruncatedPixel(endFraction * last);
    int start = TruncatedPixel(startFraction * last);
    bool leftMark = false;
    bool rightMark = false;
    bool bar = false;
    if (end < 0) {
        leftMark = true;
    } else if (start > last) {
        rightMark = true;
    } else {
        // Marks are decided before clamping, which would hide the overrun. A bar too long both
        // ways gets both marks.
        leftMark = start < 0;
        rightMark = end > last;
        start = std::max(start, 0);
        end = std::min(end, last);
        bar = true;
    }

    // Without a pen the rectangles below are pure fill, with no outline of their own.
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (bar) {
        dc.SetBrush(keeper.Brush());
        dc.DrawRectangle(inner.x + start, inner.y, end - start + 1, inner.height);
    }
    // Marks are painted after the bar, so the left one covers the bar's first column.
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    if (leftMark)
        dc.DrawRectangle(inner.x - 1, inner.y, 2, inner.height);
    if (rightMark)
        dc.DrawRectangle(inner.x + inner.width, inner.y, 2, inner.height);
    return !leftMark && !rightMark;
}

void DrawSelectionFrame(wxDC& dc, const wxRect& rect)
{
    PenAndBrushKeeper keeper(dc);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The solid white outline shows through the gaps of the black dots, keeping the frame visible
    // on light and dark backgrounds.
    dc.SetPen(wxPen(*wxWHITE, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(rect);
    // Static because wxPen keeps the pointer to the dashes, not a copy of them.
    static wxDash dots[] = {1, 2};
    wxPen dotted(*wxBLACK, 1, wxPENSTYLE_USER_DASH);
    dotted.SetDashes(2, dots);
    dc.SetPen(dotted);
    dc.DrawRectangle(rect);
}

void DrawFocusRect(wxDC& dc, const wxRect& rect)
{
    // The native renderer needs the window it draws for; a memory context has none.
    wxWindow* window = dc.GetWindow();
    wxRendererNative& renderer = window ? wxRendererNative::Get() : wxRendererNative::GetGeneric();
    renderer.DrawFocusRect(window, dc, rect);
}

SavedDC SaveDC(const wxDC& dc)
{
    // Clipping, origin and scale are not part of the saved state; a caller that changes them must
    // undo that itself.
    SavedDC saved;
    saved.pen = dc.GetPen();
    saved.brush = dc.GetBrush();
    saved.font = dc.GetFont();
    saved.textForeground = dc.GetTextForeground();
    saved.textBackground = dc.GetTextBackground();
    saved.background = dc.GetBackground();
    saved.backgroundMode = dc.GetBackgroundMode();
    saved.logicalFunction = dc.GetLogicalFunction();
    return saved;
}

void RestoreDC(wxDC& dc, const SavedDC& saved)
{
    dc.SetPen(saved.pen);
    dc.SetBrush(saved.brush);
    dc.SetFont(saved.font);
    dc.SetTextForeground(saved.textForeground);
    dc.SetTextBackground(saved.textBackground);
    dc.SetBackground(saved.background);
    dc.SetBackgroundMode(saved.backgroundMode);
    dc.SetLogicalFunction(saved.logicalFunction);
}

wxDateTime FileTimeToDateTime(uint64_t fileTime)
{
    // 100 ns ticks from 1601-01-01 to 1970-01-01; stamps with the top bit set are not times.
    constexpr int64_t kUnixEpochTicks = 116444736000000000LL;
    if (fileTime > static_cast<uint64_t>(INT64_MAX))
        return wxInvalidDateTime;
    // The check above makes the cast exact, and subtracting from a non-negative number cannot
    // overflow here. One tick before 1970 becomes -1 ms, where plain division would give 0.
    const int64_t ticks = static_cast<int64_t>(fileTime) - kUnixEpochTicks;
    // Whole milliseconds, rounded down also before 1970.
    const int64_t milliseconds = ticks >= 0 ? ticks / 10000 : -((-ticks + 9999) / 10000);
    return wxDateTime(wxLongLong(milliseconds));
}

wxSizerItem* AddWithMinSize(wxSizer* sizer, int width, int height, wxWindow* window, int flags)
{
    if (!sizer || !window)
        return nullptr;
    // The border of 5 applies only to the sides that flags names.
    wxSizerItem* item = sizer->Add(window, 0, flags, 5);
    if (!item)
        return nullptr;
    item->SetMinSize(width, height);
    window->SetMinSize(wxSize(width, height));
    return item;
}

wxString GetClipboardText()
{
    wxClipboard* clipboard = wxTheClipboard;
    // The clipboard object is shared by the whole program and keeps this setting, so it is chosen
    // anew before each use.
    clipboard->UsePrimarySelection(false);
    if (!clipboard->Open())
        return wxString();
    wxTextDataObject data;
    const bool hasText = clipboard->IsSupported(wxDF_UNICODETEXT) && clipboard->GetData(data);
    // Closed whether or not text was found, since an open clipboard blocks later use.
    clipboard->Close();
    // An empty result can mean a clipboard that would not open, no text on it, or empty text.
    return hasText ? data.GetText() : wxString();
}

bool SetClipboardText(const wxString& text)
{
    wxClipboard* clipboard = wxTheClipboard;
    clipboard->UsePrimarySelection(false);
    if (!clipboard->Open())
        return false;
    // The clipboard takes ownership of the data object, so it is made with new and not deleted
    // here.
    clipboard->SetData(new wxTextDataObject(text));
    clipboard->Close();
    // Hands the text to a clipboard manager, when one runs, so it outlives the program.
    clipboard->Flush();
    return true;
}

} // namespace lmx
