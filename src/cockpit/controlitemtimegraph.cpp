/*
 * Records up to four parameters over time and can draw the mean of each as a dashed line and write
 * it to another parameter. Requests go out for the values and then for the cycle-end parameter,
 * whose notification leads through Sample to TakeSample. That adds the points, moves the visible
 * window and writes the means. Two further parameters may set the time span and pause the
 * recording; while paused, neither requests nor samples are made.
 */
#include "src/cockpit/controlitemtimegraph.h"

#include "src/base/backgroundreport.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/graphitemsupport.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxparameterkeys.h"
#include "core/lmclocale.h"

#include <wx/dc.h>
#include <wx/time.h>
#include <wx/textctrl.h>

#include <cmath>

// ---- XYGraphWithMeanValue ----

XYGraphWithMeanValue::XYGraphWithMeanValue(wxWindow* parent, wxWindowID id, const wxString& label,
                                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : lmx::XYGraphControl(parent, id, label, pos, size, style, name)
{
}

void XYGraphWithMeanValue::EnableMeanLine(unsigned curve)
{
    if (curve < kCurveCount)
        m_means[curve].line = true;
}

void XYGraphWithMeanValue::SetMeanRange(unsigned curve, unsigned first, unsigned last)
{
    if (curve >= kCurveCount)
        return;
    m_means[curve].first = first;
    m_means[curve].last = last;
}

double XYGraphWithMeanValue::GetMean(unsigned curve, double defaultValue) const
{
    // A curve beyond the last gives NaN and not defaultValue, which is only handed on to the
    // curve's pairs.
    if (curve >= kCurveCount)
        return std::nan("");
    return GetCurve(curve)->pairs.GetMeanY(m_means[curve].first, m_means[curve].last, defaultValue);
}

double XYGraphWithMeanValue::GetSampleX(unsigned index, double defaultValue) const
{
    return GetCurve(0)->pairs.GetX(index, defaultValue);
}

wxRect XYGraphWithMeanValue::Draw(wxDC& dc)
{
    const wxRect plot = lmx::XYGraphControl::Draw(dc);
    // One pixel wider and higher than the plot, so that a line on its right or lower edge is not
    // clipped away.
    wxDCClipper clip(dc, wxRect(plot.x, plot.y, plot.width + 1, plot.height + 1));
    for (unsigned curve = 0; curve < kCurveCount; ++curve) {
        wxPoint from;
        wxPoint to;
        // The default is NaN here, where WriteMeans uses 0, so a range without a mean can be told
        // apart from a true mean of 0.
        if (!m_means[curve].line || !graphitem::MeanLine(plot, *GetCurve(curve), GetMean(curve, std::nan("")), from, to))
            continue;
        dc.SetPen(wxPen(GetCurve(curve)->colour, GetCurve(curve)->width, wxPENSTYLE_SHORT_DASH));
        dc.DrawLine(from, to);
    }
    return plot;
}

// ---- ControlItemTimeGraph ----

wxIMPLEMENT_CLASS(ControlItemTimeGraph, ControlItem);

ControlItemTimeGraph::ControlItemTimeGraph(const lmx::PropertyMap& attributes, InverterDocument* doc,
                                           wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                           long style, const wxString& name)
    : ControlItem(attributes, doc, parent, id, lmx::GetPosition(attributes, pos, wxT("x"), wxT("y")),
                  lmx::GetSize(attributes, size, wxT("width"), wxT("height")), style, name),
      m_timer(this, graphitem::kSamplingTimerId),
      m_deferredReading(this, graphitem::kDeferredReadingId),
      m_clock([] { return lmx::ClockNowMs(); })
{
    // The attributes count from 1 and the arrays from 0: id1 and idmean1 fill index 0, id4 and
    // idmean4 index 3. A mean id of 0 means that the curve has no mean.
    for (unsigned n = 0; n < 4; ++n) {
        const wxString number = wxString::Format(wxT("%u"), n + 1);
        m_valueIds[n] = attributes.GetULong(wxT("id") + number, 0);
        m_meanIds[n] = attributes.GetULong(wxT("idmean") + number, 0);
    }
    m_timeSpanId = attributes.GetULong(wxT("idTime"), 0);
    m_controlId = attributes.GetULong(wxT("idControl"), 0);
    if (!doc) {
        SetErrorText(GetApplicationText(wxT("E1007")));
        return;
    }
    // Checked before any listener, window or timer exists, so a refused item never takes a sample.
    if (RefuseManualControlMean(attributes))
        return;
    // Holds until the constructor ends, so that numbers in the attributes are read with a decimal
    // point whatever locale the user has.
    lm::ScopedCLocale cLocale(LC_ALL);
    m_samplingPeriod = graphitem::TimeGraphSamplingPeriod(attributes);
    if (m_timeSpanId != 0) {
        // The span held so far is the default, so a missing property does not turn it into 0.
        m_timeSpan = graphitem::CheckedTimeSpan(doc->GetPropertyDouble(m_timeSpanId, lmx::kKeyValue, m_timeSpan),
                                                m_timeSpan);
        doc->RegisterListener(this, ChangeNotificationId, m_timeSpanId);
    }
    if (m_controlId != 0) {
        m_paused = !doc->GetPropertyBool(m_controlId, lmx::kKeyValue, m_paused);
        doc->RegisterListener(this, ChangeNotificationId, m_controlId);
    }
    m_graph = new XYGraphWithMeanValue(this, wxID_ANY, wxString(), wxPoint(0, 0), GetSize(),
                                       graphitem::GraphStyle(*this), wxT("XYGraphControl"));
    m_graph->SetCurveCapacity(graphitem::CurveCapacity(m_timeSpan, m_samplingPeriod));
    for (unsigned n = 0; n < 4; ++n) {
        if (m_meanIds[n] != 0)
            m_graph->EnableMeanLine(n);
    }
    graphitem::TakeBackground(*m_graph, *this);
    graphitem::DressCurves(*m_graph, attributes);

    Bind(wxEVT_TEXT_ENTER, &ControlItemTimeGraph::OnSampleTrigger, this, SampleNotificationId);
    Bind(wxEVT_TEXT_ENTER, &ControlItemTimeGraph::OnParameterChanged, this, ChangeNotificationId);
    Bind(wxEVT_TIMER, &ControlItemTimeGraph::OnTimer, this, graphitem::kSamplingTimerId);
    Bind(wxEVT_TIMER, &ControlItemTimeGraph::OnDeferredReading, this, graphitem::kDeferredReadingId);
    Bind(wxEVT_CONTEXT_MENU, &ControlItemTimeGraph::OnContextMenu, this);
    Bind(wxEVT_MENU, &ControlItemTimeGraph::OnPause, this, graphitem::kPauseCommandId);
    // The sample trigger is registered only now that the graph and the handlers exist, since a
    // notification leads straight to drawing.
    doc->RegisterListener(this, SampleNotificationId, kCycleEndId);
    // Without this attribute the item runs no timer of its own and asks for samples only when
    // RequestValue is called.
    if (attributes.HasKey(wxT("samplingRate")))
        m_timer.Start(graphitem::TimerIntervalMs(m_samplingPeriod), wxTIMER_CONTINUOUS);
    SetCreated();
}

// Every sample writes the means: a mean sent to a manual-control value would
// switch it on the drive (a set-point, a run command) without the user.
bool ControlItemTimeGraph::RefuseManualControlMean(const lmx::PropertyMap& attributes)
{
    for (unsigned n = 0; n < 4; ++n) {
        if (!controlitem::IsManualControlId(m_meanIds[n]))
            continue;
        const wxString key = wxString::Format(wxT("idmean%u"), n + 1);
        // The message quotes the id as the attributes write it, for instance in hexadecimal, so
        // that it can be found there; the parsed number is only the fallback.
        const wxString asWritten = attributes.GetString(key, wxString::Format(wxT("%u"), m_meanIds[n]));
        SetErrorText(graphitem::InvalidAttributeText(wxT("TimeGraph"), key, asWritten));
        return true;
    }
    return false;
}

ControlItemTimeGraph::~ControlItemTimeGraph()
{
    // Both timers send their events to this item, so they are stopped before its parts are
    // destroyed.
    m_timer.Stop();
    m_deferredReading.Stop();
}

void ControlItemTimeGraph::RequestValue()
{
    // While the item's own timer runs, it sets the pace, and a request from outside would add
    // samples between its ticks.
    if (!m_timer.IsRunning())
        RequestSamples();
}

void ControlItemTimeGraph::RequestSamples()
{
    InverterDocument* doc = GetDocument();
    if (!doc || m_paused)
        return;
    for (lmx::ParameterId id : m_valueIds)
        doc->RequestValue(id);
    // Asked for after the values, because its notification is what triggers the sample.
    doc->RequestValue(kCycleEndId);
}

void ControlItemTimeGraph::Sample()
{
    if (!GetDocument() || m_paused)
        return;
    // A slow timer's reading waits for the replies without blocking the window.
    if (m_timer.IsRunning() && m_timer.GetInterval() > kSlowTimerMs) {
        // A reading that already waits is left alone: starting it again would restart the delay,
        // and triggers in quick succession could put it off without end.
        if (!m_deferredReading.IsRunning())
            m_deferredReading.StartOnce(kDeferredReadingMs);
        return;
    }
    TakeSample();
}

void ControlItemTimeGraph::OnDeferredReading(wxTimerEvent&)
{
    // Checked again, since a pause may have begun or the document may have gone while the reading
    // waited.
    if (GetDocument() && !m_paused)
        TakeSample();
}

// The document is used without a check: both callers, Sample and OnDeferredReading, make sure that
// there is one and that the graph is not paused.
void ControlItemTimeGraph::TakeSample()
{
    InverterDocument* doc = GetDocument();
    if (!m_graph)
        return;
    const int64_t now = m_clock();
    // The first sample after a start or restart sets the zero of the time axis and shows x from 0
    // to 1, which is one time span.
    if (!m_started) {
        m_started = true;
        m_startMs = now;
        for (unsigned n = 0; n < 4; ++n)
            m_graph->SetRanges(n, 0.0, 0.0, 1.0, 1.0);
        m_windowStart = 0;
    }
    const double x = graphitem::TimeAxisX(now - m_startMs, m_timeSpan);
    for (unsigned n = 0; n < 4; ++n) {
        const lmx::ParameterId id = m_valueIds[n];
        if (!doc->ParameterExists(id))
            continue;
        m_graph->AddPoint(n, x, doc->GetPropertyDouble(id, lmx::kKeyValue, 0.0));
        // The limits are read with each sample, so a changed scale takes effect at the next one.
        m_graph->SetYRange(n, doc->GetPropertyDouble(id, wxT("scale_lo"), 0.0),
                           doc->GetPropertyDouble(id, wxT("scale_hi"), 0.0));
        // The visible range is always 1 wide. Up to x = 1 it stays at 0 to 1; a sample at x = 1.3
        // moves it to 0.3 to 1.3, which puts the newest point on the right edge.
        if (x > 1.0)
            m_graph->SetXRange(n, x - 1.0, x);
    }
    // Moves on from the previous start, which a restart has set back to 0.
    m_windowStart = graphitem::AdvanceWindowStart(m_graph->GetCurve(0)->pairs, m_windowStart, x);
    for (unsigned n = 0; n < 4; ++n)
        m_graph->SetMeanRange(n, m_windowStart, graphitem::kToLastPair);
    // Has to follow SetMeanRange, since GetMean averages over that range; the mean written
    // includes the points just added.
    WriteMeans();
    m_graph->Refresh(true);
}

void ControlItemTimeGraph::WriteMeans()
{
    InverterDocument* doc = GetDocument();
    for (unsigned n = 0; n < 4; ++n) {
        if (m_meanIds[n] == 0)
            continue;
        // A mean its parameter cannot take is skipped; the first such mean of each is reported.
        const int result = doc->SetParameterProperty(m_meanIds[n], lmx::kKeyValue,
                                                     lm::Variant(m_graph->GetMean(n, 0.0)), true, nullptr, -1);
        if (result == InverterDocument::ErrorInvalidValue && !m_meanRefusalShown[n]) {
            m_meanRefusalShown[n] = true;
            // The means are written on the graph's own timer, perhaps while a dialog runs.
            ReportInBackground(this, doc->GetParameterErrorText(result, m_meanIds[n]));
        }
    }
}

void ControlItemTimeGraph::OnSampleTrigger(wxCommandEvent&)
{
    Sample();
}

void ControlItemTimeGraph::OnParameterChanged(wxCommandEvent& event)
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_graph)
        return;
    // Both parameters share one notification, and the id in the event tells them apart. One
    // parameter named for both roles passes through both blocks.
    const auto id = static_cast<lmx::ParameterId>(event.GetInt());
    if (m_timeSpanId != 0 && id == m_timeSpanId) {
        m_timeSpan = graphitem::CheckedTimeSpan(doc->GetPropertyDouble(m_timeSpanId, lmx::kKeyValue, m_timeSpan),
                                                m_timeSpan);
        m_graph->SetCurveCapacity(graphitem::CurveCapacity(m_timeSpan, m_samplingPeriod));
        // Makes the next sample begin a new time axis, measured with the new span.
        m_started = false;
    }
    if (m_controlId != 0 && id == m_controlId) {
        m_paused = !doc->GetPropertyBool(m_controlId, lmx::kKeyValue, m_paused);
        m_graph->SetMarkLastPoint(!m_paused);
        // Resuming through the parameter clears the curves and starts the axis anew, unlike
        // OnPause, which carries on with the old axis.
        if (!m_paused) {
            m_graph->ClearCurves();
            m_started = false;
        }
        m_graph->Refresh(true);
    }
    // Takes a reading at once where possible; while paused, Sample returns without one.
    Sample();
}

void ControlItemTimeGraph::OnTimer(wxTimerEvent&)
{
    RequestSamples();
}

void ControlItemTimeGraph::OnContextMenu(wxContextMenuEvent&)
{
    // With a control parameter the pause follows that parameter, so no menu is offered that could
    // contradict it.
    if (m_controlId == 0)
        graphitem::ShowPauseMenu(*this, m_paused);
}

void ControlItemTimeGraph::OnPause(wxCommandEvent&)
{
    // The time axis, its start and the window start stay as they are.
    m_paused = graphitem::TogglePause(m_paused, m_graph);
}

void ControlItemTimeGraph::ApplyScale(double scale, int originX, int originY)
{
    // The item takes its new size first, because the graph is then fitted to it.
    ControlItem::ApplyScale(scale, originX, originY);
    graphitem::FitGraph(*this, m_graph);
}

namespace {
const ControlItemFactoryOf<ControlItemTimeGraph> g_timeGraphFactory(wxT("TimeGraph"));
} // namespace
