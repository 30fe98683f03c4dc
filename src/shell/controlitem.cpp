/*
 * Shows one parameter of a document as a label and a value on a panel and keeps the value current.
 * The item registers itself as a listener; each notification comes back as a command event, upon
 * which the text is read again from the document. SetDocument is the one place that changes the
 * registration, also at construction and destruction.
 */
#include "src/shell/controlitem.h"

#include "src/documents/inverterdocument.h"
#include "src/shell/inverterdocviewframe.h"

#include "common.wx/lmxparameterkeys.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// The event id under which an item hears of its value.
constexpr int kValueNotificationId = 1;
// The same width for every item, so that the values of items placed below each other start in one
// column; longer names end in an ellipsis.
constexpr int kLabelWidth = 220;

} // namespace

ControlItem::ControlItem(wxWindow* parent, wxWindowID id, const wxString& name, lmx::ParameterId valueId,
                         InverterDocument* doc)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name), m_valueId(valueId)
{
    m_attributes[wxT("valueid")] = wxString::Format(wxT("%u"), valueId);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    const lmx::ParameterId shown = DataSet2IdToParameterId(valueId);
    auto* label = new wxStaticText(this, wxID_ANY, doc ? doc->GetParameterName(shown) : wxString(), wxDefaultPosition,
                                   wxSize(kLabelWidth, -1), wxST_ELLIPSIZE_END);
    m_value = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, wxT("value"));
    sizer->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    sizer->Add(m_value, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    SetSizer(sizer);
    // Bound before the document is set, so that no notification can arrive without a handler.
    Bind(wxEVT_TEXT_ENTER, &ControlItem::OnNotification, this, kValueNotificationId);
    // Has to come last: it shows the value at once and so needs m_value to exist.
    SetDocument(doc);
}

ControlItem::~ControlItem()
{
    // Takes the item off the document's listeners, which would otherwise keep a pointer to a
    // destroyed window.
    SetDocument(nullptr);
}

void ControlItem::SetDocument(InverterDocument* doc)
{
    // The old registration goes first, so setting the same document again does not register the
    // item twice.
    if (m_document)
        m_document->UnregisterListener(this);
    m_document = doc;
    if (m_document)
        m_document->RegisterListener(this, kValueNotificationId, DataSet2IdToParameterId(m_valueId));
    ShowValue();
}

// Only asks the document; the label changes when the notification arrives.
void ControlItem::RequestValue()
{
    if (m_document)
        m_document->RequestValue(DataSet2IdToParameterId(m_valueId));
}

wxString ControlItem::GetValueText() const
{
    return m_value->GetLabel();
}

void ControlItem::ShowValue()
{
    if (!m_document)
        return;
    const lmx::ParameterId shown = DataSet2IdToParameterId(m_valueId);
    // An id that the conversion leaves unchanged reads the ordinary value. One that it changes
    // belongs to the second data set, whose value the same parameter holds under "value_2".
    const wxString key = shown == m_valueId ? wxString(lmx::kKeyValue) : wxString(wxT("value_2"));
    wxString text = m_document->GetPropertyText(shown, key, wxString());
    const wxString unit = m_document->GetPropertyText(shown, lmx::kKeyUnit, wxString());
    // "50" with the unit "Hz" becomes "50 Hz"; without a unit no trailing space is added.
    if (!unit.empty())
        text << wxT(" ") << unit;
    m_value->SetLabel(text);
}

void ControlItem::OnNotification(wxCommandEvent&)
{
    ShowValue();
}

// Draws straight onto the window, so the frame lasts only until the next repaint. The transparent
// brush leaves the texts inside visible.
void ControlItem::DrawSelectionFrame()
{
    wxClientDC dc(this);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxSize size = GetClientSize();
    dc.DrawRectangle(0, 0, size.x, size.y);
}

ControlItem* CreateParameterControlItem(const ControlItem::Attributes&, wxWindow* parent, wxWindowID id,
                                        const wxString& name, lmx::ParameterId valueId, InverterDocument* doc)
{
    // Null tells the caller that there is nothing to show, so no empty row is made. Otherwise the
    // parent window owns the new item.
    if (!doc || !doc->ParameterExists(DataSet2IdToParameterId(valueId)))
        return nullptr;
    return new ControlItem(parent, id, name, valueId, doc);
}
