/*
 * Shows a parameter's name beside its value and unit, read-only. SetDocument registers the item as
 * a listener and fills in the text, and each later notification runs ShowValue again, which reads
 * the document afresh. The name is read once, in the constructor.
 */
#include "src/cockpit/controlitemvaluetext.h"

#include "src/documents/inverterdocument.h"

#include "common.wx/lmxparameterkeys.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// The event id under which the items hear of their values.
constexpr int kNotificationId = 6047;
constexpr int kLabelWidth = 220;

} // namespace

ControlItemValueText::ControlItemValueText(const lmx::PropertyMap& attributes, InverterDocument* doc,
                                           wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                           long style, const wxString& name)
    : ControlItem(attributes, doc, parent, id, pos, size, style, name)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(this, wxID_ANY, doc ? doc->GetParameterName(GetParameterId()) : wxString(),
                                   wxDefaultPosition, wxSize(kLabelWidth, -1), wxST_ELLIPSIZE_END);
    m_value = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, wxT("value"));
    sizer->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    sizer->Add(m_value, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    SetSizer(sizer);
    AddDragWindow(label);
    AddDragWindow(m_value);
    Bind(wxEVT_TEXT_ENTER, &ControlItemValueText::OnNotification, this, kNotificationId);
    // Must follow the creation of m_value, which ShowValue writes to without a check, and the
    // Bind, so that the handler is in place before the item is registered.
    SetDocument(doc);
    SetCreated();
}

void ControlItemValueText::SetDocument(InverterDocument* doc)
{
    ControlItem::SetDocument(doc);
    if (doc)
        doc->RegisterListener(this, kNotificationId, GetParameterId());
    ShowValue();
}

wxString ControlItemValueText::GetValueText() const
{
    return m_value->GetLabel();
}

void ControlItemValueText::ShowValue()
{
    InverterDocument* doc = GetDocument();
    // Without a document the label keeps its last text.
    if (!doc)
        return;
    const wxString property = GetAttributes().GetString(wxT("displayed property"), lmx::kKeyValue);
    wxString text = doc->GetPropertyText(GetParameterId(), property, wxString());
    const wxString unit = doc->GetPropertyText(GetParameterId(), lmx::kKeyUnit, wxString());
    // A value "12.5" with unit "Hz" becomes "12.5 Hz"; without a unit no trailing blank is added.
    if (!unit.empty())
        text << wxT(" ") << unit;
    m_value->SetLabel(text);
}

void ControlItemValueText::OnNotification(wxCommandEvent&)
{
    ShowValue();
}
