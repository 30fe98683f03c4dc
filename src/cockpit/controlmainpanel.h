// The main frame's page "Control": the manual-control layout of the control
// frame under the title "Control", with "Add to sidebar" on its items.
// Leaving the page does not release manual control; the document does that
// on reset and on close. While the document has no link to its drive the
// items are greyed.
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

    // The items follow the new document, greyed while it has no link.
    void SetDocument(InverterDocument* doc) override;

private:
    void BuildPage();
    // Listens for the document's connection changes, and shows the present link.
    void FollowLink();
    void OnConnectionChanged(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(ControlMainPanel);
};
