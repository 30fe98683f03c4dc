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

namespace {

// Whether the line from a to b reaches a shown column.
bool LineReaches(const wxPoint& a, const wxPoint& b, const ShownColumns& shown)
{
    return std::max(a.x, b.x) >= shown.first && std::min(a.x, b.x) <= shown.last;
}

bool ColumnShown(int x, const ShownColumns& shown) { return x >= shown.first && x <= shown.last; }

} // namespace

size_t DrawColumnCurve(wxDC& dc, const wxPoint* points, size_t count, const wxPoint& offset,
                       const ShownColumns& shown)
{
    wxGraphicsContext* context = dc.GetGraphicsContext();
    if (!lmx::HasSharedColumn(points, count) || !context) {
        DrawCrispLines(dc, points, count, offset);
        return count;
    }
    std::vector<wxRect> spans;
    std::vector<wxPoint2DDouble> begins;
    std::vector<wxPoint2DDouble> ends;
    size_t drawn = 0;
    lmx::ForEachColumnRun(points, count, [&](const lmx::ColumnRun& run) {
        const bool span = run.last > run.first && ColumnShown(points[run.first].x, shown);
        if (span)
            spans.emplace_back(points[run.first].x + offset.x, run.low + offset.y, 1, run.high - run.low + 1);
        const bool line = run.last + 1 < count && LineReaches(points[run.last], points[run.last + 1], shown);
        if (line) {
            const wxPoint& from = points[run.last];
            const wxPoint& to = points[run.last + 1];
            begins.emplace_back(from.x + offset.x, from.y + offset.y);
            ends.emplace_back(to.x + offset.x, to.y + offset.y);
        }
        drawn += span || line;
    });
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
    return drawn;
}

} // namespace scope
