// A drawn round instrument: a dial with a border, a scale of markers and numbers
// along an arc, a pointer from the centre, a hub, a label and a value text. Every
// look attribute and the current value live in its property list and are read
// at each paint, so a caller builds a gauge from an attribute list.
#pragma once

#include "common.wx/lmxpropertymap.h"

#include <wx/control.h>

namespace lmx {

class CircularGaugeControl : public wxControl {
public:
    // Value comparisons use single-precision tolerances.
    static constexpr double kRelativeEpsilon = 1.1920928955078125e-07;
    static constexpr double kAbsoluteEpsilon = 1.1754943508222875e-38;
    // A scale never has more steps than this, whatever its attributes say.
    static constexpr int kMaxScaleSteps = 10000;

    enum class MarkerClass { None, Thick, Medium, Thin };

    CircularGaugeControl() = default;
    CircularGaugeControl(const PropertyMap& properties, wxWindow* parent, wxWindowID id,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                         const wxString& name = wxT("CircularGaugeControl"));

    virtual bool Create(const PropertyMap& properties, wxWindow* parent, wxWindowID id,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                        const wxString& name = wxT("CircularGaugeControl"));
    // Replaces the whole list and repaints.
    virtual void SetProperties(const PropertyMap& properties);
    virtual void SetValue(double value);
    void SetDisplayValue(double value);
    void SetProperty(const wxString& key, const lm::Variant& value);
    const PropertyMap& GetProperties() const { return m_properties; }

    bool HasTransparentBackground() override { return true; }

    // Half the width less one: the dial lies in the square (0, 0) .. (2R, 2R).
    static int RadiusForWidth(int width);
    static double MapValueToAngle(double v, double startValue, double endValue, double startAngle, double endAngle);
    // The point at that distance and angle (0 up, clockwise) from the centre,
    // each coordinate rounded half up; residual gets rounded minus exact.
    static wxPoint PolarToPoint(double centreX, double centreY, double length, double angle,
                                wxRealPoint* residual = nullptr);
    // The step's number along the scale, counted from zero in both directions.
    static unsigned ScaleStepNumber(double v, double increment);
    static MarkerClass ClassifyMarker(unsigned step, unsigned thickFactor, unsigned mediumFactor, unsigned thinFactor);
    // Top-left of a scale number of that size, inside the text circle touching anchor.
    static wxPoint ScaleTextPosition(const wxPoint& anchor, const wxSize& text, double angle);

protected:
    virtual void OnPaint(wxPaintEvent& event);
    void Draw(wxDC& dc, bool rectangular);

    int GetRadius() const { return RadiusForWidth(GetSize().x); }
    wxColour GetColour(const wxString& key, const wxColour& defaultColour) const;
    wxBrush MakeBrush(const wxString& key, const wxColour& defaultColour) const;
    wxPen MakePen(const wxString& key, const wxColour& defaultColour, int width) const;
    double GetLength(const wxString& key, double defaultFraction) const;
    double GetAngle(const wxString& key, double defaultDegrees) const;

    PropertyMap m_properties;

private:
    void DrawScale(wxDC& dc, double startValue, double endValue, double startAngle, double endAngle);
    void DrawMarker(wxDC& dc, MarkerClass marker, double angle, double markerLength);
    void DrawLabel(wxDC& dc, int lowestBottom);
    void DrawHub(wxDC& dc);
    void DrawText(wxDC& dc, const wxString& text, int x, int y, const wxColour& colour);
    void OnPaintEvent(wxPaintEvent& event) { OnPaint(event); }
    void OnEraseBackground(wxEraseEvent&) {}

    wxDECLARE_DYNAMIC_CLASS(CircularGaugeControl);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
