/*
 * Plots up to four pairs of parameter values against each other as they change. Each tick of the
 * sampling timer requests the values from the document and then adds one point per pair, directly
 * or, for slow timers, through a one-shot timer. Pausing stops new points but not the requests.
 * The sampling timer starts only after the graph, ranges and handlers are ready.
 */
#include "src/cockpit/controlitemxytimegraph.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/graphitemsupport.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxxygraph.h"
#include "core/lmclocale.h"

#include <cmath>

namespace {

// The "value" of the parameter as a double; NaN when it has none.
double ValueOrNaN(InverterDocument& doc, lmx::ParameterId id)
{
    // NaN keeps a missing value distinct from a real 0.
    return doc.GetPropertyValue(id, lmx::kKeyValue, lm::Variant()).GetDouble(std::nan(""));
}

} // namespace

wxIMPLEMENT_CLASS(ControlItemXYTimeGraph, ControlItem);

ControlItemXYTimeGraph::ControlItemXYTimeGraph(const lmx::PropertyMap& attributes, InverterDocument* doc,
                                               wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style, const wxString& name)
    : ControlItem(attributes, doc, parent, id, lmx::GetPosition(attributes, pos, wxT("x"), wxT("y")),
                  lmx::GetSize(attributes, size, wxT("width"), wxT("height")), style, name),
      m_timer(this, graphitem::kSamplingTimerId),
      m_deferredReading(this, graphitem::kDeferredReadingId)
{
    for (unsigned n = 0; n < kPairCount; ++n) {
        // Pair 0 reads "x1id" and "y1id". A missing attribute gives id 0, and ReadPairs skips a
        // pair whose x parameter does not exist.
        m_pairs[n].x = attributes.GetULong(wxString::Format(wxT("x%uid"), n + 1), 0);
        m_pairs[n].y = attributes.GetULong(wxString::Format(wxT("y%uid"), n + 1), 0);
    }
    if (!doc) {
        SetErrorText(GetApplicationText(wxT("E1007")));
        return;
    }
    lm::ScopedCLocale cLocale(LC_ALL);
    m_graph = new lmx::XYGraphControl(this, wxID_ANY, wxString(), wxPoint(0, 0), GetSize(),
                                      graphitem::GraphStyle(*this), wxT("XYGraphControl"));
    m_graph->SetCurveCapacity(graphitem::CappedPairCount(attributes.GetULong(wxT("samples"), 0)));
    graphitem::TakeBackground(*m_graph, *this);
    graphitem::DressCurves(*m_graph, attributes);
    const double xMin = attributes.GetDouble(wxT("xmin"), 0.0);
    const double xMax = attributes.GetDouble(wxT("xmax"), 1.0);
    const double yMin = attributes.GetDouble(wxT("ymin"), 0.0);
    const double yMax = attributes.GetDouble(wxT("ymax"), 1.0);
    // Pairs 3 and 4 are sampled like pairs 1 and 2, so their curves share the ranges.
    for (unsigned curve = 0; curve < kPairCount; ++curve)
        m_graph->SetRanges(curve, xMin, yMin, xMax, yMax);

    // A missing attribute arrives as -1.0 and passes through the same check as a written period,
    // before it is converted to a timer interval.
    const double period = attributes.GetDouble(wxT("samplingRate"), -1.0);
    if (!graphitem::IsUsableSamplingPeriod(period)) {
        const lmx::ResText* error = FindApplicationText(wxT("E1009"));
        // If the text table has no such entry, the bare code is shown instead.
        SetErrorText(error ? error->Format(wxT("samplingRate")) : wxString(wxT("E1009")));
        return;
    }
    Bind(wxEVT_TIMER, &ControlItemXYTimeGraph::OnTimer, this, graphitem::kSamplingTimerId);
    Bind(wxEVT_TIMER, &ControlItemXYTimeGraph::OnDeferredReading, this, graphitem::kDeferredReadingId);
    Bind(wxEVT_CONTEXT_MENU, &ControlItemXYTimeGraph::OnContextMenu, this);
    Bind(wxEVT_MENU, &ControlItemXYTimeGraph::OnPause, this, graphitem::kPauseCommandId);
    // Started last: the error returns above leave the item without a running timer, and no tick
    // can meet a missing graph.
    m_timer.Start(graphitem::TimerIntervalMs(period), wxTIMER_CONTINUOUS);
    SetCreated();
}

ControlItemXYTimeGraph::~ControlItemXYTimeGraph()
{
    // Both timers send their events to this item, so neither may fire once its destruction has
    // begun.
    m_timer.Stop();
    m_deferredReading.Stop();
}

void ControlItemXYTimeGraph::OnTimer(wxTimerEvent&)
{
    InverterDocument* doc = GetDocument();
    if (!doc)
        return;
    // Requested before the pause check, so the document's values are kept current while the graph
    // stands still.
    for (const PairIds& pair : m_pairs) {
        doc->RequestValue(pair.x);
        doc->RequestValue(pair.y);
    }
    if (m_paused)
        return;
    // A slow timer's reading waits for the replies without blocking the window.
    if (m_timer.GetInterval() > kSlowTimerMs) {
        // A wait already running is left alone; starting it again on each tick could postpone the
        // reading over and over.
        if (!m_deferredReading.IsRunning())
            m_deferredReading.StartOnce(kDeferredReadingMs);
        return;
    }
    // A fast timer does not wait for replies: it draws what the document holds now, which may stem
    // from an earlier request.
    ReadPairs();
}

void ControlItemXYTimeGraph::OnDeferredReading(wxTimerEvent&)
{
    // Checked again because the document may have gone or the graph been paused during the wait.
    // ReadPairs relies on its callers for a non-null document.
    if (GetDocument() && !m_paused)
        ReadPairs();
}

void ControlItemXYTimeGraph::ReadPairs()
{
    InverterDocument* doc = GetDocument();
    if (!m_graph)
        return;
    for (unsigned curve = 0; curve < kPairCount; ++curve) {
        // Only x decides whether a pair is drawn. If y has no usable value, the point is still
        // added, with NaN as its y.
        if (!doc->ParameterExists(m_pairs[curve].x))
            continue;
        const double y = ValueOrNaN(*doc, m_pairs[curve].y);
        m_graph->AddPoint(curve, ValueOrNaN(*doc, m_pairs[curve].x), y);
    }
    m_graph->Refresh(true);
}

void ControlItemXYTimeGraph::OnContextMenu(wxContextMenuEvent&)
{
    graphitem::ShowPauseMenu(*this, m_paused);
}

void ControlItemXYTimeGraph::OnPause(wxCommandEvent&)
{
    // The new state takes effect at the next tick, and also stops a deferred reading that is still
    // waiting.
    m_paused = graphitem::TogglePause(m_paused, m_graph);
}

void ControlItemXYTimeGraph::ApplyScale(double scale, int originX, int originY)
{
    // The item must have its new size before the graph is fitted to it.
    ControlItem::ApplyScale(scale, originX, originY);
    graphitem::FitGraph(*this, m_graph);
}

namespace {
const ControlItemFactoryOf<ControlItemXYTimeGraph> g_xyTimeGraphFactory(wxT("XYTimeGraph"));
} // namespace
