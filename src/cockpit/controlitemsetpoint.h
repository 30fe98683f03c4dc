// The item that gives a drive its set-point from the PC: the value in a text
// field with unit and on a slider with a dead zone around 0, changed by
// typing, dragging or the keyboard on the slider, and the manual-override box
// that hands the drive's control to the PC. Every change goes through the
// document's edit path; the item shows what the document holds.
//
// ControlItemWithSetpoint holds the set-point editing that the set-point
// controller item shares.
#pragma once

#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/setpointediting.h"

class wxBoxSizer;
class wxSlider;
class wxStaticText;

namespace lmx {
class CheckBox;
class DoubleWithUnitCtrl;
} // namespace lmx

class ControlItemWithSetpoint : public ManualControlItem {
public:
    static constexpr int kValueTextId = 6050;
    static constexpr int kSliderId = 6051;

    void UpdateFromParameter(const lm::Variant&) override {}
    // The values of the manual-control group live in the document.
    void RequestValue() override {}

    // Shows the document's value, its look, the override box and the info text.
    void UpdateFromDocument() override;
    // The parameter's range; false without a document (the defaults stay).
    bool GetRange(setpoint::Range& range) const;
    int GetDeadZone() const;
    int ValueToSlider(double value) const;
    double SliderToValue(int position) const;
    // The value in the text field and on the slider.
    void ShowValue(double value);
    // While the drive's control state is unknown.
    void ShowValueUnknown();
    // The end of every user action: rounds and clamps the value and writes it
    // when it differs from the document's; otherwise, and for a value that is
    // not a finite number, shows the document's value again.
    void ApplyValue(double value);
    void WriteValue(double value);

    lmx::DoubleWithUnitCtrl* GetValueText() const { return m_valueText; }
    wxSlider* GetSlider() const { return m_slider; }
    double GetCurrentValue() const { return m_currentValue; }

protected:
    // errorBoxOpen: the kind's own flag that keeps its error boxes from stacking.
    ControlItemWithSetpoint(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                            wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                            const wxString& name, bool& errorBoxOpen);

    // Reads the label and creates the override box, value text, slider and
    // label window; false (and nothing created) when the parameter is missing.
    bool CreateSetpointWindows();
    // The override box, the label and the value text.
    wxBoxSizer* CreateValueRow(int labelFlags);
    // A column's width of space, then the slider.
    wxBoxSizer* CreateSliderRow(int sliderFlags);
    // Lays out, makes the label and value text drag the value id, listens to the
    // parameter and shows it, and marks the item created.
    void FinishCreation(wxBoxSizer* column);
    // What a kind shows besides the set-point when the document changed.
    virtual void ShowFurtherState(InverterDocument& doc, const wxString& infoText);

private:
    setpoint::SetpointEditing Editing() const;
    // The document's value now; it becomes the current value.
    double ReadCurrentValue();

    void OnTextValue(wxCommandEvent& event);
    void OnSliderScroll(wxScrollEvent& event);
    void OnSliderSize(wxSizeEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    lmx::DoubleWithUnitCtrl* m_valueText = nullptr;
    wxSlider* m_slider = nullptr;
    double m_currentValue = 0;

    wxDECLARE_ABSTRACT_CLASS(ControlItemWithSetpoint);
};

class ControlItemPCSetpoint : public ControlItemWithSetpoint {
public:
    ControlItemPCSetpoint(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                          wxWindowID id, const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    void GetControlValue(lm::Variant& value) const override;

private:
    wxDECLARE_CLASS(ControlItemPCSetpoint);
};
