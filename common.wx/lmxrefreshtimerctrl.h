// A small borderless control that switches periodic refreshing on and off and
// chooses its interval: a "Refresh" check box and a number field in seconds.
// While the box is checked and enabled a timer posts a tick event to the
// parent, which then asks for fresh values. Interval and check state are kept
// from one run to the next; every refresh timer control carries the window
// name "control", so all of them share one pair of settings.
#pragma once

#include "common.wx/lmxclock.h"
#include <wx/control.h>
#include <wx/event.h>
#include <wx/timer.h>

class wxCheckBox;

namespace lmx {

class DoubleWithUnitCtrl;

class RefreshTimerCtrl : public wxControl {
public:
    enum : int { CheckBoxId = 0, TimeFieldId = 1, TimerId = 2 };

    // Only for the toolkit's dynamic creation: such a control has no children
    // and keeps no settings.
    RefreshTimerCtrl();
    RefreshTimerCtrl(wxWindow* parent, wxWindowID id);
    ~RefreshTimerCtrl() override;

    // A smaller interval is raised to the new minimum at once.
    void SetMinRefreshTime(double seconds);
    double GetMinRefreshTime() const { return m_minRefreshTime; }
    // The interval in use, in seconds.
    double GetRefreshTime() const { return m_refreshTime; }

    // Enables or disables the children only; a disabled box stops the timer.
    // The control itself stays enabled.
    bool Enable(bool enable = true) override;

    // Stops the timer, takes the field's interval (at least the minimum) and
    // starts the timer again when the box is checked and enabled.
    void Restart();

    wxCheckBox* GetCheckBox() const { return m_checkBox; }
    DoubleWithUnitCtrl* GetTimeField() const { return m_timeField; }
    lmx::ClockTimer& GetTimer() { return m_timer; }

private:
    void BuildChildren();
    void OnRestart(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxWindow* m_parent = nullptr;
    DoubleWithUnitCtrl* m_timeField = nullptr;
    wxCheckBox* m_checkBox = nullptr;
    double m_minRefreshTime = 0.001;
    double m_refreshTime = 0.5;
    lmx::ClockTimer m_timer;

    wxDECLARE_DYNAMIC_CLASS(RefreshTimerCtrl);
    wxDECLARE_EVENT_TABLE();
};

// The timer interval for a refresh time: seconds x 1000 truncated to whole
// milliseconds, kept within 1 .. INT32_MAX so that the conversion is defined
// for any stored value.
int RefreshIntervalMilliseconds(double seconds);

} // namespace lmx

wxDECLARE_EVENT(lmxEVT_REFRESH_TIMER_TICK, wxCommandEvent);
