// The Selection commands that open or bring forward the document's view
// frames, the side bar pane, and the frame's reactions to its panes.
#include "src/shell/mainframe/mainframe.h"

#include "src/cockpit/actualvaluesframe.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/inverterview.h"
#include "src/kit/panelresources.h"
#include "src/scope/oscilloscopecontrolpanel.h"
#include "src/scope/oscilloscopecontrolpanelonline.h"
#include "src/scope/oscilloscopediagrampanel.h"
#include "src/scope/oscilloscopeframe.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/panes/taskbarpanel.h"

#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/thread.h>

#include <algorithm>

#include <vector>

namespace {

MainFrame::SideBarMaker& SideBarMakerSlot()
{
    static MainFrame::SideBarMaker maker;
    return maker;
}

const wxChar* const kSideBarPane = wxT("SideBar");
const wxChar* const kTaskBarPane = wxT("TaskBar");
// The settings keys of the panes' docking layouts.
const wxChar* const kSideBarLayout = wxT("Sidebar");
const wxChar* const kActualValuesPane = wxT("ActualValues");
const wxChar* const kPanelName = wxT("panel");
// The side bar is never narrower or lower than this, however few its items.
const wxSize kSideBarLeastSize(250, 400);

// As wide as the side bar's widest item and a scroll bar, so that no value is
// cut off. The content is what its sizer needs: a window that scrolls both ways
// reports a best size of almost nothing.
wxSize SideBarBestSize(wxWindow* sideBar)
{
    const wxSize content = sideBar->GetSizer() ? sideBar->GetSizer()->GetMinSize() : sideBar->GetBestSize();
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, sideBar);
    return wxSize(std::max(kSideBarLeastSize.x, content.x + scrollBar), std::max(kSideBarLeastSize.y, content.y));
}

// Restores a minimised frame and brings it forward.
void BringForward(wxView* view)
{
    if (auto* frame = wxDynamicCast(view->GetFrame(), wxTopLevelWindow)) {
        if (frame->IsIconized())
            frame->Iconize(false);
        frame->Raise();
    }
    view->Activate(true);
}

// A view whose kind of frame is not part of this program has nothing to show;
// it is not kept, so that a later command tries again instead of finding it.
void DropIfFrameless(wxView* view)
{
    if (view && !view->GetFrame())
        delete view;
}

// The document's view of the type is brought forward, else created.
template <typename Create> void ShowOrCreateView(InverterDocument* document, const wxString& viewType, Create create)
{
    wxASSERT(wxIsMainThread());
    if (!document)
        return;
    if (wxView* view = document->FindView(viewType)) {
        BringForward(view);
        return;
    }
    DropIfFrameless(create(document));
}

} // namespace

void MainFrame::ShowView(const wxString& viewType, int frameType)
{
    ShowOrCreateView(GetInverterDocument(), viewType,
                     [frameType](InverterDocument* document) { return CreateInverterView(document, frameType); });
}

void MainFrame::ShowParameterView(const wxString& viewType, int mode)
{
    ShowOrCreateView(GetInverterDocument(), viewType,
                     [mode](InverterDocument* document) { return CreateParameterView(document, mode); });
}

void MainFrame::OnShowActualValues(wxCommandEvent&)
{
    ShowView(InverterView::GetKindName(InverterView::ActualValues), InverterView::ActualValues);
}

void MainFrame::OnShowControl(wxCommandEvent&)
{
    ShowView(InverterView::GetKindName(InverterView::Control), InverterView::Control);
}

void MainFrame::OnShowDeviceInfo(wxCommandEvent&)
{
    ShowView(InverterView::GetKindName(InverterView::DeviceInfo), InverterView::DeviceInfo);
}

void MainFrame::OnShowErrorState(wxCommandEvent&)
{
    ShowView(InverterView::GetKindName(InverterView::ErrorState), InverterView::ErrorState);
}

void MainFrame::OnShowOscilloscope(wxCommandEvent&)
{
    LeaveScopePage();
    ShowView(InverterView::GetKindName(InverterView::Oscilloscope), InverterView::Oscilloscope);
}

void MainFrame::OnShowLookupTable(wxCommandEvent&)
{
    LeaveScopePage();
    ShowView(InverterView::GetKindName(InverterView::LookupTable), InverterView::LookupTable);
}

void MainFrame::OnShowParameters(wxCommandEvent&)
{
    ShowParameterView(InverterViewParameter::GetModeName(0), 0);
}

void MainFrame::OnShowParameterAdministration(wxCommandEvent&)
{
    ShowParameterView(InverterViewParameter::GetModeName(1), 1);
}

void MainFrame::OnShowMMIAdministration(wxCommandEvent&)
{
    ShowParameterView(InverterViewParameter::GetModeName(3), 3);
}

// The oscilloscope frame and the lookup table use the drive's recorder that
// the oscilloscope page holds.
void MainFrame::LeaveScopePage()
{
    if (GetDocument() && IsScopePageShown())
        ShowEmptySchematicPage();
}

bool MainFrame::IsScopePageShown() const
{
    return dynamic_cast<OscilloscopeDiagramPanel*>(m_currentPage) != nullptr;
}

bool MainFrame::IsOscilloscopeDocument() const
{
    return GetMenuFacts().documentClass == DocumentClass::DravonOscilloscope;
}

void MainFrame::ShowScopeControlPanel()
{
    InverterDocument* document = GetInverterDocument();
    auto* taskBar = dynamic_cast<TaskBarPanel*>(m_taskBar);
    if (!document || !taskBar || taskBar->GetScopePanel() || !IsScopePageShown())
        return;
    lmx::ScopeData* data = document->CreateScopeData(OscilloscopeMenu::kScopeRecords, OscilloscopeMenu::kScopeChannels);
    if (!data)
        return;
    OscilloscopeControlPanel* panel = nullptr;
    if (document->HasDevicePort())
        panel = new OscilloscopeControlPanelOnline(data, document, taskBar, wxID_ANY, wxDefaultPosition,
                                                   wxDefaultSize, wxTAB_TRAVERSAL, wxT("OscilloscopeControlPanelOnline"));
    else
        panel = new OscilloscopeControlPanelOffline(data, document, taskBar, wxID_ANY, wxDefaultPosition,
                                                    wxDefaultSize, wxTAB_TRAVERSAL, wxT("OscilloscopeControlPanelOffline"));
    if (!taskBar->AttachScopePanel(panel)) {
        panel->Destroy();
        return;
    }
    panel->Show();
    panel->SetFocus();
    m_auiManager.Update();
}

bool MainFrame::CloseOnlineScopeFrames()
{
    wxDocument* document = GetDocument();
    if (!document)
        return false;
    const wxString scopeView = InverterView::GetKindName(InverterView::Oscilloscope);
    for (wxList::compatibility_iterator node = document->GetViews().GetFirst(); node; node = node->GetNext()) {
        auto* view = static_cast<wxView*>(node->GetData());
        if (view->GetViewName() != scopeView || !view->GetFrame())
            continue;
        // The page's panels start from the settings the frame's panel leaves.
        if (auto* scopeFrame = dynamic_cast<OscilloscopeFrame*>(view->GetFrame()))
            scopeFrame->SaveControlSettings();
        return view->GetFrame()->Close(false);
    }
    return false;
}

void MainFrame::ShowActualValuesPage()
{
    RemovePage();
    ShowPage(new ActualValuesMainPanel(GetInverterDocument(), this, kPanelName), kActualValuesPane);
}

void MainFrame::RegisterSideBarMaker(SideBarMaker maker)
{
    SideBarMakerSlot() = std::move(maker);
}

const MainFrame::SideBarMaker& MainFrame::GetSideBarMaker()
{
    return SideBarMakerSlot();
}

void MainFrame::ShowSideBar()
{
    HideSideBar();
    UpdateMenuStates();
    wxMenuBar* menuBar = GetMenuBar();
    wxMenuItem* item = menuBar ? menuBar->FindItem(cmd::MyControls) : nullptr;
    // Without a document the item only chooses what the next one shows.
    if (!item || !item->IsEnabled() || !item->IsChecked() || !GetSideBarMaker().create || !GetInverterDocument())
        return;
    m_sideBar = GetSideBarMaker().create(this, GetInverterDocument());
    if (!m_sideBar)
        return;
    lmx::EnableCommand(this, cmd::RefreshTime, true);
    if (!m_sideBarName.empty())
        m_sideBar->SetName(m_sideBarName);
    AddSidePane(m_sideBar, wxAuiPaneInfo().Name(kSideBarPane).Right().Layer(1).Position(1), kSideBarLayout,
                [sideBar = m_sideBar](wxAuiPaneInfo& pane) {
                    pane.Caption(paneltext::SideBarTitle.GetText())
                        .CloseButton(true)
                        .TopDockable(false)
                        .BottomDockable(false)
                        .LeftDockable(true)
                        .RightDockable(true)
                        .BestSize(SideBarBestSize(sideBar));
                });
    m_sideBar->Show();
    m_auiManager.Update();
    FitSideBarPane();
}

void MainFrame::FitSideBarPane()
{
    if (!m_sideBar)
        return;
    wxAuiPaneInfo& pane = m_auiManager.GetPane(m_sideBar);
    if (!pane.IsOk())
        return;
    const wxSize best = SideBarBestSize(m_sideBar);
    pane.BestSize(best);
    if (m_sideBar->GetSize().x >= best.x)
        return;
    // A docked pane keeps its width; a passing minimum widens it, and the user may narrow it again.
    pane.MinSize(wxSize(best.x, -1));
    m_auiManager.Update();
    m_auiManager.GetPane(m_sideBar).MinSize(wxDefaultSize);
    m_auiManager.Update();
}

void MainFrame::AddSidePane(wxWindow* window, wxAuiPaneInfo placement, const wxString& layoutKey,
                            const std::function<void(wxAuiPaneInfo&)>& look)
{
    // A stored description that cannot be read leaves the pane at its placement.
    wxString layout;
    if (lmx::ReadWindowSetting(this, layoutKey, layout) && !layout.empty()) {
        wxAuiPaneInfo stored = placement;
        m_auiManager.LoadPaneInfo(layout, stored);
        if (stored.name == placement.name)
            placement = stored;
    }
    look(placement);
    m_auiManager.AddPane(window, placement);
}

void MainFrame::RemoveSidePane(wxWindow* window, const wxString& layoutKey)
{
    wxAuiPaneInfo& pane = m_auiManager.GetPane(window);
    if (!pane.IsOk())
        return;
    if (pane.IsShown() && !layoutKey.empty())
        lmx::WriteWindowSetting(this, layoutKey, m_auiManager.SavePaneInfo(pane));
    m_auiManager.DetachPane(window);
    m_auiManager.Update();
}

void MainFrame::HideSideBar()
{
    if (m_sideBar) {
        RemoveSidePane(m_sideBar, kSideBarLayout);
        if (GetSideBarMaker().detachDocument)
            GetSideBarMaker().detachDocument(m_sideBar);
        m_sideBar->Destroy();
        m_sideBar = nullptr;
    }
    if (m_currentPage && !m_currentPage->NeedsUpdate())
        lmx::EnableCommand(this, cmd::RefreshTime, false);
}

// The docking manager must not close the side bar or the task bar itself: the
// Window command removes the pane and keeps its check mark in step.
void MainFrame::OnPaneClose(wxAuiManagerEvent& event)
{
    const wxString name = event.GetPane() ? event.GetPane()->name : wxString();
    const int command = name == kSideBarPane ? cmd::MyControls : name == kTaskBarPane ? cmd::Taskbar : 0;
    if (!command) {
        event.Skip();
        return;
    }
    if (wxMenuBar* menuBar = GetMenuBar(); menuBar && menuBar->FindItem(command))
        menuBar->Check(command, false);
    wxPostEvent(this, wxCommandEvent(wxEVT_MENU, command));
    event.Veto();
}

void MainFrame::OnSize(wxSizeEvent& event)
{
    for (wxWindow* window : {m_taskBar, m_sideBar, static_cast<wxWindow*>(m_currentPage)}) {
        if (window)
            window->Refresh();
    }
    event.Skip();
}
