// The drive's operating state as a centred read-only text field; the document
// sets its text and colour from the state word, whatever parameter the
// item's attributes name.
#pragma once

#include "src/cockpit/controlitem.h"

class wxTextCtrl;

class ControlItemStatus : public ControlItem {
public:
    enum : int { NotificationId = 6001 };
    static constexpr lmx::ParameterId kStateWordId = 0x70058;

    ControlItemStatus(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                      const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    void ApplyScale(double scale, int originX, int originY) override;
    void SetDocument(InverterDocument* doc) override;

    // The document writes the state into the field.
    void ShowState();
    // Null when the item was not built.
    wxTextCtrl* GetTextField() const { return m_text; }

private:
    void Register();
    void OnNotification(wxCommandEvent& event);

    wxTextCtrl* m_text = nullptr;
    int m_initialPointSize = 0;
    wxSize m_initialSize;

    wxDECLARE_CLASS(ControlItemStatus);
};
