#include "common.wx/lmxspinbutton.h"

namespace lmx {

wxIMPLEMENT_DYNAMIC_CLASS(SpinButton, wxSpinButton);

wxBEGIN_EVENT_TABLE(SpinButton, wxSpinButton)
    EVT_ERASE_BACKGROUND(SpinButton::OnEraseBackground)
wxEND_EVENT_TABLE()

SpinButton::SpinButton(wxWindow* parent, wxWindowID id, const wxPoint&, const wxSize& size, long style,
                       const wxString& name)
    : wxSpinButton(parent, id, wxDefaultPosition, size, style, name)
{
}

void SpinButton::OnEraseBackground(wxEraseEvent& event) { event.Skip(); }

} // namespace lmx
