/*
 * Opens the oscilloscope as a window with a control panel on the left and the diagram on the
 * right, both working on one recording that the document creates and owns. A registration at
 * program start lets the oscilloscope view call a maker that picks the drive's frame or the file's
 * frame. The common base makes the menu bar, then the derived constructor calls BuildWindows with
 * its own panel maker and height. Without a recording both panel pointers stay null, so the later
 * methods test them. When the document is taken away, the recording pointer is dropped here and in
 * the diagram.
 */
#include "src/scope/oscilloscopeframe.h"

#include "src/documents/inverterdocument.h"
#include "src/scope/oscilloscopecontrolpanel.h"
#include "src/scope/oscilloscopecontrolpanelonline.h"
#include "src/scope/oscilloscopediagrampanel.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/kit/inverterview.h"
#include "src/kit/menutexts.h"

#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/menu.h>
#include <wx/sizer.h>

namespace {

const wxChar* const kOfflinePanelName = wxT("OscilloscopeControlPanelOffline");
const wxChar* const kOnlinePanelName = wxT("OscilloscopeControlPanelOnline");
const wxChar* const kDiagramPanelName = wxT("OscilloscopeDiagramPanel");

// Heights in quarters of the fitted height.
constexpr int kOfflineHeightInQuarters = 4;
constexpr int kOnlineHeightInQuarters = 5;

OscilloscopeControlPanel* CreateOfflineControlPanel(lmx::ScopeData* data, InverterDocument* document,
                                                    wxWindow* parent)
{
    return new OscilloscopeControlPanelOffline(data, document, parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                               wxTAB_TRAVERSAL, kOfflinePanelName);
}

// The drive's panel: channels, options and Start/Stop/Reset for a connected drive.
OscilloscopeControlPanel* CreateOnlineControlPanel(lmx::ScopeData* data, InverterDocument* document,
                                                   wxWindow* parent)
{
    return new OscilloscopeControlPanelOnline(data, document, parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                              wxTAB_TRAVERSAL, kOnlinePanelName);
}

// Without its document the panel stops polling and no longer writes into the recording.
void HandDocumentToOnlinePanel(OscilloscopeControlPanel* panel, InverterDocument* document)
{
    // The cast is unchecked: it holds only for a panel made by CreateOnlineControlPanel, so only
    // the drive's frame may call this.
    static_cast<OscilloscopeControlPanelOnline*>(panel)->SetDocument(document);
}

void SaveOnlinePanelSettings(OscilloscopeControlPanel* panel)
{
    static_cast<OscilloscopeControlPanelOnline*>(panel)->SaveSettings();
}

lmx::DocViewFrame* MakeOscilloscopeFrame(InverterDocument* document, wxView* view, wxWindow* parent,
                                         const wxString& caption)
{
    // A null document also gets the file's frame; BuildWindows then finds no recording and leaves
    // the frame without panels.
    if (document && document->HasDevicePort())
        return new OscilloscopeFrameOnline(document, view, parent, wxID_ANY, caption);
    return new OscilloscopeFrameOffline(document, view, parent, wxID_ANY, caption);
}

// The document's oscilloscope view opens these frames.
const bool g_registered = [] {
    // Runs while static objects are initialized. The bool exists only to give this call a place to
    // run.
    InverterView::RegisterFrameMaker(InverterView::Oscilloscope, MakeOscilloscopeFrame);
    return true;
}();

} // namespace

// ---- The common frame ----

wxIMPLEMENT_ABSTRACT_CLASS(OscilloscopeFrame, InverterDocViewFrame);

// Closing is missing here on purpose of the derived tables: each of them routes its close event to
// the shared OnCloseWindow.
wxBEGIN_EVENT_TABLE(OscilloscopeFrame, InverterDocViewFrame)
    EVT_MENU(wxID_COPY, OscilloscopeFrame::OnCopy)
    EVT_MENU(wxID_EXIT, OscilloscopeFrame::OnExit)
wxEND_EVENT_TABLE()

wxSize OscilloscopeFrame::SizeFromFittedHeight(int fittedHeight, int heightInQuarters)
{
    // The width ignores the quarters: a fitted height of 400 gives 600 x 400 for a file (4
    // quarters) and 600 x 500 for a drive (5 quarters). Multiplying before dividing keeps the
    // integer fractions from being lost.
    return wxSize(fittedHeight * 3 / 2, fittedHeight * heightInQuarters / 4);
}

OscilloscopeFrame::OscilloscopeFrame(InverterDocument* document, wxView* view, wxWindow* parent, wxWindowID id,
                                     const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                                     const wxString& name)
    : InverterDocViewFrame(document, view, parent, id, title, pos, size, style, name)
{
    lmx::SetAppIcon(this);
    CreateMenuBar();
}

void OscilloscopeFrame::CreateMenuBar()
{
    auto* menuBar = new wxMenuBar;
    // The returned menu is still unattached, so the exit item can be added at its end. The menu
    // bar then owns the menu, and the frame owns the menu bar.
    wxMenu* scopeMenu = OscilloscopeMenu::AppendMenuItems(GetDocument(), nullptr);
    scopeMenu->Append(wxID_EXIT, lmx::stdtext::MenuFileExitWindow.GetText(),
                      lmx::stdtext::HelpTextFileExitWindow.GetText());
    menuBar->Append(scopeMenu, menutext::TasksOscilloscope.GetText());
    auto* editMenu = new wxMenu;
    editMenu->Append(wxID_COPY, lmx::stdtext::MenuEditCopy.GetText(), lmx::stdtext::HelpTextEditCopy.GetText());
    menuBar->Append(editMenu, lmx::stdtext::MenuEdit.GetText());
    SetMenuBar(menuBar);
}

void OscilloscopeFrame::BuildWindows(const ControlPanelMaker& makeControlPanel, int heightInQuarters)
{
    InverterDocument* document = GetInverterDocument();
    // A plain pointer to the document's object; the frame must not delete it.
    m_scopeData = document ? document->CreateScopeData(OscilloscopeMenu::kScopeRecords, OscilloscopeMenu::kScopeChannels)
                           : nullptr;
    if (!m_scopeData)
        return;
    CreatePanels(makeControlPanel);
    GetSizer()->SetSizeHints(this);
    // SetSizeHints has just fitted the frame to its panels and made that its minimum size, so
    // GetSize().y is the fitted height here. Swapping the two calls would scale an arbitrary start
    // height.
    SetSize(SizeFromFittedHeight(GetSize().y, heightInQuarters));
    // Comes last so that a stored window state wins over the computed default size.
    lmx::RestoreWindowState(this);
}

void OscilloscopeFrame::CreatePanels(const ControlPanelMaker& makeControlPanel)
{
    InverterDocument* document = GetInverterDocument();
    m_controlPanel = makeControlPanel(m_scopeData, document, this);
    m_diagramPanel = new OscilloscopeDiagramPanel(m_scopeData, document, this, wxID_ANY, wxDefaultPosition,
                                                  wxDefaultSize, wxTAB_TRAVERSAL, kDiagramPanelName);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 0 keeps the control panel at its own width; the diagram's 1 gives it all the
    // width that is left.
    sizer->Add(m_controlPanel, 0, wxEXPAND | wxALL, 0);
    sizer->Add(m_diagramPanel, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    m_controlPanel->Show();
    m_diagramPanel->Show();
}

void OscilloscopeFrame::SetFocus()
{
    // Keyboard input belongs to the controls; the frame takes the focus itself only when no panels
    // were built.
    if (m_controlPanel)
        m_controlPanel->SetFocus();
    else
        InverterDocViewFrame::SetFocus();
}

void OscilloscopeFrame::SetDocument(wxDocument* doc)
{
    // The base must store the document first, because GetInverterDocument and GetDocument are read
    // right below.
    InverterDocViewFrame::SetDocument(doc);
    if (m_diagramPanel)
        m_diagramPanel->SetDocument(GetInverterDocument());
    if (GetDocument())
        return;
    // The recording belongs to the document.
    m_scopeData = nullptr;
    // The diagram holds its own copy of the pointer and polls it by timer, so it has to let go as
    // well.
    if (m_diagramPanel)
        m_diagramPanel->SetScopeData(nullptr);
}

void OscilloscopeFrame::OnCopy(wxCommandEvent&)
{
    if (m_diagramPanel)
        m_diagramPanel->CopyToClipboard();
}

void OscilloscopeFrame::OnExit(wxCommandEvent&)
{
    // Sends a close event, so the menu item and the window's close button both end in
    // OnCloseWindow.
    Close(false);
}

void OscilloscopeFrame::OnCloseWindow(wxCloseEvent&)
{
    wxView* view = GetView();
    if (!view) {
        // Destroy defers the deletion of a top-level window, so returning into the event code
        // afterwards is still possible.
        Destroy();
        return;
    }
    // A view that agrees destroys its frame; one that refuses leaves it to close itself.
    if (view->Close(true))
        delete view;
    else
        Destroy();
}

// ---- The frame of a scope file ----

wxIMPLEMENT_ABSTRACT_CLASS(OscilloscopeFrameOffline, OscilloscopeFrame);

// This table is searched before those of the base classes, so OnCloseWindow comes ahead of any
// close handler further up.
wxBEGIN_EVENT_TABLE(OscilloscopeFrameOffline, OscilloscopeFrame)
    EVT_CLOSE(OscilloscopeFrameOffline::OnCloseWindow)
wxEND_EVENT_TABLE()

OscilloscopeFrameOffline::OscilloscopeFrameOffline(InverterDocument* document, wxView* view, wxWindow* parent,
                                                   wxWindowID id, const wxString& title, const wxPoint& pos,
                                                   const wxSize& size, long style, const wxString& name)
    : OscilloscopeFrame(document, view, parent, id, title, pos, size, style, name)
{
    // Must be called from this constructor: while the base constructor runs, the object still has
    // the base's class, and RestoreWindowState would not find the settings kept under this one.
    BuildWindows(CreateOfflineControlPanel, kOfflineHeightInQuarters);
}

// Here, not in the base: the settings are kept under this class's name.
OscilloscopeFrameOffline::~OscilloscopeFrameOffline()
{
    lmx::SaveWindowState(this);
}

// ---- The frame of a drive ----

wxIMPLEMENT_ABSTRACT_CLASS(OscilloscopeFrameOnline, OscilloscopeFrame);

wxBEGIN_EVENT_TABLE(OscilloscopeFrameOnline, OscilloscopeFrame)
    EVT_CLOSE(OscilloscopeFrameOnline::OnCloseWindow)
wxEND_EVENT_TABLE()

OscilloscopeFrameOnline::OscilloscopeFrameOnline(InverterDocument* document, wxView* view, wxWindow* parent,
                                                 wxWindowID id, const wxString& title, const wxPoint& pos,
                                                 const wxSize& size, long style, const wxString& name)
    : OscilloscopeFrame(document, view, parent, id, title, pos, size, style, name)
{
    BuildWindows(CreateOnlineControlPanel, kOnlineHeightInQuarters);
    // Needs both the menu bar from the base constructor and the recording from BuildWindows.
    UpdateStatusBar();
}

OscilloscopeFrameOnline::~OscilloscopeFrameOnline()
{
    // Saved under this class's name too, so drive and file windows remember separate states.
    lmx::SaveWindowState(this);
}

void OscilloscopeFrameOnline::SetDocument(wxDocument* doc)
{
    // After this call GetInverterDocument gives the new document, or null, which is then what the
    // control panel receives.
    OscilloscopeFrame::SetDocument(doc);
    if (OscilloscopeControlPanel* panel = GetControlPanel())
        HandDocumentToOnlinePanel(panel, GetInverterDocument());
}

void OscilloscopeFrameOnline::UpdateStatusBar()
{
    wxMenuBar* menuBar = GetMenuBar();
    const lmx::ScopeData* data = GetScopeData();
    // Without a recording the menu items keep the state they had.
    if (!menuBar || !data)
        return;
    // Exporting and saving are offered only for a completed recording; in every other state both
    // items are greyed.
    const bool finished = data->GetState() == lmx::ScopeData::StateFinished;
    for (int id : {OscilloscopeMenu::kIdExportData, OscilloscopeMenu::kIdSaveScopeData}) {
        // Enable asserts on an id the menu bar lacks, hence the search first.
        if (menuBar->FindItem(id))
            menuBar->Enable(id, finished);
    }
}

void OscilloscopeFrameOnline::SaveControlSettings()
{
    if (OscilloscopeControlPanel* panel = GetControlPanel())
        SaveOnlinePanelSettings(panel);
}
