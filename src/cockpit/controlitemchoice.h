// Shows one property of a parameter as a choice from its value table, after
// the parameter's number and label, and writes every confirmed choice back
// through the document (also an unchanged one: the drive gets it again).
#pragma once

#include "src/cockpit/controlitemvaluerow.h"

class wxStaticText;

namespace lmx {
class ChoiceCtrl;
}

class ControlItemWithChoice : public ValueRowItem {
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
    void UpdateFromDocument() override;

    lmx::ChoiceCtrl* GetChoice() const { return m_choice; }

protected:
    const wxWindow* GetValueWindow() const override;

private:
    bool LayOut(valuerow::Layout layout);
    void OnValueEntered(wxCommandEvent& event);

    lmx::ChoiceCtrl* m_choice = nullptr;

    wxDECLARE_CLASS(ControlItemWithChoice);
    wxDECLARE_EVENT_TABLE();
};
