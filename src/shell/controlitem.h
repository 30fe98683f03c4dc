// A control item shows one value of a document. Until the cockpit's item
// kinds exist, every parameter gets the plain read-only item: its name, its
// value and its unit, kept up to date through the document's notifications.
#pragma once

#include "common.wx/lmxparameterobject.h"

#include <wx/panel.h>

#include <map>

class InverterDocument;
class wxStaticText;

class ControlItem : public wxPanel {
public:
    using Attributes = std::map<wxString, wxString>;

    ControlItem(wxWindow* parent, wxWindowID id, const wxString& name, lmx::ParameterId valueId,
                InverterDocument* doc);
    ~ControlItem() override;

    // Leaves the old document's lists and registers with the new one (null: none).
    void SetDocument(InverterDocument* doc);
    InverterDocument* GetDocument() const { return m_document; }
    // Asks the document for the value.
    void RequestValue();
    // "valueid": the shown parameter's id in decimal.
    const Attributes& GetAttributes() const { return m_attributes; }
    lmx::ParameterId GetValueId() const { return m_valueId; }
    // A frame around the item while a context menu refers to it; a refresh removes it.
    void DrawSelectionFrame();
    wxString GetValueText() const;

private:
    void ShowValue();
    void OnNotification(wxCommandEvent& event);

    InverterDocument* m_document = nullptr;
    lmx::ParameterId m_valueId;
    Attributes m_attributes;
    wxStaticText* m_value = nullptr;
};

// The item that fits the parameter; null when the document does not have it.
ControlItem* CreateParameterControlItem(const ControlItem::Attributes& attributes, wxWindow* parent, wxWindowID id,
                                        const wxString& name, lmx::ParameterId valueId, InverterDocument* doc);
