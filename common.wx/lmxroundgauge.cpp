/*
 * Paints a dial gauge whose look and values come from one property map. The setters store into the
 * map and request a repaint, and painting reads the map afresh, so no derived geometry has to be
 * kept in step. Draw fixes the order in which parts cover each other: face, scale, label, value
 * text, pointer, hub. The dial is centred at (r, r) in pixels; its angles are degrees in the map
 * and radians in the code, and its main lengths are fractions of the radius.
 */
#include "common.wx/lmxroundgauge.h"

#include "common.wx/lmxantialiasedline.h"
#include "common.wx/lmxdisplayformat.h"
#include "common.wx/lmxnumberformat.h"
#include "core/lmtolerance.h"

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lmx {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
const wxColour kGrey(128, 128, 128);

// Attribute values come from screen files: a NaN or huge double becomes a
// usable pixel coordinate instead of an undefined conversion.
int ClampToInt(double value)
{
    // Tested first, because the comparisons below would turn NaN into the upper limit.
    if (std::isnan(value))
        return 0;
    // Far below the range of int, so that adding a few such coordinates cannot overflow.
    constexpr double kLimit = 1e6;
    return static_cast<int>(std::max(-kLimit, std::min(kLimit, value)));
}

bool LessOrAlmostEqual(double x, double ref)
{
    return lm::LessOrAlmostEqual(x, ref, CircularGaugeControl::kRelativeEpsilon,
                                 CircularGaugeControl::kAbsoluteEpsilon);
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CircularGaugeControl, wxControl);

wxBEGIN_EVENT_TABLE(CircularGaugeControl, wxControl)
    EVT_PAINT(CircularGaugeControl::OnPaintEvent)
    EVT_ERASE_BACKGROUND(CircularGaugeControl::OnEraseBackground)
wxEND_EVENT_TABLE()

CircularGaugeControl::CircularGaugeControl(const PropertyMap& properties, wxWindow* parent, wxWindowID id,
                                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    Create(properties, parent, id, pos, size, style, name);
}

bool CircularGaugeControl::Create(const PropertyMap& properties, wxWindow* parent, wxWindowID id,
                                  const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    // Everything is painted by the control; outside the dial the parent shows.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const bool created = wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE | wxTRANSPARENT_WINDOW,
                                           wxDefaultValidator, name);
    m_properties = properties;
    return created;
}

void CircularGaugeControl::SetProperties(const PropertyMap& properties)
{
    m_properties = properties;
    Refresh(true);
}

void CircularGaugeControl::SetValue(double value)
{
    SetProperty(wxT("value"), lm::Variant(value));
}

// Changes the number shown but not the pointer, which follows "value". Until it is set, Draw shows
// "value" in its place.
void CircularGaugeControl::SetDisplayValue(double value)
{
    SetProperty(wxT("display value"), lm::Variant(value));
}

void CircularGaugeControl::SetProperty(const wxString& key, const lm::Variant& value)
{
    m_properties.Set(key, value, PropertyMap::SetMode::AssignOrCreate);
    // This merely marks the window for repainting, so several properties set in a row can share
    // one paint.
    Refresh();
}

int CircularGaugeControl::RadiusForWidth(int width)
{
    // A circle of radius r covers 2r + 1 pixels: width 200 gives 99, and the 199 pixels fit.
    // Widths below 2 give -1.
    return width / 2 - 1;
}

double CircularGaugeControl::MapValueToAngle(double v, double startValue, double endValue, double startAngle,
                                             double endAngle)
{
    // With values 0 to 100 over -135 to 135 degrees, 25 lands at -135 + 25 * 270 / 100 = -67.5.
    // The two values must differ; Draw makes sure of that before it maps anything.
    return startAngle + (v - startValue) * (endAngle - startAngle) / (endValue - startValue);
}

wxPoint CircularGaugeControl::PolarToPoint(double centreX, double centreY, double length, double angle,
                                           wxRealPoint* residual)
{
    // Angle 0 points straight up and angles grow clockwise, hence the sine for x and the
    // subtracted cosine for y, which grows downwards on the screen.
    const double x = centreX + length * std::sin(angle);
    const double y = centreY - length * std::cos(angle);
    const double roundedX = std::floor(x + 0.5);
    const double roundedY = std::floor(y + 0.5);
    // The residual is rounded minus exact: x = 10.3 is drawn at 10 and leaves -0.3.
    if (residual)
        *residual = wxRealPoint(roundedX - x, roundedY - y);
    return wxPoint(ClampToInt(roundedX), ClampToInt(roundedY));
}

unsigned CircularGaugeControl::ScaleStepNumber(double v, double increment)
{
    // Steps are counted from zero and not from the start of the scale, so with an increment of 10
    // both -30 and 30 are step 3. The increment must be positive, which DrawScale ensures.
    const double n = std::floor(std::fabs(v) / increment + increment / 1000);
    // Also true for NaN, which must not reach the conversion below.
    if (!(n >= 0))
        return 0;
    return n >= std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                      : static_cast<unsigned>(n);
}

CircularGaugeControl::MarkerClass CircularGaugeControl::ClassifyMarker(unsigned step, unsigned thickFactor,
                                                                        unsigned mediumFactor, unsigned thinFactor)
{
    // The coarsest class wins: with factors 10, 5 and 1, step 20 is thick, 15 medium and 7 thin. A
    // factor of 0 switches its class off and is tested first, since a remainder by 0 is undefined.
    if (thickFactor != 0 && step % thickFactor == 0)
        return MarkerClass::Thick;
    if (mediumFactor != 0 && step % mediumFactor == 0)
        return MarkerClass::Medium;
    if (thinFactor != 0 && step % thinFactor == 0)
        return MarkerClass::Thin;
    return MarkerClass::None;
}

wxPoint CircularGaugeControl::ScaleTextPosition(const wxPoint& anchor, const wxSize& text, double angle)
{
    // Moves the text so that it lies on the inner side of its anchor. At the top (angle 0) a text
    // 30 wide starts 15 to the left and hangs below the anchor; at the right it ends at the
    // anchor, about centred in height.
    return wxPoint(anchor.x + ClampToInt(std::trunc(-0.5 * text.x * (std::sin(angle) + 1))),
                   anchor.y + ClampToInt(std::trunc(0.5 * text.y * (std::cos(angle) - 1))));
}

wxColour CircularGaugeControl::GetColour(const wxString& key, const wxColour& defaultColour) const
{
    return m_properties.GetColour(key, defaultColour);
}

wxBrush CircularGaugeControl::MakeBrush(const wxString& key, const wxColour& defaultColour) const
{
    return wxBrush(GetColour(key, defaultColour), wxBRUSHSTYLE_SOLID);
}

wxPen CircularGaugeControl::MakePen(const wxString& key, const wxColour& defaultColour, int width) const
{
    return wxPen(GetColour(key, defaultColour), width, wxPENSTYLE_SOLID);
}

double CircularGaugeControl::GetLength(const wxString& key, double defaultFraction) const
{
    // A fraction of 0.85 at radius 99 gives 84.15 pixels; the sign of the property does not
    // matter.
    return std::fabs(m_properties.GetDouble(key, defaultFraction) * GetRadius());
}

double CircularGaugeControl::GetAngle(const wxString& key, double defaultDegrees) const
{
    return m_properties.GetDouble(key, defaultDegrees) * kDegreesToRadians;
}

void CircularGaugeControl::OnPaint(wxPaintEvent& /*event*/)
{
    // Style 1 fills the whole rectangle and can be drawn through a plain buffer; other styles need
    // the masked copy below.
    if (m_properties.GetLong(wxT("gauge style"), 0) == 1) {
        wxBufferedPaintDC dc(this);
        Draw(dc, true);
        return;
    }
    wxPaintDC dc(this);
    const wxSize size = dc.GetSize();
    // A bitmap cannot be made with an empty size.
    if (size.x <= 0 || size.y <= 0)
        return;
    const int r = GetRadius();
    // Only the disk is copied to the window; the corners keep showing the parent.
    wxBitmap shape(size, 24);
    {
        // The inner scope ends the memory DC, which releases the bitmap before the mask is made
        // from it.
        wxMemoryDC shapeDC(shape);
        shapeDC.SetBackground(*wxWHITE_BRUSH);
        shapeDC.Clear();
        shapeDC.SetPen(*wxBLACK_PEN);
        shapeDC.SetBrush(*wxBLACK_BRUSH);
        // The same disk as the circle of radius r that Draw paints, so the border stays inside the
        // mask.
        shapeDC.DrawEllipse(0, 0, 2 * r + 1, 2 * r + 1);
    }
    wxBitmap face(size, 24);
    {
        wxMemoryDC faceDC(face);
        faceDC.SetBackground(*wxWHITE_BRUSH);
        faceDC.Clear();
        Draw(faceDC, false);
    }
    // White marks the transparent part, so the black disk is what remains visible. The bitmap
    // takes ownership of the mask.
    face.SetMask(new wxMask(shape, *wxWHITE));
    dc.DrawBitmap(face, 0, 0, true);
}

void CircularGaugeControl::DrawText(wxDC& dc, const wxString& text, int x, int y, const wxColour& colour)
{
    dc.SetTextForeground(colour);
    dc.DrawText(text, x, y);
}

void CircularGaugeControl::Draw(wxDC& dc, bool rectangular)
{
    const int r = GetRadius();
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetBrush(MakeBrush(wxT("color gauge background"), *wxWHITE));
    dc.SetPen(MakePen(wxT("color gauge border"), *wxBLACK, m_properties.GetLong(wxT("border width"), 1)));
    if (rectangular)
        dc.DrawRectangle(wxRect(GetClientAreaOrigin(), GetClientSize()));
    else
        dc.DrawCircle(r, r, r);

    const double startValue = m_properties.GetDouble(wxT("start value"), 0);
    const double endValue = m_properties.GetDouble(wxT("end value"), 0);
    const double startAngle = GetAngle(wxT("start angle"), -135);
    const double endAngle = GetAngle(wxT("end angle"), 135);
    // Both ends default to 0, so without a proper range there is no scale, pointer or hub; label
    // and value text are still drawn.
    const bool scaled = !std::isnan(startValue) && !std::isnan(endValue) && !LessOrAlmostEqual(endValue, startValue);
    if (scaled) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        DrawScale(dc, startValue, endValue, startAngle, endAngle);
    }

    DisplayFormat format(m_properties);
    format.unitPrefix = wxT(" ");
    const double value = m_properties.GetDouble(wxT("value"), 0);
    const double displayValue = m_properties.GetDouble(wxT("display value"), value);
    const wxString valueText = format.FormatDouble(displayValue);
    const wxSize valueSize = dc.GetTextExtent(valueText);
    // Right-aligned to the widest text the value can have, centred on the dial.
    const wxString startText = format.FormatDouble(startValue);
    const wxString endText = format.FormatDouble(endValue);
    wxString widest = startText.length() > endText.length() ? startText : endText;
    ReplaceDigitsWith8(widest);
    const int widestWidth = dc.GetTextExtent(widest).x;
    // The right edge stays put while the value changes: with r = 99, a widest text of 40 and a
    // value text of 30, x is 89 and the text ends at 119.
    const int valueX = r + widestWidth / 2 - valueSize.x;
    const int valueY = 2 * r - m_properties.GetLong(wxT("value bottom offset"), 15) - valueSize.y;

    // The label is given the row above the value text as its limit, so valueY must be known first.
    DrawLabel(dc, valueY - 1);
    DrawText(dc, valueText, valueX, valueY, GetColour(wxT("color value"), *wxLIGHT_GREY));

    // A NaN value leaves out the pointer but keeps the hub.
    if (scaled && !std::isnan(value)) {
        const double length = GetLength(wxT("pointer length"), 0.85);
        const int width = r < 200 ? 2 : 5;
        // For a scale from 0 to 100 the limits become -2 and 102, so a pointer held there stands
        // just outside the scale and differs from one at its very end.
        const double margin = std::fabs(endValue - startValue) * 0.02;
        const double clamped = lm::ClampWithTolerance(value, startValue - margin, endValue + margin,
                                                      kRelativeEpsilon, kAbsoluteEpsilon);
        const double angle = MapValueToAngle(clamped, startValue, endValue, startAngle, endAngle);
        const wxPen pen = MakePen(wxT("color pointer"), *wxBLACK, width);
        const wxPoint tip = PolarToPoint(r, r, length, angle);
        DrawAntiAliasedLine(dc, pen.GetColour(), r, r, tip.x, tip.y, pen.GetWidth());
    }
    // Drawn last to cover the inner end of the pointer.
    if (scaled)
        DrawHub(dc);
}

void CircularGaugeControl::DrawScale(wxDC& dc, double startValue, double endValue, double startAngle,
                                     double endAngle)
{
    const int r = GetRadius();
    const double scaleRadius = GetLength(wxT("scale radius"), 0.9);
    const double textRadius = GetLength(wxT("scale text radius"), 0.8);
    const double increment = std::fabs(m_properties.GetDouble(wxT("marker increment"), 0));
    // The increment defaults to 0, so a map without one gets no marks, scale texts or extra unit.
    // Later code divides by it.
    if (!std::isfinite(increment) || lm::AlmostZero(increment, kRelativeEpsilon, kAbsoluteEpsilon))
        return;

    const unsigned thick = m_properties.GetULong(wxT("thick marker factor"), 10);
    const unsigned medium = m_properties.GetULong(wxT("medium marker factor"), 5);
    // On a dial with a radius below 50 the thin marks are dropped.
    const unsigned thin = r < 50 ? 0 : m_properties.GetULong(wxT("thin marker factor"), 1);
    const unsigned textFactor = m_properties.GetULong(wxT("scale text factor"), 10);

    DisplayFormat format(m_properties);
    format.unit.clear();
    // The scale uses the precision of the value text unless it has its own; the same goes for the
    // width below.
    if (m_properties.HasKey(wxT("scale text precision")))
        format.precision = m_properties.GetLong(wxT("scale text precision"), 0);
    if (m_properties.HasKey(wxT("scale text width")))
        format.doubleWidth = m_properties.GetLong(wxT("scale text width"), 0);
    dc.SetFont(GetFont());
    const wxColour textColour = GetColour(wxT("color scale text"), kGrey);

    double v = startValue;
    // The step limit ends the loop even when the increment is too small to change v. The tolerant
    // comparison is there for the last mark: adding 0.1 three times gives 0.30000000000000004,
    // just above an end of 0.3.
    for (int step = 0; step < kMaxScaleSteps && LessOrAlmostEqual(v, endValue); ++step, v += increment) {
        const double angle = MapValueToAngle(v, startValue, endValue, startAngle, endAngle);
        const unsigned n = ScaleStepNumber(v, increment);
        const MarkerClass marker = ClassifyMarker(n, thick, medium, thin);
        if (marker == MarkerClass::None)
            continue;
        const double markerLength = marker == MarkerClass::Thick    ? GetLength(wxT("thick marker length"), 0.06)
                                    : marker == MarkerClass::Medium ? GetLength(wxT("medium marker length"), 0.04)
                                                                    : GetLength(wxT("thin marker length"), 0.03);
        // Such a mark would reach past the centre; its text is left out with it.
        if (markerLength > scaleRadius)
            continue;
        DrawMarker(dc, marker, angle, markerLength);
        // Texts appear just at steps that have a mark. With the default of 10 and an increment of
        // 1 they stand at 0, 10, 20 and so on.
        if (textFactor == 0 || n % textFactor != 0)
            continue;
        // The text shows the amount without its sign. Repeated addition can miss zero slightly, as
        // from -0.3 in steps of 0.1, so a tiny remainder is written as 0.
        const wxString text = std::fabs(v) <= increment / 1000 ? wxString(wxT("0")) : format.FormatDouble(std::fabs(v));
        const wxPoint anchor = PolarToPoint(r, r, textRadius, angle);
        const wxPoint at = ScaleTextPosition(anchor, dc.GetTextExtent(text), angle);
        DrawText(dc, text, at.x, at.y, textColour);
    }

    const wxString unit = m_properties.GetString(wxT("unit"), wxString());
    if (m_properties.GetBool(wxT("show extra unit"), false) && !unit.empty()) {
        const int unitWidth = dc.GetTextExtent(unit).x;
        // Centred, half the scale radius above the middle: r = 99 and a scale radius of 89.1 put
        // it at 99 - 44 = 55.
        DrawText(dc, unit, r - unitWidth / 2, r - ClampToInt(scaleRadius) / 2,
                 GetColour(wxT("color extra unit"), *wxBLACK));
    }
}

void CircularGaugeControl::DrawMarker(wxDC& dc, MarkerClass marker, double angle, double markerLength)
{
    const int r = GetRadius();
    // Large dials get wider pens, so that the marks keep their weight against the face.
    const bool large = r >= 200;
    wxPen pen;
    switch (marker) {
    case MarkerClass::Thick:
        pen = MakePen(wxT("color marker thick"), *wxBLACK, large ? 5 : 3);
        break;
    case MarkerClass::Medium:
        pen = MakePen(wxT("color marker medium"), *wxBLACK, large ? 3 : 2);
        break;
    default:
        pen = MakePen(wxT("color marker thin"), kGrey, large ? 2 : 1);
        break;
    }
    dc.SetPen(pen);
    const double scaleRadius = GetLength(wxT("scale radius"), 0.9);
    // The inner end starts from the outer end's rounding, so the marker keeps its exact direction.
    wxRealPoint residual;
    const wxPoint outer = PolarToPoint(r, r, scaleRadius, angle, &residual);
    const wxPoint inner = PolarToPoint(r + residual.x, r + residual.y, scaleRadius - markerLength, angle);
    dc.DrawLine(outer, inner);
}

void CircularGaugeControl::DrawLabel(wxDC& dc, int lowestBottom)
{
    const int r = GetRadius();
    wxString first;
    wxString second;
    SplitAtMiddleBlank(m_properties.GetString(wxT("label"), wxString()), first, second);
    const wxColour colour = GetColour(wxT("color label"), *wxLIGHT_GREY);
    const wxSize firstSize = dc.GetTextExtent(first);
    // The default offset is 15 percent of the radius below the centre, 14 pixels at r = 99.
    const int y1 = r + m_properties.GetLong(wxT("label 1 vertical offset"), ClampToInt(std::trunc(r * 0.15)));
    DrawText(dc, first, r - firstSize.x / 2, y1, colour);
    if (second.empty())
        return;
    const wxSize secondSize = dc.GetTextExtent(second);
    int y2 = y1 + firstSize.y;
    // An explicit offset counts from directly below the first line and is not limited. Otherwise a
    // second line that would pass the limit moves up: at y 130 with height 15 and limit 140 it
    // goes to 125.
    if (m_properties.HasKey(wxT("label 2 vertical offset")))
        y2 += m_properties.GetLong(wxT("label 2 vertical offset"), 0);
    else if (y2 + secondSize.y > lowestBottom)
        y2 = lowestBottom - secondSize.y;
    DrawText(dc, second, r - secondSize.x / 2, y2, colour);
}

void CircularGaugeControl::DrawHub(wxDC& dc)
{
    const int r = GetRadius();
    // Without an outline the disks have exactly the radii computed below.
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxColour hub = GetColour(wxT("color center circle"), *wxBLACK);
    const int distance = ClampToInt(std::trunc(m_properties.GetDouble(wxT("pointer ring distance"), 0.05) * r));
    const int ringWidth = ClampToInt(std::trunc(m_properties.GetDouble(wxT("pointer ring width"), 0.02) * r));
    // At least 5 pixels, so that the hub stays visible on small dials.
    const int centre = std::max(ClampToInt(std::trunc(m_properties.GetDouble(wxT("center circle radius"), 0.04) * r)), 5);
    // The ring is a large disk with a smaller one in the background colour on top. With defaults
    // at r = 99 the radii are 10 and 9 around a centre of 5, which leaves a ring one pixel wide
    // and hides the pointer inside the gap.
    if (ringWidth > 0 && distance > 1) {
        dc.SetBrush(wxBrush(hub, wxBRUSHSTYLE_SOLID));
        dc.DrawCircle(r, r, centre + ringWidth + distance);
        dc.SetBrush(MakeBrush(wxT("color gauge background"), *wxWHITE));
        dc.DrawCircle(r, r, centre + distance);
    }
    dc.SetBrush(wxBrush(hub, wxBRUSHSTYLE_SOLID));
    dc.DrawCircle(r, r, centre);
}

} // namespace lmx
