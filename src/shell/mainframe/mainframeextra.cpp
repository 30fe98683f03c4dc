// The Extra, Window and Help commands of the main frame: a new language or
// access level rebuilds every open main frame, so that menus, tools, panes
// and texts are made afresh; the name dialogs, the panes, the manuals, the
// about box and the customer add-on.
#include "src/shell/mainframe/mainframe.h"

#include "src/base/appservices.h"
#include "src/comm/invertercommand.h"
#include "src/documents/inverterdocument.h"
#include "src/family2/solmaraparametertemplates.h"
#include "src/kit/externalopen.h"
#include "src/kit/panelresources.h"
#include "src/kit/profinetnamedialog.h"
#include "src/params/dravonparametertemplates.h"
#include "src/shell/appsession.h"
#include "src/shell/dialogs/aboutdialog.h"
#include "src/shell/dialogs/accessleveldialog.h"
#include "src/shell/dialogs/amortisationdialog.h"
#include "src/shell/dialogs/bluetoothnamedialog.h"
#include "src/shell/dravonpc.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/panes/taskbarpanel.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxstatusbar.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <vector>

namespace {

constexpr int kAmortisationTool = 6037;
// Ids of the manuals submenu end below the refresh-time control.
constexpr int kLastManual = cmd::RefreshTime - 1;
const wxChar* const kTaskBarPane = wxT("TaskBar");
// The settings keys of the task bar's docking layout: a drive's or device file's
// task bar, and the control pane of an oscilloscope file.
const wxChar* const kTaskBarLayout = wxT("Taskbar");
const wxChar* const kScopeControlLayout = wxT("ScopeControl");
const wxChar* const kProfinetFeature = wxT("FeatureProfiNetName");
const wxChar* const kDialogName = wxT("frame");

MainFrame::TaskBarMaker& TaskBarMakerSlot()
{
    static MainFrame::TaskBarMaker maker;
    return maker;
}

wxString DialogTitle(const lmx::ResText& name)
{
    return name.GetText() + wxT(" : ") + (wxTheApp ? wxTheApp->GetAppDisplayName() : wxString());
}

// The brand texts into the application, its document manager and templates.
void ApplyBrandTexts()
{
    if (auto* app = dynamic_cast<DRAVONpc*>(wxTheApp))
        app->ApplyBrandTexts();
    else if (AppSession* session = AppSession::Current())
        session->ApplyBrandTexts();
}

bool IsChecked(wxFrame* frame, int id)
{
    wxMenuBar* menuBar = frame->GetMenuBar();
    return menuBar && menuBar->FindItem(id) && menuBar->IsChecked(id);
}

// Every open main frame other than the one given, in list order.
std::vector<MainFrame*> OtherMainFrames(MainFrame* self)
{
    std::vector<MainFrame*> frames;
    for (lmx::DocFrame* frame : lmx::DocFrame::GetFrames()) {
        auto* main = dynamic_cast<MainFrame*>(frame);
        if (main && main != self && !main->IsClosing() && !main->IsBeingDeleted())
            frames.push_back(main);
    }
    return frames;
}

// Rebuilds the other frames first, then this one, which alone takes the focus.
void RebuildAllFrames(MainFrame* self, bool reloadTexts)
{
    std::vector<MainFrame*> frames = OtherMainFrames(self);
    frames.push_back(self);
    for (MainFrame* frame : frames) {
        InverterDocument* document = frame->GetInverterDocument();
        if (reloadTexts && document)
            document->ReloadTemplateTexts();
        frame->RecreateFrame(frame == self);
    }
}

} // namespace

void MainFrame::BindExtraCommands()
{
    Bind(wxEVT_MENU, &MainFrame::OnLanguage, this, cmd::Language);
    Bind(wxEVT_MENU, &MainFrame::OnAccessLevel, this, cmd::AccessLevel);
    Bind(wxEVT_MENU, &MainFrame::OnProfinetName, this, cmd::ProfinetName);
    Bind(wxEVT_MENU, &MainFrame::OnBluetoothName, this, cmd::BluetoothName);
    Bind(wxEVT_MENU, &MainFrame::OnToggleSideBar, this, cmd::MyControls);
    Bind(wxEVT_MENU, &MainFrame::OnToggleTaskBar, this, cmd::Taskbar);
    Bind(wxEVT_MENU, &MainFrame::OnCloseAll, this, cmd::CloseAll);
    Bind(wxEVT_MENU, &MainFrame::OnManual, this, cmd::FirstManual, kLastManual);
    Bind(wxEVT_MENU, &MainFrame::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &MainFrame::OnAmortisation, this, kAmortisationTool);
}

void MainFrame::OnLanguage(wxCommandEvent&)
{
    if (!lmx::SelectLanguage(this))
        return;
    wxBusyCursor busy;
    lmx::LoadLanguage(this);
    ApplyBrandTexts();
    // The next template set of each family loads its texts in the new language.
    DravonParameterTemplates::Invalidate();
    SolmaraParameterTemplates::Invalidate();
    SolmaraEParameterTemplates::Invalidate();
    RebuildAllFrames(this, true);
}

void MainFrame::OnAccessLevel(wxCommandEvent&)
{
    const int before = GetAccessLevel();
    {
        AccessLevelDialog dialog(this, DialogTitle(accessleveltext::Name), kDialogName);
        dialog.ShowModal();
    }
    if (GetAccessLevel() != before)
        RebuildAllFrames(this, false);
}

void MainFrame::RecreateFrame(bool raise)
{
    CloseViewFrames();
    // The normal size and position can be read only from a normal window.
    const bool minimised = IsIconized();
    const bool maximised = IsMaximized();
    if (minimised)
        Iconize(false);
    if (maximised)
        Maximize(false);
    // The page command is cleared when the document moves; it is replayed on the new frame.
    const wxString pageCommand = m_lastPageCommand;

    auto* frame = new MainFrame(GetDocumentManager(), GetTitle());
    frame->SetSize(GetSize());
    frame->Move(GetPosition());
    frame->Show();
    for (int id : {cmd::Taskbar, cmd::MyControls}) {
        if (wxMenuItem* item = frame->GetMenuBar()->FindItem(id))
            item->Check(IsChecked(this, id));
    }

    if (wxDocument* document = GetDocument()) {
        RemovePage();
        HideSideBar();
        HideTaskBar();
        RemoveToolBar();
        InverterDocument* inverterDocument = GetInverterDocument();
        if (inverterDocument) {
            inverterDocument->UnregisterListener(this);
            const bool allowed = GetAccessLevel() >= inverterDocument->GetDocumentAccessLevel();
            inverterDocument->saveAllowed = allowed;
            inverterDocument->saveAsAllowed = allowed;
        }
        frame->m_sideBarName = m_sideBarName;
        wxView* view = GetView();
        frame->SetView(view);
        if (view)
            view->SetFrame(frame);
        frame->SetDocument(document);
        frame->UpdateFromDocument();
        SetView(nullptr);
        // The base operation: with the new frame open it closes this frame.
        lmx::DocFrame::SetDocument(nullptr);
    }

    if (minimised)
        frame->Iconize(true);
    if (maximised)
        frame->Maximize(true);
    if (raise) {
        frame->Raise();
        frame->SetFocus();
    }
    if (!pageCommand.empty())
        wxPostEvent(frame, lmxCommandEvent(pageCommand));
    // Only this frame closes; the program goes on in the new one.
    CallAfter([this] { Close(); });
}

void MainFrame::OnProfinetName(wxCommandEvent&)
{
    // The dialog needs a drive that knows PROFINET names.
    InverterDocument* document = GetInverterDocument();
    if (!document || !document->HasFeature(kProfinetFeature))
        return;
    ProfinetNameDialog dialog(document, this, DialogTitle(g_textProfinetNameTitle), kDialogName);
    dialog.ShowModal();
}

void MainFrame::OnBluetoothName(wxCommandEvent&)
{
    BluetoothNameDialog dialog(GetInverterDocument(), this, DialogTitle(bluetoothtext::Name), kDialogName);
    dialog.ShowModal();
}

void MainFrame::OnToggleSideBar(wxCommandEvent&)
{
    if (IsChecked(this, cmd::MyControls))
        ShowSideBar();
    else
        HideSideBar();
}

void MainFrame::OnToggleTaskBar(wxCommandEvent&)
{
    if (IsChecked(this, cmd::Taskbar))
        ShowTaskBar();
    else
        HideTaskBar();
}

void MainFrame::RegisterTaskBarMaker(TaskBarMaker maker)
{
    TaskBarMakerSlot() = std::move(maker);
}

void MainFrame::ShowTaskBar()
{
    HideTaskBar();
    const bool oscilloscope = IsOscilloscopeDocument();
    UpdateMenuStates();
    // An oscilloscope file always has its control pane; other documents follow the Window item.
    wxMenuBar* menuBar = GetMenuBar();
    wxMenuItem* item = menuBar ? menuBar->FindItem(cmd::Taskbar) : nullptr;
    const bool wanted = oscilloscope || (item && item->IsEnabled() && item->IsChecked());
    if (!wanted || !GetInverterDocument() || !TaskBarMakerSlot())
        return;
    m_taskBar = TaskBarMakerSlot()(this, GetInverterDocument());
    if (!m_taskBar)
        return;
    const wxString layoutKey = oscilloscope ? kScopeControlLayout : kTaskBarLayout;
    auto* taskBar = dynamic_cast<TaskBarPanel*>(m_taskBar);
    if (taskBar) {
        taskBar->SetLayoutKey(layoutKey);
        if (lmx::CommandString(m_lastPageCommand).GetName() == TextCommand::kParameterPanel)
            taskBar->ExpandParameter();
    }
    void (*look)(wxAuiPaneInfo&) = oscilloscope ? +[](wxAuiPaneInfo& pane) {
        pane.CaptionVisible(false).Gripper(false).CloseButton(false).TopDockable(false).BottomDockable(false)
            .LeftDockable(true).RightDockable(false);
    } : +[](wxAuiPaneInfo& pane) {
        pane.Caption(paneltext::TaskBarTitle.GetText()).CaptionVisible(true).CloseButton(true)
            .TopDockable(false).BottomDockable(false).LeftDockable(true).RightDockable(true);
    };
    AddSidePane(m_taskBar, wxAuiPaneInfo().Name(kTaskBarPane).Left().Layer(1).Position(1), layoutKey,
                [this, look](wxAuiPaneInfo& pane) {
                    look(pane);
                    pane.BestSize(m_taskBar->GetBestSize());
                });
    m_taskBar->Show();
    ShowScopeControlPanel();
    m_auiManager.Update();
}

void MainFrame::HideTaskBar()
{
    if (!m_taskBar)
        return;
    auto* taskBar = dynamic_cast<TaskBarPanel*>(m_taskBar);
    RemoveSidePane(m_taskBar, taskBar ? taskBar->GetLayoutKey() : wxString());
    // The control panel and the listener registration go before the window.
    if (taskBar)
        taskBar->DetachDocument();
    m_taskBar->Destroy();
    m_taskBar = nullptr;
}

void MainFrame::OnCloseAll(wxCommandEvent&)
{
    CloseViewFrames();
}

void MainFrame::OnManual(wxCommandEvent& event)
{
    const size_t index = static_cast<size_t>(event.GetId() - cmd::FirstManual);
    if (index < m_manualFiles.size())
        external::OpenFile(m_manualFiles[index]);
}

void MainFrame::OnAbout(wxCommandEvent&)
{
    AboutDialog dialog(this, 0, wxString(), wxDefaultPosition, wxDefaultSize, kDialogName);
    dialog.ShowModal();
}

void MainFrame::OnAmortisation(wxCommandEvent&)
{
    QuarnAmortisationDialog dialog(this, wxString(), kDialogName);
    dialog.ShowModal();
}

void MainFrame::ConnectManualOverrideField()
{
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar());
    wxTextCtrl* notice = statusBar ? statusBar->GetTextCtrl(field::ManualOverride) : nullptr;
    if (!notice)
        return;
    // The document may add the notice anew; it is connected exactly once.
    notice->Unbind(wxEVT_LEFT_DCLICK, &MainFrame::OnManualOverrideFieldDoubleClick, this);
    notice->Bind(wxEVT_LEFT_DCLICK, &MainFrame::OnManualOverrideFieldDoubleClick, this);
}

void MainFrame::OnManualOverrideFieldDoubleClick(wxMouseEvent&)
{
    ShowControlPage();
}
