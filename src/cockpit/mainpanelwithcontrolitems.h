// A page that holds control items, one per parameter, and requests their
// values on the main frame's refresh ticks. A right click on an item offers
// "Add to sidebar".
#pragma once

#include "src/kit/mainpanelwithgradient.h"

#include "common.wx/lmxparameterobject.h"

#include <vector>

class ControlItem;
class wxContextMenuEvent;
class wxSizer;

namespace itemcolumn {

// The menu command of "Add to sidebar".
constexpr int kAddToSideBarId = 6001;

// The index of the first item whose rectangle holds the point (in the items'
// parent's client area); -1 over no item.
int FindItemAt(const std::vector<ControlItem*>& items, const wxPoint& point);
// Marks the item and shows "&Add to sidebar" at the point of the window's client area.
void ShowItemMenu(wxWindow* window, ControlItem* item, const wxPoint& point);
// Asks the main frame for "add2sidebar(<valueid>)", 0 without a "valueid".
void PostAddToSideBar(wxWindow* window, const ControlItem& item);
// Creates the item that fits the parameter as a child of the parent and adds
// it to the sizer and the list; nothing when no kind fits.
void AddParameterItem(wxWindow* parent, wxSizer* sizer, lmx::ParameterId id, InverterDocument* doc,
                      std::vector<ControlItem*>& items);

} // namespace itemcolumn

class MainPanelWithControlItems : public MainPanelWithGradient {
public:
    MainPanelWithControlItems(InverterDocument* doc, wxWindow* parent, const wxString& name);
    // For creation by class name: builds no window until Create.
    MainPanelWithControlItems() = default;

    // The constructor's work: an empty column in a scrolled container under parent.
    bool Create(InverterDocument* doc, wxWindow* parent, const wxString& name);

    void SetDocument(InverterDocument* doc) override;
    // Every item asks for its value; the second family's actual values only once.
    void RequestValues() override;
    const std::vector<ControlItem*>& GetItems() const { return m_items; }
    int GetSelectedItem() const { return m_selectedItem; }

    // Adds the parameter's item to the sizer; nothing when no kind fits the parameter.
    void AddParameterItem(wxSizer* sizer, lmx::ParameterId id);

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnAddToSideBar(wxCommandEvent& event);

    std::vector<ControlItem*> m_items;
    int m_selectedItem = -1;
    bool m_firstRequest = true;

    wxDECLARE_DYNAMIC_CLASS(MainPanelWithControlItems);
};
