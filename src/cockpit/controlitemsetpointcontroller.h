// The item that operates a drive's manual control in one place: the
// set-point in a text field and on a slider, start and stop of the drive's
// set-point controller, and the manual-override box. Start and stop set the
// parameter's "spc is started"; the drive hears of them only while the
// document holds the PC's control of the value, as the set-point of the value
// or 0. Start without control the drive confirmed is refused with a message,
// and start shows pressed only once the drive confirmed it.
#pragma once

#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitemsetpoint.h"

class ControlItemSetpointController : public ControlItemWithSetpoint {
public:
    static constexpr int kStartId = 6052;
    static constexpr int kStopId = 6053;

    ControlItemSetpointController(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                  wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                  const wxString& name);

    // 1 when start is pressed, plus 2 when stop is pressed.
    void GetControlValue(lm::Variant& value) const override;
    void ShowRunState(bool on);

    wxToggleButton* GetStartButton() const { return m_buttons.GetStart(); }
    wxToggleButton* GetStopButton() const { return m_buttons.GetStop(); }

protected:
    void ShowFurtherState(InverterDocument& doc, const wxString& infoText) override;

private:
    void OnStart(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void WriteStarted(bool on);

    manualcontrol::StartStopPair m_buttons;

    wxDECLARE_CLASS(ControlItemSetpointController);
};
