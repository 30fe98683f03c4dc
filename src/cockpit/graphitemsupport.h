// What the three curve items of the cockpit share: bounds on the sampling
// period, time span and curve sizes that screens and drives give them, the
// scrolling window of the time axis, the geometry of a mean line, the look of
// the curves from the attributes and the "Pause" context menu.
#pragma once

#include "common.wx/lmxpropertymap.h"
#include "common.wx/lmxxygraph.h"

#include <wx/gdicmn.h>

#include <cstdint>

class ControlItem;

namespace graphitem {

// Event ids of the sampling items.
constexpr int kSamplingTimerId = 6003;
constexpr int kPauseCommandId = 6004;
// The one-shot timer that takes a reading a little after the request cycle.
constexpr int kDeferredReadingId = 6005;

// The sampling period of a time graph when the attribute is missing or not a
// finite number of at least kMinSamplingPeriod.
constexpr double kDefaultSamplingPeriod = 0.05;
constexpr double kMinSamplingPeriod = 0.001;
// Largest number of pairs a curve keeps, whatever an attribute or a parameter
// asks for: 4 curves of 16-byte pairs stay below 7 MB.
constexpr uint32_t kMaxPairs = 100000;
// Index that stands for "up to the last stored pair".
constexpr uint32_t kToLastPair = 0xFFFFFFFF;

// "samplingRate" of a time graph, bounded as above.
double TimeGraphSamplingPeriod(const lmx::PropertyMap& attributes);
// A period is usable when it is a finite number of at least kMinSamplingPeriod.
bool IsUsableSamplingPeriod(double period);
// The candidate when it is finite and above 0, else the present span.
double CheckedTimeSpan(double candidate, double present);
// trunc(time span / period), at most kMaxPairs; 0 for a result below 1 or not a number.
uint32_t CurveCapacity(double timeSpan, double period);
// A count of points from an attribute, at most kMaxPairs.
uint32_t CappedPairCount(uint32_t count);
// trunc(period × 1000) ms, at least 1 and within the timer's range.
int TimerIntervalMs(double period);

// x of a sample taken elapsedMs after the start: time spans since the start.
double TimeAxisX(int64_t elapsedMs, double timeSpan);
// The index of the first pair whose x is not left of x − 1 (the left edge of
// the visible span). The previous index moves down one first, since the
// oldest pair may have been dropped by the last sample; the search never runs
// past the stored pairs and ends at their count when none is in the span; a
// previous index behind the stored pairs (the curves were cleared) starts the
// search from the first pair.
uint32_t AdvanceWindowStart(const lm::DoubleValuePairArray& curve, uint32_t windowStart, double x);

// The dashed line at the mean from the plot's left edge to the newest
// (largest x) pair of the curve, mapped like the curve's points. False when
// there is nothing to draw: the mean is NaN or the curve holds no pair.
bool MeanLine(const wxRect& plot, const lmx::XYCurve& curve, double mean, wxPoint& from, wxPoint& to);

// "color1" … "color4" (red, blue, green, black), "width1" … "width4" (1) and
// "bordercolor" (black) onto the graph.
void DressCurves(lmx::XYGraphControl& graph, const lmx::PropertyMap& attributes);
// The style of an item's graph window: transparent like the item.
long GraphStyle(const ControlItem& item);
// Takes the item's background colour when it is valid.
void TakeBackground(lmx::XYGraphControl& graph, const ControlItem& item);
// After a scale change the graph fills the item again.
void FitGraph(wxWindow& item, wxWindow* graph);

// "E1006 Control '<control>' has invalid value for attribute '<key>': '<text>'!"
wxString InvalidAttributeText(const wxString& control, const wxString& key, const wxString& text);

// The context menu with the one check item "&Pause", checked while paused;
// the command (kPauseCommandId) goes to the window.
void ShowPauseMenu(wxWindow& window, bool paused);
// The "Pause" command: the new paused state; resuming starts with empty curves.
bool TogglePause(bool paused, lmx::XYGraphControl* graph);

} // namespace graphitem
