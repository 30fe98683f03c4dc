// The window in which the user operates one drive by hand: the document's
// manual-control layout in a fixed-size frame of its own, with "Add to
// sidebar" on its items, a File menu with Exit and a Help menu with the
// program's manuals.
#pragma once

#include "src/shell/inverterdocviewframe.h"

#include <vector>

class ControlItem;
class InverterDocument;
class wxPanel;

class ControlFrame : public InverterDocViewFrame {
public:
    enum : int { AddToSideBarId = 6001, ManualsId = 6003, FirstManualId = 6004, ExitId = 5006 };

    ControlFrame(InverterDocument* doc, wxView* view, wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle,
                 const wxString& name = wxT("frame"));
    ~ControlFrame() override;

    // The view's maker of this frame.
    static lmx::DocViewFrame* Make(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString& caption);

    // The connection state and the document's manual-override notice.
    void UpdateStatusBar() override;
    // The items follow the frame to the new document.
    void SetDocument(wxDocument* doc) override;

    const std::vector<ControlItem*>& GetItems() const { return m_items; }
    wxPanel* GetPanel() const { return m_panel; }

private:
    // Fixed size: no resize border, no maximise box.
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN;

    void BuildMenus();
    void BuildPanel();

    void OnContextMenu(wxContextMenuEvent& event);
    void OnAddToSideBar(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);

    wxPanel* m_panel = nullptr;
    std::vector<ControlItem*> m_items;
    int m_contextItem = -1;

    wxDECLARE_CLASS(ControlFrame);
    wxDECLARE_EVENT_TABLE();
};
