/*
 * Holds the arithmetic and window handling shared by the cockpit's curve items, as free functions
 * that keep no state between calls. Periods and time spans are checked first, and the timer
 * interval, curve size and axis positions are then derived from them. On the time axis one time
 * span is 1 unit wide, so the visible part is the last unit up to the newest sample.
 */
#include "src/cockpit/graphitemsupport.h"

#include "src/cockpit/controlitem.h"
#include "src/documents/errortexts.h"

#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxrestext.h"

#include <climits>
#include <cmath>

namespace graphitem {

namespace {

lmx::ResTextMenu g_textPause(wxT("TimeGraph"), wxT("Pause"), wxT("&Pause"));
lmx::ResTextMenu g_textPauseHelp(wxT("TimeGraph"), wxT("Pause.help"), wxT("Pause sampling"));

// The index is not checked: it must be below kCurveCount, as it is in DressCurves.
const wxColour& DefaultCurveColour(unsigned curve)
{
    static const wxColour* const colours[lmx::XYGraphControl::kCurveCount] = {wxRED, wxBLUE, wxGREEN, wxBLACK};
    return *colours[curve];
}

} // namespace

wxString InvalidAttributeText(const wxString& control, const wxString& key, const wxString& text)
{
    const lmx::ResText* error = FindApplicationText(wxT("E1006"));
    return error ? error->Format(control, key, text) : wxString(wxT("E1006"));
}

bool IsUsableSamplingPeriod(double period)
{
    // Infinity would pass the comparison alone, so finiteness is tested as well.
    return std::isfinite(period) && period >= kMinSamplingPeriod;
}

double TimeGraphSamplingPeriod(const lmx::PropertyMap& attributes)
{
    const double period = attributes.GetDouble(wxT("samplingRate"), kDefaultSamplingPeriod);
    return IsUsableSamplingPeriod(period) ? period : kDefaultSamplingPeriod;
}

double CheckedTimeSpan(double candidate, double present)
{
    // TimeAxisX and CurveCapacity work with the span as a divisor or dividend, so zero, negative
    // and non-finite candidates are turned away here.
    return std::isfinite(candidate) && candidate > 0.0 ? candidate : present;
}

uint32_t CurveCapacity(double timeSpan, double period)
{
    const double pairs = timeSpan / period;
    // Written as a negation so that NaN, which fails every comparison, also gives 0. A span of 10
    // with a period of 0.05 gives 200 pairs.
    if (!(pairs >= 1.0))
        return 0;
    // Tested before the cast, because converting a double that is too large for the integer type
    // is undefined. A span of 200 with a period of 0.001 would need 200000 pairs and gets 100000.
    if (pairs >= kMaxPairs)
        return kMaxPairs;
    return static_cast<uint32_t>(pairs);
}

uint32_t CappedPairCount(uint32_t count)
{
    return count < kMaxPairs ? count : kMaxPairs;
}

int TimerIntervalMs(double period)
{
    // A period of 0.0025 gives 2.5 and so 2 ms; 0.0004 gives 0, which is raised to 1 below.
    const double ms = std::trunc(period * 1000.0);
    if (!(ms >= 1.0))
        return 1;
    if (ms >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(ms);
}

double TimeAxisX(int64_t elapsedMs, double timeSpan)
{
    // With a time span of 10, a sample after 2500 ms lies at 0.25 and one after 15000 ms at 1.5.
    return static_cast<double>(elapsedMs) * 0.001 / timeSpan;
}

uint32_t AdvanceWindowStart(const lm::DoubleValuePairArray& curve, uint32_t windowStart, double x)
{
    if (windowStart > 0)
        --windowStart;
    const uint32_t count = curve.GetCount();
    // Behind the stored pairs only after the curves were cleared: search them all.
    if (windowStart > count)
        windowStart = 0;
    // Relies on x rising along the curve. For stored x values 0.2, 0.4 and 0.6 and a new x of 1.5,
    // the left edge is 0.5 and the search stops at index 2.
    while (windowStart < count && x - 1.0 > curve.GetX(windowStart, 0.0))
        ++windowStart;
    return windowStart;
}

bool MeanLine(const wxRect& plot, const lmx::XYCurve& curve, double mean, wxPoint& from, wxPoint& to)
{
    // NaN is passed as the answer for an empty curve, so the test below covers that case too.
    const double newest = curve.pairs.GetMaxX(std::nan(""));
    if (std::isnan(mean) || std::isnan(newest))
        return false;
    // The graph's own mapping: a range whose ends are equal divides nothing by zero.
    to = lmx::MapPairToPixel(plot, curve, newest, mean);
    from = wxPoint(plot.x, to.y);
    return true;
}

void DressCurves(lmx::XYGraphControl& graph, const lmx::PropertyMap& attributes)
{
    for (unsigned curve = 0; curve < lmx::XYGraphControl::kCurveCount; ++curve) {
        // Curves count from 0 but attribute names from 1: curve 0 takes "color1" and "width1".
        const wxString n = wxString::Format(wxT("%u"), curve + 1);
        graph.SetCurveColour(curve, attributes.GetColour(wxT("color") + n, DefaultCurveColour(curve)));
        graph.SetCurveWidth(curve, attributes.GetLong(wxT("width") + n, 1));
    }
    graph.SetBorderColour(attributes.GetColour(wxT("bordercolor"), *wxBLACK));
}

long GraphStyle(const ControlItem& item)
{
    return item.IsTransparent() ? wxTRANSPARENT_WINDOW : 0;
}

void TakeBackground(lmx::XYGraphControl& graph, const ControlItem& item)
{
    if (item.GetBackgroundColour().IsOk())
        graph.SetBackgroundColour(item.GetBackgroundColour());
}

void FitGraph(wxWindow& item, wxWindow* graph)
{
    if (!graph)
        return;
    graph->SetSize(item.GetSize());
    graph->Move(0, 0);
    graph->Refresh(true);
}

void ShowPauseMenu(wxWindow& window, bool paused)
{
    lmx::PopupMenu menu(&window);
    menu.AppendCheckItem(kPauseCommandId, g_textPause.GetText(), g_textPauseHelp.GetText());
    menu.Check(kPauseCommandId, paused);
    menu.Popup();
}

bool TogglePause(bool paused, lmx::XYGraphControl* graph)
{
    // The curves stay on view during the pause and are emptied only on resuming. The caller has to
    // store the returned state, since none is kept here.
    if (paused && graph) {
        graph->ClearCurves();
        graph->Refresh(true);
    }
    return !paused;
}

} // namespace graphitem
