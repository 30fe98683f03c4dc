// A frame of its own whose panel holds a drive's control items: a right click
// on an item offers "Add to sidebar", File > Exit closes the frame, and the
// items follow the frame when it moves to another document.
#pragma once

#include "src/kit/inverterdocviewframe.h"

#include <vector>

class ControlItem;
class wxBoxSizer;
class wxPanel;

class ItemPanelFrame : public InverterDocViewFrame {
public:
    enum : int { AddToSideBarId = 6001, ExitId = 5006 };

    void SetDocument(wxDocument* doc) override;

    const std::vector<ControlItem*>& GetItems() const { return m_items; }
    wxPanel* GetPanel() const { return m_panel; }

protected:
    // Fixed size: no resize border, no maximise box.
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN;

    ItemPanelFrame(InverterDocument* doc, wxView* view, wxWindow* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    // A File menu under the given title holding Exit, and the Help menu of the program's manuals.
    void BuildMenus(const wxString& fileMenuTitle, int manualsId, int firstManualId);
    // The panel that fills the frame, in the frame's sizer, which is returned.
    wxBoxSizer* CreatePanel();

    wxPanel* m_panel = nullptr;
    std::vector<ControlItem*> m_items;

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnAddToSideBar(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);

    int m_contextItem = -1;

    wxDECLARE_ABSTRACT_CLASS(ItemPanelFrame);
    wxDECLARE_EVENT_TABLE();
};
