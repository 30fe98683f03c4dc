// One drive value plotted against another as it changes: at a fixed period
// the item reads pairs of parameters and adds each reading as a point, so
// every curve shows the trail of its last readings with a cross at the newest.
#pragma once

#include "common.wx/lmxclock.h"
#include "src/cockpit/controlitem.h"

#include <wx/timer.h>

namespace lmx {
class XYGraphControl;
}

class ControlItemXYTimeGraph : public ControlItem {
public:
    static constexpr unsigned kPairCount = 4;
    // A reading asked for by a timer slower than kSlowTimerMs is taken
    // kDeferredReadingMs later, so that the replies to its requests are in.
    static constexpr int kSlowTimerMs = 150;
    static constexpr int kDeferredReadingMs = 100;

    ControlItemXYTimeGraph(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                           wxWindowID id, const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~ControlItemXYTimeGraph() override;

    bool AcceptsFocus() const override { return false; }
    void ApplyScale(double scale, int originX, int originY) override;

    lmx::XYGraphControl* GetGraph() const { return m_graph; }
    bool IsPaused() const { return m_paused; }
    lmx::ClockTimer& GetSamplingTimer() { return m_timer; }
    lmx::ClockTimer& GetDeferredReadingTimer() { return m_deferredReading; }

private:
    void OnTimer(wxTimerEvent& event);
    void OnDeferredReading(wxTimerEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnPause(wxCommandEvent& event);
    // Adds the present values of every pair whose x parameter exists.
    void ReadPairs();

    struct PairIds {
        lmx::ParameterId x = 0;
        lmx::ParameterId y = 0;
    };

    lmx::XYGraphControl* m_graph = nullptr;
    PairIds m_pairs[kPairCount];
    lmx::ClockTimer m_timer;
    lmx::ClockTimer m_deferredReading;
    bool m_paused = false;

    wxDECLARE_CLASS(ControlItemXYTimeGraph);
};
