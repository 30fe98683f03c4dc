// The window in which the user operates one drive by hand: the document's
// manual-control layout in a fixed-size frame of its own, with "Add to
// sidebar" on its items, a File menu with Exit and a Help menu with the
// program's manuals.
#pragma once

#include "src/cockpit/itempanelframe.h"

class ControlFrame : public ItemPanelFrame {
public:
    enum : int { ManualsId = 6003, FirstManualId = 6004 };

    ControlFrame(InverterDocument* doc, wxView* view, wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle,
                 const wxString& name = wxT("frame"));
    // Saved here, while the window still answers with this class's name, under which its state is kept.
    ~ControlFrame() override;

    // The view's maker of this frame.
    static lmx::DocViewFrame* Make(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString& caption);

    // The connection state and the document's manual-override notice.
    void UpdateStatusBar() override;

private:
    void BuildPanel();

    wxDECLARE_CLASS(ControlFrame);
};
