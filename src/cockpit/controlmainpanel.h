// The main frame's page "Control": the manual-control layout of the control
// frame under the title "Control", with "Add to sidebar" on its items.
// Leaving the page does not release manual control; the document does that
// on reset and on close.
#pragma once

#include "src/cockpit/mainpanelwithcontrolitems.h"

class ControlMainPanel : public MainPanelWithControlItems {
public:
    ControlMainPanel() = default;
    ControlMainPanel(InverterDocument* doc, wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                     const wxString& name = wxT("ControlMainPanel"));

    // Makes the main frame show this page for its "Control" page (done at start-up).
    static void RegisterPage();

private:
    void BuildPage();

    wxDECLARE_DYNAMIC_CLASS(ControlMainPanel);
};
