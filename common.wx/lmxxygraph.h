// Up to four curves of (x, y) pairs drawn as polylines in a framed plot area
// with an optional square grid; each curve has its own colour, pen width and
// value ranges, and the last point of every curve can be marked with a cross.
#pragma once

#include "core/lmpointarray.h"

#include <wx/colour.h>
#include <wx/window.h>

namespace lmx {

// One curve's pairs and look.
struct XYCurve {
    lm::DoubleValuePairArray pairs;
    wxColour colour = *wxBLACK;
    int width = 1;
    double xMin = -1;
    double xMax = 1;
    double yMin = -1;
    double yMax = 1;
};

// The pixel of a pair in the plot rectangle: larger y is higher, the minimum
// of a range lands on the rectangle's left column or bottom row. When a range's
// ends are equal the value itself is scaled by the rectangle's size.
// Values that cannot be represented as pixels (NaN, huge) are kept far outside the rectangle.
wxPoint MapPairToPixel(const wxRect& plot, const XYCurve& curve, double x, double y);

class XYGraphControl : public wxWindow {
public:
    static constexpr unsigned kCurveCount = 4;

    XYGraphControl() = default;
    XYGraphControl(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxT("XYGraphControl"));

    virtual void SetMarkLastPoint(int flag);
    virtual void ClearCurves();
    virtual void SetCurveCapacity(unsigned capacity);
    virtual void SetBorderColour(const wxColour& colour);
    virtual void SetGridColour(const wxColour& colour);
    virtual void SetGridCount(int count);
    virtual void SetRanges(unsigned curve, double xMin, double yMin, double xMax, double yMax);
    virtual void SetXRange(unsigned curve, double minimum, double maximum);
    virtual void SetYRange(unsigned curve, double minimum, double maximum);
    virtual void SetCurveColour(unsigned curve, const wxColour& colour);
    virtual void SetCurveWidth(unsigned curve, int width);
    virtual void AddPoint(unsigned curve, double x, double y);
    // Draws everything and returns the rectangle into which values are mapped.
    virtual wxRect Draw(wxDC& dc);

    const XYCurve* GetCurve(unsigned curve) const { return curve < kCurveCount ? &m_curves[curve] : nullptr; }
    int GetMarkLastPoint() const { return m_markLastPoint; }
    int GetGridCount() const { return m_gridCount; }

    bool AcceptsFocus() const override { return false; }
    bool HasTransparentBackground() override { return m_transparent; }

private:
    XYCurve* Curve(unsigned curve) { return curve < kCurveCount ? &m_curves[curve] : nullptr; }
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    XYCurve m_curves[kCurveCount];
    bool m_transparent = false;
    wxColour m_borderColour = *wxBLACK;
    wxColour m_gridColour = *wxLIGHT_GREY;
    int m_gridCount = 10;
    int m_markLastPoint = 1;

    wxDECLARE_DYNAMIC_CLASS(XYGraphControl);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
