// A chart recorder for up to four drive values: the item samples their
// parameters periodically, scrolls the time axis so that the newest sample
// stays at the right edge, draws a dashed line at each curve's mean over the
// visible span and writes that mean into a parameter of the document.
// Sampling is paused from the context menu or by a control parameter.
#pragma once

#include "common.wx/lmxclock.h"
#include "src/cockpit/controlitem.h"

#include "common.wx/lmxxygraph.h"

#include <wx/timer.h>

#include <cstdint>
#include <functional>

// The graph of the time graph item: the x/y graph with a mean line per curve.
class XYGraphWithMeanValue : public lmx::XYGraphControl {
public:
    XYGraphWithMeanValue(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name);

    // Curve numbers above 3 are ignored.
    void EnableMeanLine(unsigned curve);
    void SetMeanRange(unsigned curve, unsigned first, unsigned last);
    // The mean of y over the pairs first..last (last limited to the last
    // stored pair); the default when that holds no pair; NaN for curves above 3.
    double GetMean(unsigned curve, double defaultValue) const;
    // x of curve 1's pair at index; the default beyond the stored pairs.
    double GetSampleX(unsigned index, double defaultValue) const;
    bool IsMeanLineEnabled(unsigned curve) const { return curve < kCurveCount && m_means[curve].line; }

    wxRect Draw(wxDC& dc) override;

private:
    struct MeanRange {
        bool line = false;
        unsigned first = 0;
        unsigned last = 0xFFFFFFFF;
    };
    MeanRange m_means[kCurveCount];
};

class ControlItemTimeGraph : public ControlItem {
public:
    enum : int { SampleNotificationId = 6001, ChangeNotificationId = 6002 };
    // Notified by the document after the replies to the requests queued before it.
    static constexpr lmx::ParameterId kCycleEndId = 0x10013;
    static constexpr double kDefaultTimeSpan = 30.0;
    // A reading asked for by a timer slower than kSlowTimerMs is taken
    // kDeferredReadingMs later, so that the replies to its requests are in.
    static constexpr int kSlowTimerMs = 1000;
    static constexpr int kDeferredReadingMs = 200;

    // Milliseconds of local time; tests give their own.
    using Clock = std::function<int64_t()>;

    ControlItemTimeGraph(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                         const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~ControlItemTimeGraph() override;

    bool AcceptsFocus() const override { return false; }
    // Starts a cycle of requests when the item has no timer of its own.
    void RequestValue() override;
    void ApplyScale(double scale, int originX, int originY) override;

    // Asks the document for the four values and then for kCycleEndId.
    void RequestSamples();
    // Adds one sample to every curve whose parameter exists.
    void Sample();

    void SetClock(Clock clock) { m_clock = std::move(clock); }
    XYGraphWithMeanValue* GetGraph() const { return m_graph; }
    bool IsPaused() const { return m_paused; }
    double GetTimeSpan() const { return m_timeSpan; }
    double GetSamplingPeriod() const { return m_samplingPeriod; }
    uint32_t GetWindowStart() const { return m_windowStart; }
    lmx::ClockTimer& GetSamplingTimer() { return m_timer; }
    lmx::ClockTimer& GetDeferredReadingTimer() { return m_deferredReading; }

private:
    void OnSampleTrigger(wxCommandEvent& event);
    void OnParameterChanged(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnDeferredReading(wxTimerEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnPause(wxCommandEvent& event);
    void TakeSample();
    void WriteMeans();
    // A mean id of a manual-control value refuses the item (its error text
    // says which attribute); true when refused.
    bool RefuseManualControlMean(const lmx::PropertyMap& attributes);

    XYGraphWithMeanValue* m_graph = nullptr;
    lmx::ParameterId m_valueIds[4] = {};
    lmx::ParameterId m_timeSpanId = 0;
    lmx::ParameterId m_controlId = 0;
    lmx::ParameterId m_meanIds[4] = {};
    bool m_meanRefusalShown[4] = {};
    double m_samplingPeriod = 0.05;
    double m_timeSpan = kDefaultTimeSpan;
    bool m_started = false; // the start time is valid
    int64_t m_startMs = 0;
    uint32_t m_windowStart = 0;
    lmx::ClockTimer m_timer;
    lmx::ClockTimer m_deferredReading;
    bool m_paused = true;
    Clock m_clock;

    wxDECLARE_CLASS(ControlItemTimeGraph);
};
