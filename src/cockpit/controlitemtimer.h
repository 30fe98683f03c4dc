// Switches a listener parameter on and off from a cockpit screen: "start"
// writes 1.0 into the listener's value until "stop" writes 0.0; "start timer"
// switches it on and counts the item's time down once a second, switching it
// off at zero. The time in seconds is the value of the item's own parameter
// and is written when the operator edits it.
#pragma once

#include "common.wx/lmxclock.h"
#include "src/cockpit/controlitem.h"

#include <wx/timer.h>

#include <array>
#include <cstdint>
#include <memory>

class FreshInputGate;
class wxToggleButton;

namespace lmx {
class DoubleWithUnitCtrl;
class TransparentStaticText;
} // namespace lmx

namespace timeritem {

// Whole seconds of a time, fraction dropped. A negative, not-a-number or
// too large time (beyond an unsigned 32-bit count) gives 0, so that a count
// from it stops at its first step.
uint32_t WholeSeconds(double seconds);

// One step of the count from the time shown: the time to show next and
// whether the count has ended.
struct CountdownStep {
    bool showNext = false;
    uint32_t next = 0;
    bool stop = false;
};
CountdownStep NextCountdownStep(double shownSeconds);

// The font's point size at a container's scale: the start size times the
// scale, rounded, but never below 70 % of the start size.
int ScaledPointSize(int startPointSize, double scale);

// A screen never switches on a manual-control value (the run command, the
// stimulations of group 13) by itself: only the user's start does.
using controlitem::IsManualControlId;

} // namespace timeritem

class ControlItemTimer : public ControlItem {
public:
    enum : int {
        kNotificationId = 6047,
        kWriteReplyId = 6048,
        kTimeFieldId = 6049,
        kStartId = 6050,
        kStartTimerId = 6051,
        kStopId = 6052,
        kCountdownTimerId = 6053,
    };
    static constexpr double kDefaultSeconds = 30.0;
    static constexpr int kCountdownPeriodMs = 1000;

    ControlItemTimer(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                     const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~ControlItemTimer() override;

    void GetControlValue(lm::Variant& value) const override;
    void UpdateFromParameter(const lm::Variant&) override {}
    // The item shows what the document holds; it never asks the device.
    void RequestValue() override {}
    void ApplyScale(double scale, int originX, int originY) override;
    // A count still running ends with the document it switched the listener on in.
    void SetDocument(InverterDocument* doc) override;

    void UpdateFromDocument();
    // The field's time, or the stored time without a field.
    double GetTime() const;
    // The stored time (the parameter's value when there is a document) into the field.
    void LoadTime();

    lmx::DoubleWithUnitCtrl* GetTimeField() const { return m_timeField; }
    wxToggleButton* GetButton(int id) const;
    lmx::TransparentStaticText* GetLabelWindow() const { return m_labelWindow; }
    lmx::ParameterId GetListener() const { return m_listener; }
    lmx::ClockTimer& GetCountdownTimer() { return m_countdown; }
    bool IsCounting() const { return m_countdown.IsRunning(); }

protected:
    wxSize DoGetBestSize() const override;

private:
    void SetListener(bool on);
    void OnToggle(int buttonId);
    // Shows the buttons of the state the pressed one enters.
    void PressOnly(int buttonId);
    void OnParameterChanged(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnTimeEntered(wxCommandEvent& event);
    void OnStart(wxCommandEvent& event);
    void OnStartTimer(wxCommandEvent& event);
    // True (with a message) when the listener is a manual-control value
    // without control the drive confirmed.
    bool RefuseStartWithoutControl();
    void OnStop(wxCommandEvent& event);

    wxString m_labelText;
    lmx::TransparentStaticText* m_labelWindow = nullptr;
    lmx::DoubleWithUnitCtrl* m_timeField = nullptr;
    wxToggleButton* m_start = nullptr;
    wxToggleButton* m_startTimer = nullptr;
    wxToggleButton* m_stop = nullptr;
    // Either start acts only on a click or key made after it was shown enabled.
    std::unique_ptr<FreshInputGate> m_startGate;
    std::unique_ptr<FreshInputGate> m_startTimerGate;
    lmx::ParameterId m_listener = 0;
    lmx::ClockTimer m_countdown;
    double m_time = kDefaultSeconds;
    int m_startPointSize = 0;
    wxSize m_startFieldSize;
    std::array<wxSize, 3> m_startButtonSizes;

    wxDECLARE_CLASS(ControlItemTimer);
    wxDECLARE_EVENT_TABLE();
};
