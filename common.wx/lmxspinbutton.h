// A toolkit spin button that lets its background be erased normally.
#pragma once

#include <wx/spinbutt.h>

namespace lmx {

class SpinButton : public wxSpinButton {
public:
    SpinButton() = default;
    // The position argument is not used: the button starts at the default position.
    SpinButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxSP_VERTICAL, const wxString& name = wxT("wxSpinButton"));

private:
    void OnEraseBackground(wxEraseEvent& event);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(SpinButton);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
