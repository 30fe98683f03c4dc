#include "src/cockpit/controlframe.h"

#include "src/cockpit/controlitem.h"
#include "src/cockpit/manualcontrollayout.h"
#include "src/documents/inverterdocument.h"
#include "src/shell/dravonpc.h"
#include "src/shell/inverterview.h"
#include "src/shell/mainpanelwithcontrolitems.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

lmx::ResTextMenu g_textFileMenu(wxT("ControlFrame"), wxT("File"), wxT("&Control"));

// The view of the kind "control" opens this frame.
const bool g_registered = [] {
    InverterView::RegisterFrameMaker(InverterView::Control, &ControlFrame::Make);
    return true;
}();

} // namespace

wxIMPLEMENT_CLASS(ControlFrame, InverterDocViewFrame);

wxBEGIN_EVENT_TABLE(ControlFrame, InverterDocViewFrame)
    EVT_CONTEXT_MENU(ControlFrame::OnContextMenu)
    EVT_MENU(ControlFrame::AddToSideBarId, ControlFrame::OnAddToSideBar)
    EVT_MENU(ControlFrame::ExitId, ControlFrame::OnExit)
wxEND_EVENT_TABLE()

ControlFrame::ControlFrame(InverterDocument* doc, wxView* view, wxWindow* parent, wxWindowID id,
                           const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : InverterDocViewFrame(doc, view, parent, id, title, pos, size, style, name)
{
    lmx::SetAppIcon(this);
    auto* statusBar = new lmx::StatusBar(this);
    SetStatusBar(statusBar);
    statusBar->SetConnectionState(lmx::StatusBar::NoDevice);
    BuildMenus();
    // The size comes from the layout.
    lmx::RestoreWindowPosition(this);
    BuildPanel();
    UpdateStatusBar();
}

ControlFrame::~ControlFrame()
{
    lmx::SaveWindowState(this);
}

lmx::DocViewFrame* ControlFrame::Make(InverterDocument* doc, wxView* view, wxWindow* parent,
                                      const wxString& caption)
{
    return new ControlFrame(doc, view, parent, wxID_ANY, caption);
}

void ControlFrame::BuildMenus()
{
    auto* menuBar = new wxMenuBar;
    auto* fileMenu = new wxMenu;
    fileMenu->Append(ExitId, lmx::stdtext::MenuFileExitWindow.GetText(),
                     lmx::stdtext::HelpTextFileExitWindow.GetText());
    menuBar->Append(fileMenu, g_textFileMenu.GetText());
    AppendManualsHelpMenu(this, menuBar, ManualsId, FirstManualId);
    SetMenuBar(menuBar);
}

void ControlFrame::BuildPanel()
{
    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                          wxT("panel"));
    m_panel->SetFocus();
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(m_panel, 1, wxEXPAND);
    if (InverterDocument* document = GetInverterDocument()) {
        wxFlexGridSizer* grid = manualcontrol::BuildLayout(
            m_panel, *document,
            [this, document](wxSizer* group, lmx::ParameterId id) {
                itemcolumn::AddParameterItem(m_panel, group, id, document, m_items);
            },
            [] { lmx::ReportDefaultCase(-1, __FILE__, __LINE__); });
        m_panel->SetSizer(grid);
    }
    SetSizer(frameSizer);
    frameSizer->SetSizeHints(this);
    Layout();
}

void ControlFrame::UpdateStatusBar()
{
    InverterDocument* document = GetInverterDocument();
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar());
    if (!document || !statusBar)
        return;
    if (document->HasDevicePort())
        statusBar->SetConnectionState(document->IsConnected() ? lmx::StatusBar::Connected
                                                              : lmx::StatusBar::Disconnected);
    document->UpdateFrameStatusBar(this);
}

void ControlFrame::SetDocument(wxDocument* doc)
{
    InverterDocViewFrame::SetDocument(doc);
    for (ControlItem* item : m_items)
        item->SetDocument(GetInverterDocument());
}

void ControlFrame::OnContextMenu(wxContextMenuEvent& event)
{
    if (!m_panel)
        return;
    // The items lie on the panel: the point is taken in its client area.
    const wxPoint point = m_panel->ScreenToClient(event.GetPosition());
    m_contextItem = itemcolumn::FindItemAt(m_items, point);
    if (m_contextItem >= 0)
        itemcolumn::ShowItemMenu(m_panel, m_items[static_cast<size_t>(m_contextItem)], point);
}

void ControlFrame::OnAddToSideBar(wxCommandEvent&)
{
    if (m_contextItem >= 0 && static_cast<size_t>(m_contextItem) < m_items.size())
        itemcolumn::PostAddToSideBar(this, *m_items[static_cast<size_t>(m_contextItem)]);
}

void ControlFrame::OnExit(wxCommandEvent&)
{
    Close(false);
}
