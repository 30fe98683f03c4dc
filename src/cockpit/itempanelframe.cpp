/*
 * Base for frames that show control items on one panel. A derived frame calls BuildMenus and
 * CreatePanel and then fills m_items, which the context menu and a change of document both work
 * through. A context-menu request records the index of the item under the pointer, and the "add to
 * sidebar" command that may follow acts on that record.
 */
#include "src/cockpit/itempanelframe.h"

#include "src/kit/manualsmenu.h"
#include "src/cockpit/controlitem.h"
#include "src/cockpit/mainpanelwithcontrolitems.h"

#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>

wxIMPLEMENT_ABSTRACT_CLASS(ItemPanelFrame, InverterDocViewFrame);

// Context-menu events are command events in wxWidgets, so one raised on the panel or an item
// climbs to this frame unless it is handled on the way.
wxBEGIN_EVENT_TABLE(ItemPanelFrame, InverterDocViewFrame)
    EVT_CONTEXT_MENU(ItemPanelFrame::OnContextMenu)
    EVT_MENU(ItemPanelFrame::AddToSideBarId, ItemPanelFrame::OnAddToSideBar)
    EVT_MENU(ItemPanelFrame::ExitId, ItemPanelFrame::OnExit)
wxEND_EVENT_TABLE()

ItemPanelFrame::ItemPanelFrame(InverterDocument* doc, wxView* view, wxWindow* parent, wxWindowID id,
                               const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : InverterDocViewFrame(doc, view, parent, id, title, pos, size, style, name)
{
    lmx::SetAppIcon(this);
}

void ItemPanelFrame::BuildMenus(const wxString& fileMenuTitle, int manualsId, int firstManualId)
{
    auto* menuBar = new wxMenuBar;
    auto* fileMenu = new wxMenu;
    fileMenu->Append(ExitId, lmx::stdtext::MenuFileExitWindow.GetText(),
                     lmx::stdtext::HelpTextFileExitWindow.GetText());
    menuBar->Append(fileMenu, fileMenuTitle);
    AppendManualsHelpMenu(this, menuBar, manualsId, firstManualId);
    // From here on the frame owns the bar and the bar owns its menus, so nothing is deleted in
    // this class.
    SetMenuBar(menuBar);
}

wxBoxSizer* ItemPanelFrame::CreatePanel()
{
    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                          wxT("panel"));
    m_panel->SetFocus();
    // The sizer is returned without being set on the frame; the caller does that once the panel
    // has its contents.
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(m_panel, 1, wxEXPAND);
    return frameSizer;
}

void ItemPanelFrame::SetDocument(wxDocument* doc)
{
    // The base class takes the document first, so that GetInverterDocument() below answers with
    // the new one.
    InverterDocViewFrame::SetDocument(doc);
    for (ControlItem* item : m_items)
        item->SetDocument(GetInverterDocument());
}

void ItemPanelFrame::OnContextMenu(wxContextMenuEvent& event)
{
    if (!m_panel)
        return;
    // The items lie on the panel: the point is taken in its client area.
    const wxPoint point = m_panel->ScreenToClient(event.GetPosition());
    // A negative index means that no item lies under the point. It is stored as well, so an
    // earlier choice does not linger.
    m_contextItem = itemcolumn::FindItemAt(m_items, point);
    if (m_contextItem >= 0)
        itemcolumn::ShowItemMenu(m_panel, m_items[static_cast<size_t>(m_contextItem)], point);
}

void ItemPanelFrame::OnAddToSideBar(wxCommandEvent&)
{
    // Checked again because the command arrives as an event of its own, apart from the request
    // that set the index.
    if (m_contextItem >= 0 && static_cast<size_t>(m_contextItem) < m_items.size())
        itemcolumn::PostAddToSideBar(this, *m_items[static_cast<size_t>(m_contextItem)]);
}

void ItemPanelFrame::OnExit(wxCommandEvent&)
{
    // Not forced: a close handler may still refuse.
    Close(false);
}
