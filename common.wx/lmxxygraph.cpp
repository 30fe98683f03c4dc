#include "common.wx/lmxxygraph.h"

#include "common.wx/lmxdrawutil.h"

#include <wx/dcclient.h>

#include <cmath>
#include <vector>

namespace lmx {

namespace {

// Far enough outside any window to be clipped, near enough that drawing
// coordinates cannot overflow.
constexpr double kFarOutside = 1e6;

int PixelOffset(double value)
{
    if (std::isnan(value))
        return static_cast<int>(-kFarOutside);
    return static_cast<int>(std::trunc(std::fmax(-kFarOutside, std::fmin(kFarOutside, value))));
}

int Scale(int length, double value, double minimum, double maximum)
{
    if (maximum == minimum)
        return PixelOffset(length * value);
    return PixelOffset(length * (value - minimum) / (maximum - minimum));
}

// Receives a curve's pairs one by one and turns them into pixels.
class PolygonEvaluator : public lm::DoubleValuePairProcessor {
public:
    explicit PolygonEvaluator(unsigned capacity) : m_capacity(capacity), m_points(capacity), m_known(capacity) {}

    void Attach(const XYCurve* curve)
    {
        m_curve = curve;
        m_count = 0;
    }
    void SetRect(const wxRect& rect) { m_rect = rect; }

    bool Process(uint32_t index, uint32_t /*count*/, const lm::DoubleValuePair& pair) override
    {
        if (m_points.empty() || !m_curve)
            return false;
        if (index >= m_capacity)
            return true;
        m_count = static_cast<int>(index) + 1;
        m_points[index] = MapPairToPixel(m_rect, *m_curve, pair.x, pair.y);
        m_known[index] = !std::isnan(pair.x) && !std::isnan(pair.y);
        return true;
    }

    int GetCount() const { return m_count; }
    const wxPoint* GetPoints() const { return m_points.data(); }
    // A pair with a coordinate that is not a number has no place on the plot.
    bool IsKnown(int index) const { return m_known[index]; }
    bool IsLastPointKnown() const { return m_count > 0 && m_known[m_count - 1]; }
    wxPoint GetLastPoint() const { return m_count > 0 ? m_points[m_count - 1] : wxPoint(0, 0); }

private:
    const XYCurve* m_curve = nullptr;
    int m_count = 0;
    unsigned m_capacity;
    std::vector<wxPoint> m_points;
    std::vector<char> m_known;
    wxRect m_rect;
};

// The curve as lines through its known points; a pair that is not a number
// leaves a gap, and a known point between two gaps is drawn as a dot.
void DrawKnownRuns(wxDC& dc, const PolygonEvaluator& evaluator)
{
    const int count = evaluator.GetCount();
    int first = 0;
    while (first < count) {
        while (first < count && !evaluator.IsKnown(first))
            ++first;
        int end = first;
        while (end < count && evaluator.IsKnown(end))
            ++end;
        if (end - first == 1)
            dc.DrawPoint(evaluator.GetPoints()[first]);
        else if (end - first > 1)
            dc.DrawLines(end - first, evaluator.GetPoints() + first, 0, 0);
        first = end;
    }
}

} // namespace

wxPoint MapPairToPixel(const wxRect& plot, const XYCurve& curve, double x, double y)
{
    const int px = plot.x + Scale(plot.width, x, curve.xMin, curve.xMax);
    const int py = plot.y + plot.height - Scale(plot.height, y, curve.yMin, curve.yMax) - 1;
    return wxPoint(px, py);
}

wxIMPLEMENT_DYNAMIC_CLASS(XYGraphControl, wxWindow);

wxBEGIN_EVENT_TABLE(XYGraphControl, wxWindow)
    EVT_PAINT(XYGraphControl::OnPaint)
    EVT_SIZE(XYGraphControl::OnSize)
    EVT_ERASE_BACKGROUND(XYGraphControl::OnEraseBackground)
wxEND_EVENT_TABLE()

XYGraphControl::XYGraphControl(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
{
    if (!parent)
        return;
    m_transparent = (style & wxTRANSPARENT_WINDOW) != 0;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style, name);
    SetLabel(label);
}

void XYGraphControl::SetMarkLastPoint(int flag)
{
    m_markLastPoint = flag;
}

void XYGraphControl::ClearCurves()
{
    for (XYCurve& curve : m_curves)
        curve.pairs.Free();
}

void XYGraphControl::SetCurveCapacity(unsigned capacity)
{
    for (XYCurve& curve : m_curves)
        curve.pairs.SetCapacity(capacity);
}

void XYGraphControl::SetBorderColour(const wxColour& colour)
{
    m_borderColour = colour;
}

void XYGraphControl::SetGridColour(const wxColour& colour)
{
    m_gridColour = colour;
}

void XYGraphControl::SetGridCount(int count)
{
    m_gridCount = count;
}

void XYGraphControl::SetRanges(unsigned curve, double xMin, double yMin, double xMax, double yMax)
{
    SetXRange(curve, xMin, xMax);
    SetYRange(curve, yMin, yMax);
}

void XYGraphControl::SetXRange(unsigned curve, double minimum, double maximum)
{
    if (XYCurve* c = Curve(curve)) {
        c->xMin = minimum;
        c->xMax = maximum;
    }
}

void XYGraphControl::SetYRange(unsigned curve, double minimum, double maximum)
{
    if (XYCurve* c = Curve(curve)) {
        c->yMin = minimum;
        c->yMax = maximum;
    }
}

void XYGraphControl::SetCurveColour(unsigned curve, const wxColour& colour)
{
    if (XYCurve* c = Curve(curve))
        c->colour = colour;
}

void XYGraphControl::SetCurveWidth(unsigned curve, int width)
{
    if (XYCurve* c = Curve(curve))
        c->width = width;
}

void XYGraphControl::AddPoint(unsigned curve, double x, double y)
{
    if (XYCurve* c = Curve(curve))
        c->pairs.Add(x, y);
}

wxRect XYGraphControl::Draw(wxDC& dc)
{
    dc.SetFont(GetFont());
    dc.SetPen(wxPen(m_borderColour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    const wxRect client(GetClientAreaOrigin(), GetClientSize());
    dc.DrawRectangle(client);

    wxRect plot = client;
    plot.Inflate(-5, -5);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (m_gridCount != 0) {
        dc.SetPen(wxPen(m_gridColour, 1, wxPENSTYLE_SOLID));
        DrawGrid(dc, plot, m_gridCount, m_gridCount);
    }
    wxDCClipper clip(dc, plot);
    DeflateRect(plot, 0, 0, 1, 1);

    PolygonEvaluator evaluator(m_curves[0].pairs.GetCapacity());
    evaluator.SetRect(plot);
    for (const XYCurve& curve : m_curves) {
        evaluator.Attach(&curve);
        if (!curve.pairs.Process(evaluator) || evaluator.GetCount() == 0)
            continue;
        dc.SetPen(wxPen(curve.colour, curve.width, wxPENSTYLE_SOLID));
        DrawKnownRuns(dc, evaluator);
        if (m_markLastPoint && evaluator.IsLastPointKnown())
            DrawCross(dc, evaluator.GetLastPoint());
    }
    return plot;
}

void XYGraphControl::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    Draw(dc);
}

void XYGraphControl::OnSize(wxSizeEvent& /*event*/)
{
    Refresh(true);
}

} // namespace lmx
