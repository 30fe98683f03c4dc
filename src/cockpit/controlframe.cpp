/*
 * Puts one document's manual-control layout into a frame and registers Make with InverterView
 * during static initialization, so the view can open the frame without naming its class. The
 * constructor sets up the status bar and menus, then the window position, then the items. It ends
 * with UpdateStatusBar, which needs both the status bar and the finished item list. The layout
 * builder calls back for the parameters it places, and m_items is handed to that callback and
 * later to ShowLinkState.
 */
#include "src/cockpit/controlframe.h"

#include "src/cockpit/controlitem.h"
#include "src/cockpit/mainpanelwithcontrolitems.h"
#include "src/cockpit/manualcontrollayout.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/inverterview.h"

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

wxIMPLEMENT_CLASS(ControlFrame, ItemPanelFrame);

ControlFrame::ControlFrame(InverterDocument* doc, wxView* view, wxWindow* parent, wxWindowID id,
                           const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : ItemPanelFrame(doc, view, parent, id, title, pos, size, style, name)
{
    auto* statusBar = new lmx::StatusBar(this);
    SetStatusBar(statusBar);
    // UpdateStatusBar sets another state only when the document has a device port.
    statusBar->SetConnectionState(lmx::StatusBar::NoDevice);
    BuildMenus(g_textFileMenu.GetText(), ManualsId, FirstManualId);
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

void ControlFrame::BuildPanel()
{
    wxBoxSizer* frameSizer = CreatePanel();
    // Without a document the frame still gets its panel and sizer, just no items.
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
    // Takes the minimum size from the sizer's contents, so it has to follow the creation of the
    // items; called earlier it would measure an empty panel.
    frameSizer->SetSizeHints(this);
    Layout();
}

void ControlFrame::UpdateStatusBar()
{
    InverterDocument* document = GetInverterDocument();
    // The cast gives null for a missing or different status bar, and the return below then skips
    // the items' link state as well.
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar());
    if (!document || !statusBar)
        return;
    if (document->HasDevicePort())
        statusBar->SetConnectionState(document->IsConnected() ? lmx::StatusBar::Connected
                                                              : lmx::StatusBar::Disconnected);
    document->UpdateFrameStatusBar(this);
    manualcontrol::ShowLinkState(m_items, document);
}
