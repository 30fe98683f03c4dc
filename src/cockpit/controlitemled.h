// Shows a parameter's bool value as a green LED, with a red "!" while the
// document holds the value modified, and lets the operator switch it with an
// on/off button when the parameter may be written; a parameter with a manual
// override gets a box for it.
#pragma once

#include "src/cockpit/controlitemvaluerow.h"

// Complete before the LED header, whose generic text class needs it.
#include <wx/stattext.h>

#include <memory>

class FreshInputGate;
class awxLed;
class wxButton;

namespace lmx {
class CheckBox;
}

class ControlItemWithLed : public ValueRowItem {
public:
    enum : int {
        kWriteReplyId = 6048,
        kManualOverrideId = 6049,
        kOnOffButtonId = 6050,
    };

    ControlItemWithLed(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                       const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~ControlItemWithLed() override;

    void GetControlValue(lm::Variant& value) const override;
    void UpdateFromParameter(const lm::Variant& value) override;
    bool AcceptsFocus() const override { return m_box != nullptr || m_button != nullptr; }
    void UpdateFromDocument() override;

    awxLed* GetLed() const { return m_led; }
    wxButton* GetButton() const { return m_button; }
    lmx::CheckBox* GetManualOverrideBox() const { return m_box; }
    wxStaticText* GetStateText() const { return m_stateText; }

protected:
    const wxWindow* GetValueWindow() const override;

private:
    void LayOut(bool sidebar, const wxString& number);
    void OnManualOverride(wxCommandEvent& event);
    void OnOnOffButton(wxCommandEvent& event);
    // Shows the LED state; while it is off the button switches on, and then
    // takes only input begun after it came to show off.
    void ShowLedState(int state);

    wxStaticText* m_stateText = nullptr;
    lmx::CheckBox* m_box = nullptr;
    awxLed* m_led = nullptr;
    wxButton* m_button = nullptr;
    std::unique_ptr<FreshInputGate> m_switchOnGate;

    wxDECLARE_CLASS(ControlItemWithLed);
    wxDECLARE_EVENT_TABLE();
};
