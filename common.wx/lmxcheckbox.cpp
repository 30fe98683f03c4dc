/*
 * Wraps a wxCheckBox in a borderless control and forwards value, enabling, focus and tooltip to
 * it. Focus events of the inner box set a flag, which OnPaint reads to draw or leave out the focus
 * rectangle. The default constructor makes no inner box, so the forwarding methods test the
 * pointer first.
 */
#include "common.wx/lmxcheckbox.h"

#include "common.wx/lmxdrawutil.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

namespace lmx {

wxIMPLEMENT_DYNAMIC_CLASS(CheckBox, wxControl);

wxBEGIN_EVENT_TABLE(CheckBox, wxControl)
    EVT_PAINT(CheckBox::OnPaint)
    EVT_SET_FOCUS(CheckBox::OnSetFocus)
wxEND_EVENT_TABLE()

CheckBox::CheckBox(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator,
                wxT("lmxCheckBox")),
      m_owner(parent), m_noLabel(label.empty())
{
    if (parent != nullptr)
        SetBackgroundColour(parent->GetBackgroundColour());
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_checkBox = new wxCheckBox(this, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                wxT("check"));
    // One handler serves both events and tells them apart by the event type.
    m_checkBox->Bind(wxEVT_KILL_FOCUS, &CheckBox::OnInnerFocus, this);
    m_checkBox->Bind(wxEVT_SET_FOCUS, &CheckBox::OnInnerFocus, this);
    sizer->Add(m_checkBox, 0, wxALL | wxALIGN_CENTER, 3);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Layout();
}

CheckBox::~CheckBox() { m_owner = nullptr; }

bool CheckBox::GetValue() const { return m_checkBox != nullptr && m_checkBox->GetValue(); }

void CheckBox::SetValue(bool value)
{
    if (m_checkBox != nullptr)
        m_checkBox->SetValue(value);
}

bool CheckBox::Enable(bool enable)
{
    if (m_checkBox != nullptr)
        m_checkBox->Enable(enable);
    Refresh();
    return true;
}

bool CheckBox::AcceptsFocus() const { return m_checkBox != nullptr && m_checkBox->AcceptsFocus(); }

void CheckBox::SetInnerToolTip(wxToolTip* tip)
{
    if (m_checkBox == nullptr)
        return;
    // Only the text is taken over; the tip object is neither kept nor deleted here.
    if (tip != nullptr)
        m_checkBox->SetToolTip(tip->GetTip());
    else
        m_checkBox->UnsetToolTip();
}

wxSize CheckBox::DoGetBestSize() const
{
    if (m_checkBox == nullptr)
        return wxControl::DoGetBestSize();
    // The 6 pixels are the sizer's border of 3 on both sides: an inner box of 16 by 16 gives 22 by
    // 22.
    return m_checkBox->GetSize() + wxSize(6, 6);
}

void CheckBox::OnPaint(wxPaintEvent&)
{
    // A paint handler must create its wxPaintDC even when it draws nothing.
    wxPaintDC dc(this);
    if (m_noLabel && m_checkBoxHasFocus)
        DrawFocusRect(dc, wxRect(GetClientAreaOrigin(), GetClientSize()));
}

void CheckBox::OnSetFocus(wxFocusEvent&)
{
    if (m_checkBox != nullptr)
        m_checkBox->SetFocus();
}

void CheckBox::OnInnerFocus(wxFocusEvent& event)
{
    m_checkBoxHasFocus = event.GetEventType() == wxEVT_SET_FOCUS;
    if (m_noLabel)
        Refresh();
    // Without Skip the native box would miss its own focus handling.
    event.Skip();
}

} // namespace lmx
