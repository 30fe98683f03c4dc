// A line of text on a cockpit screen: a fixed label (which may name a
// translatable text) or the live value of one property of one parameter,
// "parameter:<id>[:<key>]", written with the parameter's precision and unit.
// The item sizes itself to its text and keeps its anchor point in place.
#pragma once

#include "src/cockpit/controlitem.h"

namespace lmx {
class TransparentStaticText;
}

namespace controlitemtext {

// The parameter id and property key of a "parameter:" label's rest; false
// when the id is not an unsigned number in C notation.
bool ParseParameterReference(const wxString& rest, lmx::ParameterId& id, wxString& key);

} // namespace controlitemtext

class ControlItemText : public ControlItem {
public:
    static constexpr int kNotificationId = 6047;

    ControlItemText(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                    const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    bool NeedsUpdate() const override { return false; }
    bool AcceptsFocus() const override { return false; }
    void ApplyScale(double scale, int originX, int originY) override;

    // Shows the document's current text of the shown property.
    void UpdateText();
    wxString GetShownText() const;
    lmx::TransparentStaticText* GetTextWindow() const { return m_text; }
    lmx::ParameterId GetShownParameterId() const { return m_shownId; }
    const wxString& GetShownKey() const { return m_shownKey; }

private:
    void SetInvalidLabel(const wxString& label);
    void ApplyFont();
    void FitToText();
    bool ShowsUnitOfWholeNumber(const InverterDocument& doc, const lm::Variant& value) const;
    void OnParameterChanged(wxCommandEvent& event);

    lmx::TransparentStaticText* m_text = nullptr;
    int m_initialPointSize = 0;
    lmx::ParameterId m_shownId = 0;
    wxString m_shownKey{wxT("value")};
    double m_lastScale = 1.0;

    wxDECLARE_CLASS(ControlItemText);
    wxDECLARE_EVENT_TABLE();
};
