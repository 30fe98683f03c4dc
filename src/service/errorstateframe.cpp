/*
 * Puts the error panel into two hosts, a frame with its own menu, tool bar and status bar, and a
 * page of the main frame, and registers a maker for each at program start. In the frame, a tick of
 * the refresh control makes the panel request its values; the document then reports the state word
 * and the end of the round as events, which renew the status bar. Whether the history shows is one
 * flag that the menu item, the panel and the stored window setting have to agree on.
 */
#include "src/service/errorstateframe.h"

#include "src/kit/manualsmenu.h"
#include "src/documents/inverterdocument.h"
#include "src/service/errorstatepanel.h"
#include "src/base/appservices.h"
#include "src/kit/inverterview.h"
#include "src/kit/mainframehooks.h"
#include "src/kit/menutexts.h"
#include "src/kit/tooltableentry.h"

#include "common.wx/lmxrefreshtimerctrl.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

namespace {

lmx::ResTextMenu g_textFileMenu(wxT("ErrorStateFrame"), wxT("File"), wxT("&Error"));
lmx::ResTextMenu g_textHistory(wxT("ErrorStateFrame"), wxT("error history"), wxT("&History"));
lmx::ResTextMenu g_textHistoryHelp(wxT("ErrorStateFrame"), wxT("help error history"), wxT("Show error history"));

const wxChar* const kShowHistoryKey = wxT("ShowErrorHistory");
constexpr lmx::ParameterId kStateWordId = 0x70058;
const wxSize kFrameSize(550, 400);
constexpr int kPanelBorder = 10;
constexpr int kPageBorder = 40;
constexpr int kPanelInPageBorder = 2;
constexpr double kMinRefreshSeconds = 1.0;
// A second-family drive answers more slowly.
constexpr double kMinRefreshSecondsSecondFamily = 2.0;

// The variable exists so that its initializer runs before the program's main code and both makers
// are known by then. The cast fixes the lambda's return type as MainPanel*, not the derived class.
const bool g_registered = [] {
    InverterView::RegisterFrameMaker(InverterView::ErrorState, &ErrorStateFrame::Make);
    MainFrameHooks::RegisterPageMaker(MainFrameHooks::PageKind::ErrorState, [](InverterDocument* doc, wxWindow* parent, int) {
        return static_cast<MainPanel*>(new ErrorStateMainPanel(doc, parent));
    });
    return true;
}();

} // namespace

// ---- The frame ----

wxIMPLEMENT_ABSTRACT_CLASS(ErrorStateFrame, InverterDocViewFrame);

// The document reports a changed value to a listener as a text-enter event carrying the id given
// to RegisterListener, so the last two entries belong to document values and not to text fields.
wxBEGIN_EVENT_TABLE(ErrorStateFrame, InverterDocViewFrame)
    EVT_MENU(wxID_EXIT, ErrorStateFrame::OnExit)
    EVT_MENU(ErrorStateFrame::HistoryMenuId, ErrorStateFrame::OnShowHistory)
    EVT_COMMAND(ErrorStateFrame::RefreshTimerId, lmxEVT_REFRESH_TIMER_TICK, ErrorStateFrame::OnRefreshTimer)
    EVT_TEXT_ENTER(ErrorStateFrame::StateWordChangedId, ErrorStateFrame::OnStateWordChanged)
    EVT_TEXT_ENTER(ErrorStateFrame::CycleDoneId, ErrorStateFrame::OnCycleDone)
wxEND_EVENT_TABLE()

lmx::DocViewFrame* ErrorStateFrame::Make(InverterDocument* doc, wxView* view, wxWindow* parent,
                                         const wxString& title)
{
    return new ErrorStateFrame(doc, view, parent, title);
}

ErrorStateFrame::ErrorStateFrame(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, const wxString& name)
    : InverterDocViewFrame(doc, view, parent, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE, name)
{
    lmx::SetAppIcon(this);
    // Set before BuildMenus and RestoreHistoryState, which both read it: the first creates the
    // menu item, the second ticks it.
    m_historyMenu = GetAccessLevel() > 1;
    m_showHistory = true;
    BuildStatusBar();
    BuildMenus();
    BuildPanel();
    // This is only the starting size; RestoreHistoryState comes later so that a stored size wins
    // over it. That call also needs the menu bar and the error panel to exist.
    SetSize(kFrameSize);
    BuildToolBar();
    RestoreHistoryState();
    if (InverterDocument* document = GetInverterDocument())
        document->RegisterListener(this, CycleDoneId, errorstate::kRoundId);
}

ErrorStateFrame::~ErrorStateFrame()
{
    lmx::SaveWindowState(this);
    // Below level 2 this stores false, so the next opening at that level finds the height already
    // halved and does not halve it again.
    lmx::WriteWindowSetting(this, kShowHistoryKey, m_showHistory);
}

void ErrorStateFrame::BuildStatusBar()
{
    auto* statusBar = new lmx::StatusBar(this);
    SetStatusBar(statusBar);
    // A document without a device port leaves the function below, and the bar then keeps this
    // state.
    statusBar->SetConnectionState(lmx::StatusBar::NoDevice);
    InverterDocument* document = GetInverterDocument();
    if (!document || !document->HasDevicePort())
        return;
    UpdateStatusBar();
    statusBar->AddTextCtrl(StateFieldId);
    document->RegisterListener(this, StateWordChangedId, kStateWordId);
    // UpdateStatusBar ran before the field was added, so the state has to be shown once more to
    // fill it.
    ShowActualState();
}

void ErrorStateFrame::BuildMenus()
{
    auto* menuBar = new wxMenuBar;
    auto* fileMenu = new wxMenu;
    // RestoreHistoryState ticks this item under the same condition; ticking an id that the menu
    // bar lacks is an error in wxWidgets.
    if (m_historyMenu)
        fileMenu->AppendCheckItem(HistoryMenuId, g_textHistory.GetText(), g_textHistoryHelp.GetText());
    fileMenu->Append(wxID_EXIT, lmx::stdtext::MenuFileExitWindow.GetText(),
                     lmx::stdtext::HelpTextFileExitWindow.GetText());
    menuBar->Append(fileMenu, g_textFileMenu.GetText());

    AppendManualsHelpMenu(this, menuBar, ManualsId, FirstManualId);
    SetMenuBar(menuBar);
}

void ErrorStateFrame::BuildPanel()
{
    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                          wxT("panel"));
    m_panel->SetFocus();
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(m_panel, 1, wxEXPAND);
    SetSizer(frameSizer);

    // The panel is a child window of m_panel and is deleted with it; the member is only a
    // reference to it.
    m_errorPanel = new ErrorStatePanel(GetInverterDocument(), m_panel);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(m_errorPanel, 1, wxEXPAND | wxALL, kPanelBorder);
    m_panel->SetSizer(panelSizer);
}

void ErrorStateFrame::BuildToolBar()
{
    InverterDocument* document = GetInverterDocument();
    if (!document || !document->HasDevicePort())
        return;
    wxToolBar* toolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT, wxID_ANY, wxT("toolbar"));
    ToolTableEntry(wxT("dummy")).AddTo(toolBar);
    auto* refresh = new lmx::RefreshTimerCtrl(toolBar, RefreshTimerId);
    refresh->SetName(wxT("text"));
    // Both conditions are needed for the limit of 2 seconds; a second-family document that is no
    // device document keeps the limit of 1 second.
    const bool secondFamilyDrive = document->IsSolmara() && document->IsDeviceDocument();
    refresh->SetMinRefreshTime(secondFamilyDrive ? kMinRefreshSecondsSecondFamily : kMinRefreshSeconds);
    toolBar->AddControl(refresh, wxString());
    // wxWidgets shows the added controls properly only after this call, so it has to follow the
    // last of them.
    toolBar->Realize();
}

void ErrorStateFrame::RestoreHistoryState()
{
    lmx::RestoreWindowState(this);
    bool stored = true;
    const bool found = lmx::ReadWindowSetting(this, kShowHistoryKey, stored);
    if (m_historyMenu) {
        // With nothing stored the history shows; only a stored false hides it.
        m_showHistory = !found || stored;
        GetMenuBar()->Check(HistoryMenuId, m_showHistory);
    } else {
        // The stored size still holds the history part that this level never shows.
        if (found && stored)
            ScaleHeight(0.5);
        m_showHistory = false;
    }
    m_errorPanel->SetShowHistory(m_showHistory);
    // Setting the size the frame already has would bring no size event. One more pixel of height
    // is a real change, so the children are laid out with the history part as it now stands.
    const wxSize size = GetSize();
    SetSize(wxSize(size.x, size.y + 1));
    Layout();
}

void ErrorStateFrame::ScaleHeight(double factor)
{
    const wxSize size = GetSize();
    // The cast drops the fraction: a height of 401 halves to 200, and doubling that gives 400.
    SetSize(wxSize(size.x, static_cast<int>(size.y * factor)));
}

void ErrorStateFrame::SetDocument(wxDocument* doc)
{
    // The base class takes the document first, so that GetInverterDocument below returns the new
    // one. The document may be null, as OnExit passes it.
    InverterDocViewFrame::SetDocument(doc);
    if (m_errorPanel)
        m_errorPanel->SetDocument(GetInverterDocument());
}

void ErrorStateFrame::UpdateStatusBar()
{
    InverterDocument* document = GetInverterDocument();
    // The cast gives null for a missing bar as well as for one of another class, and both end the
    // update.
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar());
    if (!statusBar || !document || !document->HasDevicePort())
        return;
    statusBar->SetConnectionState(document->IsConnected() ? lmx::StatusBar::Connected : lmx::StatusBar::Disconnected);
    ShowActualState();
}

void ErrorStateFrame::ShowActualState()
{
    InverterDocument* document = GetInverterDocument();
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar());
    wxTextCtrl* field = statusBar ? statusBar->GetTextCtrl(StateFieldId) : nullptr;
    if (document && field)
        document->ShowActualState(field);
}

void ErrorStateFrame::OnExit(wxCommandEvent&)
{
    // Detaching comes before closing, so that the panel drops its listener and its document
    // pointer while the document is still there. Close(false) lets a handler refuse the closing.
    SetDocument(nullptr);
    Close(false);
}

void ErrorStateFrame::OnShowHistory(wxCommandEvent& event)
{
    // The event already carries the new state of the check item.
    m_showHistory = event.IsChecked();
    m_errorPanel->SetShowHistory(m_showHistory);
    // The panel has changed its parts before this, so the resize lays out the right ones. Each
    // click toggles the state, so the factors alternate: 400 becomes 800 and then 400 again.
    ScaleHeight(m_showHistory ? 2.0 : 0.5);
}

void ErrorStateFrame::OnRefreshTimer(wxCommandEvent&)
{
    // The timer runs on its own, so a tick may come when the document is already detached.
    if (GetView() && m_errorPanel && GetInverterDocument())
        m_errorPanel->RequestValues();
}

void ErrorStateFrame::OnStateWordChanged(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    if (document && document->HasDevicePort())
        ShowActualState();
}

void ErrorStateFrame::OnCycleDone(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    // Activity is shown only for a live connection; a round's end on a disconnected document
    // leaves the bar alone.
    if (!document || !document->IsConnected())
        return;
    if (auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar()))
        statusBar->ShowActivity();
}

// ---- The page ----

wxIMPLEMENT_DYNAMIC_CLASS(ErrorStateMainPanel, MainPanelWithGradient);

ErrorStateMainPanel::ErrorStateMainPanel(InverterDocument* doc, wxWindow* parent, const wxString& name)
    : MainPanelWithGradient(doc, parent, Scrolled, name)
{
    BuildPage();
}

ErrorStateMainPanel::~ErrorStateMainPanel()
{
    if (InverterDocument* document = GetDocument())
        document->UnregisterListener(this);
}

void ErrorStateMainPanel::BuildPage()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddSpacer(kPageBorder);
    wxWindow* title = CreateTitleText(menutext::ToolErrorState.GetText());
    sizer->Add(title, 0, wxLEFT | wxRIGHT, kPageBorder);
    // The gap below the title is the height of one letter in the title's own font, so it grows
    // with that font.
    const int gap = lmx::GetTextExtent(title, wxT("M")).y;
    sizer->Add(gap, gap);
    m_errorPanel = new ErrorStatePanel(GetDocument(), this);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_errorPanel, 1, wxEXPAND | wxALL, kPanelInPageBorder);
    sizer->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kPageBorder);
    SetSizer(sizer);
    Layout();
}

void ErrorStateMainPanel::SetDocument(InverterDocument* doc)
{
    // The page takes the document first, then the panel, which moves its listener from the old
    // document to the new one.
    MainPanel::SetDocument(doc);
    if (m_errorPanel)
        m_errorPanel->SetDocument(doc);
}

void ErrorStateMainPanel::RequestValues()
{
    // The page and its panel each hold a document pointer, and a request needs both. Whether the
    // history is asked for too is decided by the panel's own flag.
    if (GetDocument() && m_errorPanel && m_errorPanel->GetDocument())
        m_errorPanel->RequestValues();
}
