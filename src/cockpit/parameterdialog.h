// The parameters of one filter group as a column of control items, so that
// the user can watch and change them without the parameter grid. A right
// click on an item offers "Add to sidebar".
#pragma once

#include "common.wx/lmxparameterobject.h"

#include <wx/dialog.h>

#include <vector>

class ControlItem;
class InverterDocument;
class wxPanel;

class ParameterDialog : public wxDialog {
public:
    static constexpr int kAddToSideBarId = 6151;

    // The window id, position, size and style are not used: the dialog
    // fits its items and is never resized by the user. With the window name
    // "frame" it takes the group's name, so each group keeps its own place.
    ParameterDialog(InverterDocument* doc, int filterGroup, wxWindow* parent, wxWindowID id = wxID_ANY,
                    const wxString& title = wxString(), const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxT("frame"));
    ~ParameterDialog() override;

    int GetFilterGroup() const { return m_filterGroup; }
    wxPanel* GetPanel() const { return m_panel; }
    const std::vector<lmx::ParameterId>& GetIds() const { return m_ids; }
    const std::vector<ControlItem*>& GetItems() const { return m_items; }
    // The item the last context menu was shown for; -1 for none.
    int GetContextItem() const { return m_contextItem; }

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnAddToSideBar(wxCommandEvent& event);

    int m_filterGroup;
    wxPanel* m_panel = nullptr;
    std::vector<lmx::ParameterId> m_ids;
    std::vector<ControlItem*> m_items;
    int m_contextItem = -1;

    wxDECLARE_CLASS(ParameterDialog);
    wxDECLARE_EVENT_TABLE();
};
