// Shows one property of a parameter as a choice from its value table, after
// the parameter's number and label, and writes every confirmed choice back
// through the document (also an unchanged one: the drive gets it again).
#pragma once

#include "src/cockpit/controlitem.h"
#include "src/cockpit/controlitemvaluerow.h"

class wxStaticText;

namespace lmx {
class ChoiceCtrl;
}

class ControlItemWithChoice : public ControlItem {
public:
    enum : int {
        kActiveDataSetEventId = valuerow::DataSetMarker::kEventId,
        kChoiceId = 6049,
        kWriteReplyId = 6051,
    };

    ControlItemWithChoice(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                          wxWindowID id, const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    void GetControlValue(lm::Variant& value) const override;
    void UpdateFromParameter(const lm::Variant& value) override;
    void UpdateFromDocument();

    lmx::ChoiceCtrl* GetChoice() const { return m_choice; }
    wxStaticText* GetNumberText() const { return m_numberText; }
    wxStaticText* GetLabelText() const { return m_labelText; }
    const valuerow::DataSetMarker& GetMarker() const { return m_marker; }

protected:
    wxSize DoGetBestSize() const override;

private:
    bool LayOut(valuerow::Layout layout);
    void OnParameterChanged(wxCommandEvent& event);
    void OnActiveDataSetChanged(wxCommandEvent& event);
    void OnValueEntered(wxCommandEvent& event);
    void OnWriteReply(wxCommandEvent& event);

    wxString m_label;
    wxStaticText* m_numberText = nullptr;
    wxStaticText* m_labelText = nullptr;
    lmx::ChoiceCtrl* m_choice = nullptr;
    valuerow::DataSetMarker m_marker;
    wxString m_displayedProperty;

    wxDECLARE_CLASS(ControlItemWithChoice);
    wxDECLARE_EVENT_TABLE();
};
