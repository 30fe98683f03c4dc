/*
 * Runs the main window around one document. The main view hands the document to SetDocument and
 * passes on its updates to UpdateFromDocument, which compares the connection state with the last
 * one seen and, on a change, swaps the centre page, retries or gives up. Pages are swapped through
 * RemovePage and then ShowPage, which keep the AUI manager and the current-page fields in step.
 * Closing goes through OnClose, whose m_closing flag stops SetDocument and UpdateFromDocument from
 * building pages for a window that is about to go.
 */
#include "src/shell/mainframe/mainframe.h"

#include "src/base/backgroundreport.h"
#include "src/kit/inverterview.h"
#include "src/kit/programfacts.h"
#include "src/shell/mainframe/inverterviewmain.h"

#include "src/base/appservices.h"
#include "src/cockpit/schematicmainpanel.h"
#include "src/comm/deviceport.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/mainpanel.h"
#include "src/shell/dravonpc.h"
#include "src/shell/mainframe/mainpanelconnect.h"
#include "src/shell/mainframe/mainpanelconsole.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/panes/taskbarpanel.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxrefreshtimerctrl.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxversion.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/weakref.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

lmx::ResTextError g_textCannotLoad(wxT("Error"), wxT("E122"), wxT("E122 Cannot load data from Device!"));

constexpr int kManualOverrideFieldId = field::ManualOverride;
constexpr int kDeviceStateFieldId = field::DeviceState;
constexpr int kTimerIntervalMs = 1000;
constexpr int kRetryWithSecondFamilyId = 8279;
// A Bluetooth link needs this long before the port can be opened again.
constexpr unsigned long kBluetoothRetryDelayMs = 500;

const wxSize kInitialSize(1000, 700);
const wxSize kMinimumSize(700, 500);

const wxChar* const kWelcomeScreen = wxT("schematics/welcome.xml");
const wxChar* const kSchematicPane = wxT("Schematic");
const wxChar* const kConnectPane = wxT("Connect");
const wxChar* const kLogPane = wxT("Log");
const wxChar* const kMainViewName = wxT("InverterViewMain");
const wxChar* const kPanelName = wxT("panel");

// Matches only the menu click and the UI update of Close, Save and Save As. TryBefore leaves the
// routing of every other event as it is.
bool IsOwnDocumentCommand(const wxEvent& event)
{
    const int id = event.GetId();
    const bool command = id == wxID_CLOSE || id == wxID_SAVE || id == wxID_SAVEAS;
    return command && (event.GetEventType() == wxEVT_MENU || event.GetEventType() == wxEVT_UPDATE_UI);
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(MainFrame, lmx::DocFrame);

// Window close, Exit and the firmware update are not in this table: the constructor that builds
// the window binds them.
wxBEGIN_EVENT_TABLE(MainFrame, lmx::DocFrame)
    EVT_MENU(wxID_CLOSE, MainFrame::OnFileClose)
    EVT_MENU(wxID_SAVE, MainFrame::OnFileSave)
    EVT_MENU(wxID_SAVEAS, MainFrame::OnFileSaveAs)
    EVT_UPDATE_UI(wxID_CLOSE, MainFrame::OnUpdateFileClose)
    EVT_UPDATE_UI(wxID_SAVE, MainFrame::OnUpdateFileSave)
    EVT_UPDATE_UI(wxID_SAVEAS, MainFrame::OnUpdateFileSaveAs)
    EVT_UPDATE_UI(cmd::FactorySettings, MainFrame::OnUpdateFactorySettings)
    EVT_UPDATE_UI(cmd::Reset, MainFrame::OnUpdateReset)
    EVT_UPDATE_UI(cmd::NeedsDocument1, MainFrame::OnUpdateNeedsDocument)
    EVT_UPDATE_UI(cmd::NeedsDocument2, MainFrame::OnUpdateNeedsDocument)
    EVT_UPDATE_UI(cmd::NeedsDocument3, MainFrame::OnUpdateNeedsDocument)
    EVT_TIMER(cmd::Timer, MainFrame::OnTimer)
    EVT_CHECKBOX(cmd::AutoWriteBox, MainFrame::OnAutoWriteBox)
    EVT_COMMAND(wxID_ANY, lmxEVT_COMMAND_TEXT, MainFrame::OnTextCommand)
    EVT_MENU(cmd::ActualValues, MainFrame::OnShowActualValues)
    EVT_MENU(cmd::Control, MainFrame::OnShowControl)
    EVT_MENU(cmd::DeviceInfo, MainFrame::OnShowDeviceInfo)
    EVT_MENU(cmd::ErrorState, MainFrame::OnShowErrorState)
    EVT_MENU(cmd::Oscilloscope, MainFrame::OnShowOscilloscope)
    EVT_MENU(cmd::LookupTable, MainFrame::OnShowLookupTable)
    EVT_MENU(cmd::Parameter, MainFrame::OnShowParameters)
    EVT_MENU(cmd::ParaAdmin, MainFrame::OnShowParameterAdministration)
    EVT_MENU(cmd::MmiAdmin, MainFrame::OnShowMMIAdministration)
    EVT_MENU_RANGE(cmd::FirstTool, cmd::LastTool, MainFrame::OnTool)
    EVT_AUI_PANE_CLOSE(MainFrame::OnPaneClose)
    EVT_SIZE(MainFrame::OnSize)
    EVT_MENU(cmd::Connect, MainFrame::OnConnect)
    EVT_TEXT_ENTER(cmd::DocumentNotification, MainFrame::OnDocumentNotification)
    EVT_MENU(cmd::Disconnect, MainFrame::OnDisconnectMenu)
    EVT_TOOL(cmd::DisconnectTool, MainFrame::OnDisconnectTool)
    EVT_COMMAND(cmd::RefreshTime, lmxEVT_REFRESH_TIMER_TICK, MainFrame::OnRefreshTick)
    EVT_MENU(cmd::Read, MainFrame::OnReadAll)
    EVT_MENU(cmd::WriteValues, MainFrame::OnWrite)
    EVT_MENU(cmd::Download, MainFrame::OnDownload)
    EVT_MENU(cmd::RetryWithSecondFamily, MainFrame::OnRetryWithSecondFamily)
    EVT_MENU(cmd::FactorySettings, MainFrame::OnFactorySettings)
    EVT_MENU(cmd::AutoWrite, MainFrame::OnAutoWrite)
    EVT_MENU(cmd::DeviceClose, MainFrame::OnCloseDeviceAndFile)
    EVT_MENU(cmd::Reset, MainFrame::OnReset)
    EVT_MENU(cmd::Commissioning, MainFrame::OnCommissioning)
    EVT_MENU(cmd::FileDownload, MainFrame::OnFileDownload)
    EVT_MENU(cmd::SaveMotorData, MainFrame::OnSaveMotorFile)
    EVT_MENU(cmd::SaveParaUpdate, MainFrame::OnSaveParameterUpdateFile)
    EVT_MENU(cmd::SaveEthercatFile, MainFrame::OnSaveEtherCatFile)
    EVT_MENU(cmd::NeedsDocument1, MainFrame::OnExportXmlAll)
    EVT_MENU(cmd::NeedsDocument2, MainFrame::OnExportXml)
    EVT_MENU(cmd::ExportRawFile, MainFrame::OnExportRawFile)
    EVT_MENU(cmd::NeedsDocument3, MainFrame::OnCheckDeviceTexts)
    EVT_MENU(cmd::ImportParameter, MainFrame::OnImportParameters)
    EVT_MENU(cmd::LanguageTextDownload, MainFrame::OnLanguageTextDownload)
wxEND_EVENT_TABLE()

MainFrame::MainFrame()
    : m_refreshTimer(this, cmd::Timer)
{
}

MainFrame::MainFrame(wxDocManager* manager, const wxString& title)
    : lmx::DocFrame(manager, nullptr, wxID_ANY, title, wxDefaultPosition, kInitialSize, wxDEFAULT_FRAME_STYLE,
                    wxT("frame"))
    , m_refreshTimer(this, cmd::Timer)
{
    // The manager has to know its window before the first pane is added; UnInit in the destructor
    // is the counterpart.
    m_auiManager.SetManagedWindow(this);
    SetTitle(MakePlainTitle());
    lmx::SetAppIcon(this);
    // Filled before the menu bar is built. Below access level 5 the list is not read and
    // m_toolLines stays empty.
    if (HasAccessLevel(5))
        m_toolLines = ReadToolList(this);
    BuildMenuBar();
    lmx::RestoreWindowState(this);
    RestoreWindowSettings();
    UpdateMenuStates();
    m_refreshTimer.Start(kTimerIntervalMs);
    SetMinSize(kMinimumSize);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    Bind(wxEVT_MENU, &MainFrame::OnExitCommand, this, wxID_EXIT);
    Bind(wxEVT_MENU, &MainFrame::OnFirmwareUpdate, this, cmd::FirmwareUpdate);
    BindExtraCommands();
}

MainFrame::~MainFrame()
{
    m_refreshTimer.Stop();
    // A frame from the default constructor has no menu bar, and its window settings are not saved.
    if (GetMenuBar())
        SaveWindowSettings();
    lmx::SaveWindowState(this);
    // The file history keeps plain pointers to its menus, so this one is taken out before it is
    // destroyed together with the frame's menu bar.
    if (wxDocManager* manager = GetDocumentManager(); manager && m_recentFilesMenu)
        manager->FileHistoryRemoveMenu(m_recentFilesMenu);
    // The manager hooks into the window's event handling and must let go of it while the window
    // still exists.
    m_auiManager.UnInit();
}

MainFrame* MainFrame::FindOrCreate(wxDocManager* manager)
{
    if (auto* free = dynamic_cast<MainFrame*>(lmx::DocFrame::FindFrameWithoutDocument()))
        return free;
    // No owner holds the pointer: like any top-level window the frame lives until its Destroy,
    // which OnClose calls.
    auto* frame = new MainFrame(manager, wxTheApp ? wxTheApp->GetAppDisplayName() : wxString());
    frame->Cascade();
    return frame;
}

wxString MainFrame::MakePlainTitle()
{
    return (wxTheApp ? wxTheApp->GetAppDisplayName() : wxString()) + wxT(" ") + lmx::GetProgramVersion();
}

InverterDocument* MainFrame::GetInverterDocument() const
{
    // Null both without a document and for a document of another type, so a null result alone does
    // not prove that the frame is free.
    return dynamic_cast<InverterDocument*>(GetDocument());
}

void MainFrame::SetDocument(wxDocument* doc)
{
    wxASSERT(wxIsMainThread());
    // The old document can be reached only until the base class takes the new one below;
    // unregistering later would leave this frame in its listener list.
    if (InverterDocument* old = GetInverterDocument())
        old->UnregisterListener(this);
    // The task bar lists what the old document offers and listens to it.
    HideTaskBar();
    lmx::DocFrame::SetDocument(doc);
    // A frame that closes with its document (OnClose) goes right after:
    // the welcome page would be built for no one to see.
    if (IsClosing() || m_closing) {
        RemovePage();
        HideSideBar();
        CloseViewFrames();
        RemoveToolBar();
        HideSelectionMenu();
        HideAdministrationMenu();
        return;
    }
    // Forgetting the last state lets the next update count as a change. Without this, a new
    // document in the same state as the previous one would get no page of its own.
    m_lastConnectionState = 0;
    m_lastPageCommand.clear();
    UpdateMenuStates();
    if (!doc) {
        // A frame left without a document must accept input again, or the user could not open the
        // next one.
        Enable();
        if (auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar())) {
            statusBar->RemoveControl(kDeviceStateFieldId);
            statusBar->SetConnectionState(lmx::StatusBar::NoDevice);
        }
        ShowWelcomePage();
        return;
    }
    InverterDocument* document = GetInverterDocument();
    // A document that is already ready gets its page from OnDocumentReady at the next update, so
    // an empty page would only be replaced at once.
    if (!document || document->GetConnectionState() != InverterDocument::StateReady)
        ShowEmptySchematicPage();
}

void MainFrame::UpdateFromDocument()
{
    wxASSERT(wxIsMainThread());
    if (IsClosing() || m_closing)
        return;
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar());
    InverterDocument* document = GetInverterDocument();
    if (!document) {
        UpdateMenuStates();
        if (statusBar)
            statusBar->RemoveControl(kManualOverrideFieldId);
        SetTitle(MakePlainTitle());
        return;
    }
    if (statusBar) {
        document->UpdateFrameStatusBar(this);
        ConnectManualOverrideField();
    }
    const InverterDocument::ConnectionState state = document->GetConnectionState();
    // Each state is acted on when it is first seen. If updates arrive with reading, reading,
    // ready, the empty page is built once and OnDocumentReady runs once; the second update only
    // refreshes the status bar and the menus.
    if (state != m_lastConnectionState) {
        m_lastConnectionState = state;
        switch (state) {
        case InverterDocument::StateEnded:
            ShowFailure();
            return;
        case InverterDocument::StateAutoPortFailed:
            if (IsSolmaraSupported() && document->GetDevicePort().IsAuto()) {
                if (document->GetDevicePort().IsBluetooth())
                    lmx::SleepMs(kBluetoothRetryDelayMs);
                RemovePage();
                // With the state forgotten, another failure of the same kind counts as a change
                // again instead of being passed over.
                m_lastConnectionState = 0;
                // Posted rather than called, so the retry starts after this update has returned
                // and not in the middle of the document's notification.
                wxPostEvent(this, wxCommandEvent(wxEVT_MENU, kRetryWithSecondFamilyId));
                return;
            }
            ShowFailure();
            return;
        case InverterDocument::StateConnectingAfterOpen:
            ShowConnectPage();
            break;
        case InverterDocument::StateReadingDevice:
            ShowEmptySchematicPage();
            break;
        case InverterDocument::StateReady:
            OnDocumentReady();
            break;
        default:
            break;
        }
    }
    ShowConnectionInStatusBar();
    ShowAutoWriteState();
    UpdateMenuStates();
}

void MainFrame::ShowFailure()
{
    // A connect ends in the background, perhaps while a dialog runs.
    ReportInBackground(this, g_textCannotLoad.GetText());
    // The close is posted as well: called directly, it would close the document inside its own
    // update, while UpdateFromDocument is still on the stack.
    wxPostEvent(this, wxCommandEvent(wxEVT_MENU, wxID_CLOSE));
}

void MainFrame::ShowConnectionInStatusBar()
{
    InverterDocument* document = GetInverterDocument();
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar());
    // A document opened from a file has no device port, and its status bar shows no connection.
    if (!statusBar || !document || !document->HasDevicePort())
        return;
    if (document->IsConnected() || document->GetConnectionState() == InverterDocument::StateReadingDevice) {
        // Values edited while the drive was away follow it once it is back.
        if (statusBar->GetConnectionState() == lmx::StatusBar::Disconnected &&
            document->GetConnectionState() == InverterDocument::StateReady && m_autoWriteBox != nullptr &&
            m_autoWriteBox->IsChecked() && !document->IsAttachingThread())
            document->WriteParameters(this, InverterDocument::WriteModifiedValues, nullptr);
        // The write above depends on the bar still showing Disconnected. Setting Connected after
        // it makes the write happen once per return of the link and not at every update.
        statusBar->SetConnectionState(lmx::StatusBar::Connected);
        // Only the link-lost text is cleared; any other message in the first field stays.
        if (statusBar->GetStatusText(0) == GetLinkLostText())
            statusBar->SetStatusText(wxString(), 0);
        return;
    }
    statusBar->SetConnectionState(lmx::StatusBar::Disconnected);
    // The status line tells the loss, which the greyed fields alone would not.
    if (document->GetControl().IsLinkLost())
        statusBar->SetStatusText(GetLinkLostText(), 0);
    if (wxTextCtrl* field = statusBar->GetTextCtrl(kDeviceStateFieldId))
        document->ShowActualState(field);
}

void MainFrame::OnDocumentReady()
{
    wxASSERT(wxIsMainThread());
    InverterDocument* document = GetInverterDocument();
    if (!document)
        return;
    if (document->HasDevicePort()) {
        ShowDeviceStateField();
        ListenToDeviceState();
    }
    BuildToolBar();
    ShowSelectionMenu();
    ShowAdministrationMenu();
    UpdateMenuStates();
    ShowSideBar();
    ShowTaskBar();
    // Panes added or changed before this call take effect only with Update, which lays out the
    // frame anew.
    m_auiManager.Update();
    Refresh();
    // Paints at once, so the bars are on screen before the page below is built.
    Update();
    // An oscilloscope file shows its recording; a device file with one shows its cockpit.
    if (IsOscilloscopeDocument()) {
        ShowScopePage();
        return;
    }
    ShowDocumentSchematicPage();
}

// Expects RemovePage to have run, as the page makers here do. The two fields are simply
// overwritten, so a page still shown would stay with the AUI manager while RemovePage could no
// longer find it.
void MainFrame::ShowPage(MainPanel* page, const wxString& paneName)
{
    m_currentPage = page;
    m_currentPageName = paneName;
    m_auiManager.AddPane(page->GetHostWindow(), wxAuiPaneInfo().Name(paneName).CenterPane());
    page->Show();
    m_auiManager.Update();
    // Comes after the page fields are set, so that the menu rules see the new page and not the
    // previous one.
    UpdateMenuStates();
    Refresh();
}

void MainFrame::ShowWelcomePage()
{
    RemovePage();
    HideSideBar();
    RemoveToolBar();
    HideSelectionMenu();
    HideAdministrationMenu();
    if (auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar())) {
        statusBar->RemoveControl(lmx::StatusBar::GaugeId);
        statusBar->RemoveControl(kManualOverrideFieldId);
    }
    // Like a document's screen, a welcome screen that was not installed leaves the page empty.
    const bool welcomeShipped = InverterDocument::GetFileBesideProgram(wxFileName(kWelcomeScreen)).FileExists();
    ShowPage(new SchematicMainPanel(welcomeShipped ? wxString(kWelcomeScreen) : wxString(), nullptr, this, wxID_ANY,
                                    wxDefaultPosition, wxDefaultSize, 0, kPanelName),
             kSchematicPane);
}

void MainFrame::ShowEmptySchematicPage()
{
    // This page, the welcome page and the document's screen share the pane name "Schematic", so
    // GetCurrentPageName does not tell them apart.
    RemovePage();
    ShowPage(new SchematicMainPanel(wxString(), nullptr, this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                    kPanelName),
             kSchematicPane);
}

void MainFrame::ShowDocumentSchematicPage()
{
    RemovePage();
    InverterDocument* document = GetInverterDocument();
    // The old page is already gone here: without an InverterDocument the centre stays empty.
    // ShowConnectPage behaves the same way.
    if (!document)
        return;
    ShowPage(new SchematicMainPanel(document->GetSchematicFile().GetFullPath(), document, this, wxID_ANY,
                                    wxDefaultPosition, wxDefaultSize, 0, kPanelName),
             kSchematicPane);
}

void MainFrame::ShowConnectPage()
{
    RemovePage();
    InverterDocument* document = GetInverterDocument();
    if (!document)
        return;
    ShowPage(new MainPanelConnect(document, this, kPanelName), kConnectPane);
}

void MainFrame::ShowLogPage()
{
    RemovePage();
    // The log page takes no document, so it can be shown while none is open.
    ShowPage(new MainPanelConsole(this, kPanelName), kLogPane);
}

void MainFrame::RemovePage()
{
    HideParameterMenu();
    HideScopeMenu();
    if (m_currentPage) {
        // The order matters. The pane is detached first, so the manager keeps no entry for a dead
        // window; then the page lets go of its document. The fields are cleared before Destroy, so
        // code that runs during the destruction cannot reach the page through GetCurrentPage. The
        // host pointer is fetched beforehand because m_currentPage is null by then.
        wxWindow* host = m_currentPage->GetHostWindow();
        m_auiManager.DetachPane(host);
        m_currentPage->SetDocument(nullptr);
        m_currentPage = nullptr;
        m_currentPageName.clear();
        host->Destroy();
    }
    // The oscilloscope's control panel belongs to the oscilloscope page.
    if (auto* taskBar = dynamic_cast<TaskBarPanel*>(m_taskBar))
        taskBar->DetachScopePanel(true);
}

wxString MainFrame::GetCurrentPageName() const
{
    return m_currentPageName;
}

void MainFrame::CloseViewFrames()
{
    wxDocument* document = GetDocument();
    if (!document)
        return;
    // Closing a frame may end its view, which changes the document's list.
    std::vector<wxView*> views;
    for (wxList::compatibility_iterator node = document->GetViews().GetFirst(); node; node = node->GetNext())
        views.push_back(static_cast<wxView*>(node->GetData()));
    for (wxView* view : views) {
        // The main view's frame is this window; closing it from here would lead back into OnClose.
        // Views without a frame have nothing to close.
        if (view->GetViewName() == kMainViewName || !view->GetFrame())
            continue;
        if (!view->GetFrame()->Close(false))
            return;
    }
}

void MainFrame::OnInternalIdle()
{
    lmx::DocFrame::OnInternalIdle();
    if (!m_firstIdle)
        return;
    // Cleared before any work starts, so idle calls that arrive meanwhile, such as those from a
    // modal dialog, return above.
    m_firstIdle = false;
    // After the idle hook: the batch steps run modal dialogs of their own, on
    // the log page; the welcome page follows them.
    if (m_batchRequest != nullptr || IsBatchMode()) {
        CallAfter(&MainFrame::ExecuteBatch);
        return;
    }
    // A file named on the command line has opened by now and keeps its page.
    if (!GetDocument() && !m_currentPage)
        ShowWelcomePage();
}

bool MainFrame::TryBefore(wxEvent& event)
{
    // Calling wxFrame directly passes over the document frame's own TryBefore, so these commands
    // reach this frame's event table without being offered to the document manager first.
    if (IsOwnDocumentCommand(event))
        return wxFrame::TryBefore(event);
    return lmx::DocFrame::TryBefore(event);
}

// Exit ends the program: every main window closes, this one first, each
// asking about its own document. A window whose question is cancelled stays
// open, and so do the ones not asked yet; the program then runs on.
void MainFrame::OnExitCommand(wxCommandEvent&)
{
    // The frames are collected before the first one closes, since closing changes the list of
    // top-level windows. The references are weak because a frame may be destroyed while another
    // one closes; its entry then turns null and is skipped.
    std::vector<wxWeakRef<MainFrame>> frames{this};
    for (wxWindow* window : wxTopLevelWindows) {
        auto* frame = dynamic_cast<MainFrame*>(window);
        if (frame && frame != this && !frame->IsBeingDeleted())
            frames.emplace_back(frame);
    }
    // The questions asked on the way out name the program's end.
    InverterDocument::SetProgramEnding(true);
    for (const wxWeakRef<MainFrame>& frame : frames) {
        // Close returns false when the frame vetoed it, which is how a cancelled question ends the
        // loop.
        if (frame && !frame->IsBeingDeleted() && !frame->Close())
            break;
    }
    // Reached after a cancelled exit as well, so a window closed later asks its ordinary question
    // again.
    InverterDocument::SetProgramEnding(false);
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    wxASSERT(wxIsMainThread());
    // A batch step still uses the window: it closes once the step has ended.
    if (HoldCloseDuringBatch()) {
        // wxWidgets allows Veto only on an event that can be vetoed; a forced close is held too,
        // just without the call.
        if (event.CanVeto())
            event.Veto();
        return;
    }
    wxDocument* document = GetDocument();
    wxDocManager* manager = GetDocumentManager();
    if (document && manager && !m_closing) {
        // Set before CloseDocument, because that call comes back through the view's Close into
        // SetDocument(nullptr), which must find the flag to skip the welcome page.
        m_closing = true;
        // The second argument forces the close: an event that cannot be vetoed gives the document
        // no right to refuse.
        if (!manager->CloseDocument(document, !event.CanVeto())) {
            // Must be reset before the SetDocument call below, which would otherwise take its
            // closing branch and leave the frame without a page.
            m_closing = false;
            // A view that refused after this frame let its document go
            // leaves the frame open: it shows the welcome page.
            if (GetDocument() == nullptr)
                SetDocument(nullptr);
            event.Veto();
            return;
        }
    }
    // Destroy deletes a top-level window later, from the idle loop, so the handlers still running
    // on it can return first.
    Destroy();
}

void MainFrame::OnFileClose(wxCommandEvent&)
{
    wxASSERT(wxIsMainThread());
    wxDocument* document = GetDocument();
    wxDocManager* manager = GetDocumentManager();
    // Only the document closes. The frame stays open and gets its welcome page when the view's
    // Close detaches the document.
    if (document && manager)
        manager->CloseDocument(document);
}

void MainFrame::OnFileSave(wxCommandEvent&)
{
    if (wxDocument* document = GetDocument())
        document->Save();
}

void MainFrame::OnFileSaveAs(wxCommandEvent&)
{
    wxDocument* document = GetDocument();
    if (document == nullptr)
        return;
    const wxString opened = document->GetFilename();
    if (!IsShippedFile(opened)) {
        document->SaveAs();
        return;
    }
    // A file shipped beside the program (the simulator's) must not be overwritten by one Enter:
    // the dialog proposes a new name in the user's own folder.
    document->SetFilename(ProposedCopyOfShippedFile(opened), false);
    // The dialog takes its proposal from the document's file name, which is why the name is
    // changed before the call. If the save is cancelled or fails, the opened name comes back.
    // Passing false means that the views, and so the window title, are not told of either change.
    if (!document->SaveAs())
        document->SetFilename(opened, false);
}

bool MainFrame::IsShippedFile(const wxString& path)
{
    // An empty name or a port text is no path on disk and is not compared.
    if (path.empty() || DevicePort(path).IsDevicePort())
        return false;
    // Linked folders on either side name the same files: real paths are compared.
    const auto realPath = [](const wxString& name) {
        std::error_code error;
        // weakly_canonical resolves links in the part of the path that exists, so the file itself
        // may be missing. On an error the name is compared as given.
        const std::filesystem::path real =
            std::filesystem::weakly_canonical(std::filesystem::absolute(name.utf8_string(), error), error);
        return error ? std::filesystem::path(name.utf8_string()) : real;
    };
    const std::filesystem::path file = realPath(path);
    const std::filesystem::path programFolder = realPath(lmx::GetProgramDataDir());
    // Compares whole path components. For the folder /opt/app, the file /opt/app/sim/a.xml uses up
    // the folder and has "sim" left over: true. /opt/app2/a.xml stops at "app" against "app2":
    // false, though a comparison of plain text would have matched. The folder itself has nothing
    // left over: false.
    const auto mismatch = std::mismatch(programFolder.begin(), programFolder.end(), file.begin(), file.end());
    return mismatch.first == programFolder.end() && mismatch.second != file.end();
}

wxString MainFrame::ProposedCopyOfShippedFile(const wxString& path)
{
    wxFileName proposal(path);
    proposal.SetPath(wxStandardPaths::Get().GetDocumentsDir());
    // "@SIMULATOR@" would make the copy open as the simulator again.
    wxString name = proposal.GetName();
    name.Replace(wxT("@"), wxEmptyString);
    // Capitalize makes the first letter upper case and the rest lower: "@SIMULATOR@" becomes
    // "SIMULATOR" above and "Simulator" here. A name made only of "@" ends up empty and becomes
    // "drive". The extension is untouched, since GetName and SetName leave it out.
    proposal.SetName(name.empty() ? wxString(wxT("drive")) : name.Capitalize());
    return proposal.GetFullPath();
}

void MainFrame::OnUpdateFileClose(wxUpdateUIEvent& event)
{
    event.Enable(GetDocument() != nullptr);
}

void MainFrame::OnUpdateFileSave(wxUpdateUIEvent& event)
{
    auto* document = dynamic_cast<lmx::Document*>(GetDocument());
    // Save is greyed without a document, for one that is no lmx::Document, and when nothing is
    // left to save. wxDocument counts as already saved only when it is unmodified and has been
    // saved before, so a new document can still be saved.
    event.Enable(document && document->saveAllowed && !document->AlreadySaved());
}

void MainFrame::OnUpdateFileSaveAs(wxUpdateUIEvent& event)
{
    auto* document = dynamic_cast<lmx::Document*>(GetDocument());
    // Unlike Save, this does not ask for changes: an unmodified document can still be written
    // under another name.
    event.Enable(document && document->saveAsAllowed);
}

