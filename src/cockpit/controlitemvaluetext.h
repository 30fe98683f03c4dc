// A read-only item that shows a parameter's name, value and unit as text,
// kept up to date through the document's notifications. It stands in for the
// kinds that are not registered yet (manual control, error list).
#pragma once

#include "src/cockpit/controlitem.h"

class wxStaticText;

class ControlItemValueText : public ControlItem {
public:
    ControlItemValueText(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                         const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    void SetDocument(InverterDocument* doc) override;
    wxString GetValueText() const;

private:
    void ShowValue();
    void OnNotification(wxCommandEvent& event);

    wxStaticText* m_value = nullptr;
};
