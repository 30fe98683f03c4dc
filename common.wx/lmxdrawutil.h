// Small stateless helpers for painting on a device context, cutting rectangles
// into strips, colours kept as integers, file time stamps and the clipboard.
// Drawing functions that change the pen or brush put back what the context held;
// DrawGrid, DrawCross and DrawGroundSymbol draw with the pen that is set.
#pragma once

#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>

class wxSizer;
class wxSizerItem;
class wxWindow;

namespace lmx {

class PropertyMap;

// Colours as 0xAARRGGBB integers (alpha in the top byte).
uint32_t ColourToARGB(const wxColour& colour);
wxColour ARGBToColour(uint32_t argb);
// A colour kept as a 0xAARRGGBB integer property; transparent black when the key is missing.
wxColour GetColourPropertyARGB(const PropertyMap& properties, const wxString& key);

// A raised frame: highlight on the left and top, shadow on the right and bottom.
void Draw3DFrame(wxDC& dc, const wxRect& rect, int width);
// columns + 1 vertical and rows + 1 horizontal lines spread evenly over rect.
void DrawGrid(wxDC& dc, const wxRect& rect, int columns, int rows);
// Minor divisions per major one for a side of that many pixels: 10, 5, 2 or 0.
int GetSubdivisionCount(int length);
// The oscilloscope grid: 10 major divisions each way, split into minor ones on large areas.
void DrawDivisionGrid(wxDC& dc, const wxRect& rect, const wxPen& majorPen, const wxPen& minorPen);
void DrawCross(wxDC& dc, const wxPoint& point);
// An electrical ground symbol filling rect; returns the top of its stem.
wxPoint DrawGroundSymbol(wxDC& dc, const wxRect& rect);

void InflateRect(wxRect& rect, int left, int top, int right, int bottom);
void DeflateRect(wxRect& rect, int left, int top, int right, int bottom);
// Cut a strip of that size off one side of rect and return it; when the size is
// not in 1 .. rect's extent, return an empty strip at rect's position and leave rect alone.
wxRect SplitRectLeft(wxRect& rect, int width);
wxRect SplitRectRight(wxRect& rect, int width);
wxRect SplitRectTop(wxRect& rect, int height);
wxRect SplitRectBottom(wxRect& rect, int height);

// A bar over the fraction offset .. offset + value of rect's inner width, filled
// with the current brush, with marks in colour where it runs out of rect.
// True when no mark was drawn.
bool DrawRangeBar(const wxColour& colour, double value, double offset, wxDC& dc, const wxRect& rect);
// A black-and-white dotted outline.
void DrawSelectionFrame(wxDC& dc, const wxRect& rect);
void DrawFocusRect(wxDC& dc, const wxRect& rect);

// The drawing state that SaveDC keeps and RestoreDC puts back.
struct SavedDC {
    wxPen pen;
    wxBrush brush;
    wxFont font;
    wxColour textForeground;
    wxColour textBackground;
    wxBrush background;
    int backgroundMode = 0;
    wxRasterOperationMode logicalFunction = wxCOPY;
};
SavedDC SaveDC(const wxDC& dc);
void RestoreDC(wxDC& dc, const SavedDC& saved);

// A time stamp in 100 ns units since 1601-01-01 UTC, to the millisecond; the
// invalid date-time for a stamp that cannot be converted.
wxDateTime FileTimeToDateTime(uint64_t fileTime);

// Adds window with proportion 0 and a border of 5 and gives it that minimum size.
wxSizerItem* AddWithMinSize(wxSizer* sizer, int width, int height, wxWindow* window, int flags);

// Text through the system clipboard (not the primary selection).
wxString GetClipboardText();
bool SetClipboardText(const wxString& text);

} // namespace lmx
