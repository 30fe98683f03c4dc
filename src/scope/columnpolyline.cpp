#include "src/scope/columnpolyline.h"

#include "common.wx/lmxcolumnreduction.h"

#include <wx/brush.h>
#include <wx/graphics.h>

#include <algorithm>

namespace scope {

namespace {

// Reduces points[begin .. count) onto out; returns where the last column's run
// starts and how many points out held before it.
void ReduceFrom(const wxPoint* points, size_t begin, size_t count, std::vector<wxPoint>& out, size_t& lastRunStart,
                size_t& reducedBeforeLastRun)
{
    lastRunStart = begin;
    reducedBeforeLastRun = out.size();
    while (begin < count) {
        size_t end = begin + 1;
        while (end < count && points[end].x == points[begin].x)
            ++end;
        lastRunStart = begin;
        reducedBeforeLastRun = out.size();
        lmx::AppendColumnExtremes(points, begin, end, out);
        begin = end;
    }
}

} // namespace

const std::vector<wxPoint>& ReducedCurve::Update(const wxPoint* points, size_t count, const Key& key)
{
    size_t begin = 0;
    if (points == m_source && key == m_key && count >= m_count && m_count > 0) {
        // The last column may have grown: reduce it again with what is new.
        begin = m_lastRunStart;
        m_reduced.resize(m_reducedBeforeLastRun);
    } else {
        m_reduced.clear();
    }
    ReduceFrom(points, begin, count, m_reduced, m_lastRunStart, m_reducedBeforeLastRun);
    m_source = points;
    m_count = count;
    m_key = key;
    return m_reduced;
}

void DrawCrispLines(wxDC& dc, const wxPoint* points, size_t count, const wxPoint& offset)
{
    if (count < 2)
        return;
    wxGraphicsContext* context = dc.GetGraphicsContext();
    const wxAntialiasMode previous = context ? context->GetAntialiasMode() : wxANTIALIAS_NONE;
    if (context)
        context->SetAntialiasMode(wxANTIALIAS_NONE);
    dc.DrawLines(static_cast<int>(count), points, offset.x, offset.y);
    if (context)
        context->SetAntialiasMode(previous);
}

void DrawColumnCurve(wxDC& dc, const wxPoint* points, size_t count, const wxPoint& offset)
{
    bool sharedColumn = false;
    for (size_t i = 1; i < count && !sharedColumn; ++i)
        sharedColumn = points[i].x == points[i - 1].x;
    wxGraphicsContext* context = dc.GetGraphicsContext();
    if (!sharedColumn || !context) {
        DrawCrispLines(dc, points, count, offset);
        return;
    }
    std::vector<wxRect> spans;
    std::vector<wxPoint2DDouble> begins;
    std::vector<wxPoint2DDouble> ends;
    size_t first = 0;
    while (first < count) {
        size_t last = first;
        int low = points[first].y;
        int high = low;
        while (last + 1 < count && points[last + 1].x == points[first].x) {
            ++last;
            low = std::min(low, points[last].y);
            high = std::max(high, points[last].y);
        }
        if (last > first)
            spans.emplace_back(points[first].x + offset.x, low + offset.y, 1, high - low + 1);
        if (last + 1 < count) {
            begins.emplace_back(points[last].x + offset.x, points[last].y + offset.y);
            ends.emplace_back(points[last + 1].x + offset.x, points[last + 1].y + offset.y);
        }
        first = last + 1;
    }
    const wxAntialiasMode previous = context->GetAntialiasMode();
    context->SetAntialiasMode(wxANTIALIAS_NONE);
    if (!begins.empty())
        context->StrokeLines(begins.size(), begins.data(), ends.data());
    // Each span filled on its own: a lone rectangle is filled as a box, while
    // one path of all spans is first cut into boxes by a sweep that walks every
    // span still open at each row where one starts or ends, so it cost more the
    // taller the spans (a long recording's columns span more rows).
    context->SetBrush(wxBrush(dc.GetPen().GetColour()));
    context->SetPen(wxNullGraphicsPen);
    for (const wxRect& span : spans)
        context->DrawRectangle(span.x, span.y, span.width, span.height);
    context->SetPen(dc.GetPen());
    context->SetBrush(dc.GetBrush());
    context->SetAntialiasMode(previous);
}

} // namespace scope
