/*
 * Fills a scrolled page with control items and passes the one the user picks on to the side bar.
 * The functions in itemcolumn keep no state and work on whatever list they are given, while the
 * page holds the list and the picked index. A right click stores the index of the item it hits and
 * opens the menu; the menu command comes back as an event of its own and finds the item through
 * that index. Items take the page's current document when they are added and follow it through
 * SetDocument.
 */
#include "src/cockpit/mainpanelwithcontrolitems.h"

#include "src/cockpit/actualvaluesframe.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/comm/invertercommand.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/menutexts.h"

#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/sizer.h>

namespace itemcolumn {

int FindItemAt(const std::vector<ControlItem*>& items, const wxPoint& point)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->GetRect().Contains(point))
            return static_cast<int>(i);
    }
    return -1;
}

void ShowItemMenu(wxWindow* window, ControlItem* item, const wxPoint& point)
{
    // The frame marks the item while the menu is up, and the Refresh after PopupAt repaints the
    // item without it.
    item->DrawSelectionFrame();
    lmx::PopupMenu menu(window);
    menu.Append(kAddToSideBarId, menutext::Add2Sidebar.GetText(), menutext::Add2SidebarHelp.GetText());
    menu.PopupAt(point.x, point.y);
    item->Refresh();
}

void PostAddToSideBar(wxWindow* window, const ControlItem& item)
{
    // The side bar is told the "valueid" attribute of the item, not its index in the list.
    const auto valueId = static_cast<int>(item.GetAttributes().GetLong(wxT("valueid"), 0));
    if (wxWindow* main = lmx::GetOutermostTopLevel(window))
        PostAddToSideBarCommand(main, valueId);
}

void AddParameterItem(wxWindow* parent, wxSizer* sizer, lmx::ParameterId id, InverterDocument* doc,
                      std::vector<ControlItem*>& items)
{
    ControlItem* item = CreateParameterControlItem(lmx::PropertyMap(), parent, wxID_ANY, wxDefaultPosition,
                                                   wxDefaultSize, 0, wxT("ControlItem"), id, doc);
    // The list never holds null, so the loops over it use its entries unchecked.
    if (!item)
        return;
    // Proportion 0 with wxEXPAND keeps the item's own height and stretches it to the column's
    // width. The parent window owns the item; the list only points to it.
    sizer->Add(item, 0, wxEXPAND);
    items.push_back(item);
}

} // namespace itemcolumn

wxIMPLEMENT_DYNAMIC_CLASS(MainPanelWithControlItems, MainPanelWithGradient);

MainPanelWithControlItems::MainPanelWithControlItems(InverterDocument* doc, wxWindow* parent, const wxString& name)
{
    Create(doc, parent, name);
}

bool MainPanelWithControlItems::Create(InverterDocument* doc, wxWindow* parent, const wxString& name)
{
    // The handlers are bound only once the base has built its window, and a failed Create leaves
    // none behind.
    if (!MainPanelWithGradient::Create(doc, parent, Scrolled, name))
        return false;
    Bind(wxEVT_CONTEXT_MENU, &MainPanelWithControlItems::OnContextMenu, this);
    Bind(wxEVT_MENU, &MainPanelWithControlItems::OnAddToSideBar, this, itemcolumn::kAddToSideBarId);
    return true;
}

void MainPanelWithControlItems::SetDocument(InverterDocument* doc)
{
    MainPanelWithGradient::SetDocument(doc);
    for (ControlItem* item : m_items)
        item->SetDocument(doc);
}

void MainPanelWithControlItems::RequestValues()
{
    InverterDocument* document = GetDocument();
    if (!document)
        return;
    // The second family's actual values are read once; the side bar reads them cyclically.
    if (document->IsSolmara() && IsKindOf(CLASSINFO(ActualValuesMainPanel)) && !m_firstRequest)
        return;
    // Cleared only past both checks above, so a tick without a document does not use up the single
    // read.
    m_firstRequest = false;
    for (ControlItem* item : m_items)
        item->RequestValue();
}

void MainPanelWithControlItems::AddParameterItem(wxSizer* sizer, lmx::ParameterId id)
{
    itemcolumn::AddParameterItem(this, sizer, id, GetDocument(), m_items);
}

void MainPanelWithControlItems::OnContextMenu(wxContextMenuEvent& event)
{
    const wxPoint point = ScreenToClient(event.GetPosition());
    // A click beside the items stores -1, which also drops the earlier choice.
    m_selectedItem = itemcolumn::FindItemAt(m_items, point);
    if (m_selectedItem >= 0)
        itemcolumn::ShowItemMenu(this, m_items[static_cast<size_t>(m_selectedItem)], point);
}

void MainPanelWithControlItems::OnAddToSideBar(wxCommandEvent&)
{
    // The index was stored by an earlier event, so it is checked against the list again before
    // use.
    if (m_selectedItem >= 0 && static_cast<size_t>(m_selectedItem) < m_items.size())
        itemcolumn::PostAddToSideBar(this, *m_items[static_cast<size_t>(m_selectedItem)]);
}
