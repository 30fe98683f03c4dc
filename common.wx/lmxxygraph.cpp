#include "common.wx/lmxxygraph.h"

#include "common.wx/lmxcolumnreduction.h"
#include "common.wx/lmxdrawutil.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lmx {

namespace {

// Far enough outside any window to be clipped, near enough that drawing
// coordinates cannot overflow.
constexpr double kFarOutside = 1e6;

// Plain comparisons and a conversion that truncates: a curve maps every one
// of up to 100000 pairs on each paint.
int PixelOffset(double value)
{
    if (std::isnan(value) || value < -kFarOutside)
        return static_cast<int>(-kFarOutside);
    if (value > kFarOutside)
        return static_cast<int>(kFarOutside);
    return static_cast<int>(value);
}

int Scale(int length, double value, double minimum, double maximum)
{
    if (maximum == minimum)
        return PixelOffset(length * value);
    return PixelOffset(length * (value - minimum) / (maximum - minimum));
}

inline wxPoint MapPair(const wxRect& plot, const XYCurve& curve, double x, double y)
{
    const int px = plot.x + Scale(plot.width, x, curve.xMin, curve.xMax);
    const int py = plot.y + plot.height - Scale(plot.height, y, curve.yMin, curve.yMax) - 1;
    return wxPoint(px, py);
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
        m_points[index] = MapPair(m_rect, *m_curve, pair.x, pair.y);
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

// The segments and boxes a curve is drawn from.
struct ColumnShapes {
    std::vector<wxPoint2DDouble> begins;
    std::vector<wxPoint2DDouble> ends;
    std::vector<wxRect> boxes;
    // A curve reduced to four points a column, where it is drawn as one polyline.
    std::vector<wxPoint> reduced;
};

// Adds a column's span from row low to row high at column x. Stroked with
// round caps (the pen's default), the rows between its ends are covered
// wholly across the pen's width: those are filled as a box of whole pixels,
// which the rasteriser paints at once, and only the short pieces at its ends
// are stroked with the rest of the curve.
void AddSpan(int x, int low, int high, int width, ColumnShapes& shapes)
{
    if (high - low < 2) {
        shapes.begins.emplace_back(x, low);
        shapes.ends.emplace_back(x, high);
        return;
    }
    shapes.boxes.emplace_back(x - width / 2, low + 1, width, high - low - 1);
    shapes.begins.emplace_back(x, low);
    shapes.ends.emplace_back(x, low + 1);
    shapes.begins.emplace_back(x, high - 1);
    shapes.ends.emplace_back(x, high);
}

// Draws points[0 .. count) with the DC's pen as one shape: where several
// consecutive points share a pixel column, the line through them covers that
// column from their lowest to their highest point, so the column is drawn as
// that one span, and the lines between columns join each column's last point
// to the next one's first. With round caps and joins (the pen's default) that
// covers what the line through every point covers, while the rasteriser
// handles a few edges per column instead of three or more tall ones that turn
// back on each other. A curve with at most one point per column is one polyline.
void DrawThroughColumns(wxDC& dc, const wxPoint* points, size_t count, ColumnShapes& shapes)
{
    wxGraphicsContext* context = dc.GetGraphicsContext();
    const wxPen pen = dc.GetPen();
    if (!HasSharedColumn(points, count) || !context || pen.GetCap() != wxCAP_ROUND || pen.GetJoin() != wxJOIN_ROUND) {
        ReduceToColumnExtremes(points, count, shapes.reduced);
        dc.DrawLines(static_cast<int>(shapes.reduced.size()), shapes.reduced.data(), 0, 0);
        return;
    }
    const int width = std::max(1, pen.GetWidth());
    shapes.begins.clear();
    shapes.ends.clear();
    shapes.boxes.clear();
    ForEachColumnRun(points, count, [&](const ColumnRun& run) {
        // A lone point of a column lies on the lines that reach and leave it.
        if (run.last > run.first)
            AddSpan(points[run.first].x, run.low, run.high, width, shapes);
        if (run.last + 1 < count) {
            shapes.begins.emplace_back(points[run.last].x, points[run.last].y);
            shapes.ends.emplace_back(points[run.last + 1].x, points[run.last + 1].y);
        }
    });
    context->StrokeLines(shapes.begins.size(), shapes.begins.data(), shapes.ends.data());
    if (shapes.boxes.empty())
        return;
    const wxGraphicsPen strokePen = context->CreatePen(pen);
    context->SetPen(wxNullGraphicsPen);
    context->SetBrush(wxBrush(pen.GetColour()));
    for (const wxRect& box : shapes.boxes)
        context->DrawRectangle(box.x, box.y, box.width, box.height);
    context->SetPen(strokePen);
    context->SetBrush(dc.GetBrush());
}

// The curve as lines through its known points; a pair that is not a number
// leaves a gap, and a known point between two gaps is drawn as a dot. A long
// run costs about as much to draw as the plot has pixel columns.
void DrawKnownRuns(wxDC& dc, const PolygonEvaluator& evaluator, ColumnShapes& shapes)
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
            DrawThroughColumns(dc, evaluator.GetPoints() + first, static_cast<size_t>(end - first), shapes);
        first = end;
    }
}

} // namespace

wxPoint MapPairToPixel(const wxRect& plot, const XYCurve& curve, double x, double y)
{
    return MapPair(plot, curve, x, y);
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
    ColumnShapes shapes;
    for (const XYCurve& curve : m_curves) {
        evaluator.Attach(&curve);
        if (!curve.pairs.Process(evaluator) || evaluator.GetCount() == 0)
            continue;
        dc.SetPen(wxPen(curve.colour, curve.width, wxPENSTYLE_SOLID));
        DrawKnownRuns(dc, evaluator, shapes);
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
