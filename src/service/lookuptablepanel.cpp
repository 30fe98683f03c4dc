/*
 * Shows a drive's lookup table as the document holds it, and lets the user fetch it from the drive
 * or send it back. Read only queues requests; when the answer to the last one is notified, Reload
 * copies the points into m_points and refills the controls from the document. Write hands the
 * document to lookuptable::SendToDrive, and the outcome returns later as an event of its own. A
 * timer enables both buttons only while the document is online. The frame and the main-frame page
 * just host the panel and pass document changes on to it, and both are registered during static
 * initialisation.
 */
#include "src/service/lookuptablepanel.h"

#include "src/base/appservices.h"
#include "src/base/backgroundreport.h"
#include "src/documents/inverterdocument.h"
#include "src/documents/lookuptableblock.h"
#include "src/kit/inverterview.h"
#include "src/kit/mainframehooks.h"

#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>
#include <utility>

namespace {

lmx::ResTextMenu g_textFileMenu(wxT("LookupTableFrame"), wxT("File"), wxT("&Lookup Table"));
lmx::ResTextButton g_textRead(wxT("LUTDialog"), wxT("&Read"));
lmx::ResTextButton g_textWrite(wxT("LUTDialog"), wxT("&Write"));
lmx::ResText g_textWriteFailed(wxT("LUTDialog"), wxT("write failed"),
                               wxT("The lookup table could not be written to the drive. The drive may hold part of "
                                   "it: Read shows what it holds."));
// Indexed by grid column in BuildPointsGrid, so it needs at least kColumns entries.
lmx::ResText g_textColumns[] = {
    {wxT("LUTDGrid"), wxT("col label value 1"), wxT("Value 1")},
    {wxT("LUTDGrid"), wxT("col label value 2"), wxT("Value 2")},
    {wxT("LUTDGrid"), wxT("col label value 3"), wxT("Value 3")},
    {wxT("LUTDGrid"), wxT("col label value 4"), wxT("Value 4")},
    {wxT("LUTDGrid"), wxT("col label value 5"), wxT("Value 5")},
    {wxT("LUTDGrid"), wxT("col label value 6"), wxT("Value 6")},
    {wxT("LUTDGrid"), wxT("col label value 7"), wxT("Value 7")},
    {wxT("LUTDGrid"), wxT("col label value 8"), wxT("Value 8")},
};

const wxString kValue = wxT("value");
const wxString kLabel = wxT("label");
const wxString kPageTitle = wxT("Lookup Table");

// Its notification comes after the answers to every other request of a read.
constexpr lmx::ParameterId kReadDoneId = 0x180000;
// A Write's answer, a refusal before anything was sent among them, comes as
// the write result of the first header value.
constexpr lmx::ParameterId kWriteAnsweredId = 0x180001;
// Row n of the header grid shows entry n, so the order here is the order on screen.
// BuildHeaderGrid and RefreshHeader must choose the same one of the two arrays, or labels and
// values would not match.
constexpr lmx::ParameterId kHeaderIds[] = {0x180001, 0x180002, 0x180003, 0x180004, 0x180005, 0x180006};
// Below the full layout: header value 1 and the table name.
constexpr lmx::ParameterId kShortHeaderIds[] = {0x180001, 0x180006};
constexpr int kRows = 8;
constexpr int kColumns = 8;
// Rows lie ten ids apart: row 0 is kFirstPointCandidate, row 2 is 20 above it. OnRead asks for
// this id itself, while the label of a row comes from the id after it.
constexpr lmx::ParameterId kRowId(int row)
{
    return lookuptable::kFirstPointCandidate + 10 * static_cast<lmx::ParameterId>(row);
}
// The boxes show the values after each list's own id.
constexpr lmx::ParameterId kFirstListShown = lookuptable::kFirstListStart + 1;
constexpr lmx::ParameterId kSecondListShown = lookuptable::kSecondListStart + 1;

} // namespace

// ---- The panel ----

wxBEGIN_EVENT_TABLE(LookupTablePanel, wxPanel)
    EVT_BUTTON(LookupTablePanel::ReadId, LookupTablePanel::OnRead)
    EVT_BUTTON(LookupTablePanel::WriteId, LookupTablePanel::OnWrite)
    EVT_TIMER(LookupTablePanel::TimerId, LookupTablePanel::OnTimer)
    EVT_TEXT_ENTER(LookupTablePanel::NotificationId, LookupTablePanel::OnNotification)
    EVT_TEXT_ENTER(LookupTablePanel::WriteReplyId, LookupTablePanel::OnWriteReply)
wxEND_EVENT_TABLE()

LookupTablePanel::LookupTablePanel(InverterDocument* document, wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name), m_document(document),
      m_full(GetAccessLevel() >= kFullLayoutLevel), m_timer(this, TimerId)
{
    // The panel listens for this one id, so a Read refills the controls once, after its last
    // answer, and not for each value that arrives.
    if (m_document != nullptr)
        m_document->RegisterListener(this, NotificationId, kReadDoneId);
    SetBackgroundColour(parent->GetBackgroundColour());
    LoadPoints();
    BuildControls();
    // The short layout has no buttons, so it has nothing for the timer to update. The first call
    // sets the buttons at once, without waiting for the first tick.
    if (m_full) {
        FollowOnlineState();
        m_timer.Start(kTimerMs, wxTIMER_CONTINUOUS);
    }
}

// Takes the panel off the document's listeners before the window goes. This calls into m_document,
// so the document must still exist here or have been replaced through SetDocument before.
LookupTablePanel::~LookupTablePanel()
{
    m_timer.Stop();
    if (m_document != nullptr)
        m_document->UnregisterListener(this);
}

void LookupTablePanel::SetDocument(InverterDocument* document)
{
    if (m_document != nullptr)
        m_document->UnregisterListener(this);
    m_document = document;
}

// The cut is at the last underscore, so "A_B_1" gives "A_B".
wxString LookupTablePanel::PointsRowLabel(const wxString& firstPointLabel)
{
    // BeforeLast gives the empty text when there is no "_".
    return firstPointLabel.BeforeLast(wxT('_'));
}

// ---- Building ----

void LookupTablePanel::BuildControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    BuildHeaderGrid(sizer, m_full);
    // In the short layout the pointers to these controls stay null. The refresh methods test for
    // that, so they can be called in either layout.
    if (m_full) {
        BuildTableValuesGrid(sizer);
        BuildPointsGrid(sizer);
        m_firstList = BuildListBox(sizer, wxT("UNIVERSAL"));
        m_secondList = BuildListBox(sizer, wxT("VARIDEX"));
        BuildButtons(sizer);
    }
    Reload();
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Layout();
}

wxGrid* LookupTablePanel::MakeGrid(wxSizer* sizer, int id, int rows, int columns)
{
    auto* grid = new wxGrid(this, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    // Rows and columns exist only after this call, so the callers set labels and cells on the grid
    // once it is returned.
    grid->CreateGrid(rows, columns);
    // The grids are display only: what they show comes from the document, and nothing reads a cell
    // back.
    grid->EnableEditing(false);
    auto* own = new wxBoxSizer(wxVERTICAL);
    own->Add(grid, 1, wxEXPAND);
    sizer->Add(own, 0, wxLEFT | wxTOP | wxEXPAND, 10);
    return grid;
}

void LookupTablePanel::BuildHeaderGrid(wxSizer* sizer, bool full)
{
    const int rows = full ? static_cast<int>(std::size(kHeaderIds)) : static_cast<int>(std::size(kShortHeaderIds));
    m_headerGrid = MakeGrid(sizer, HeaderGridId, rows, 1);
    // A height of zero hides the column header, as the row labels already name the single value.
    m_headerGrid->SetColLabelSize(0);
    for (int row = 0; row < rows; ++row) {
        const lmx::ParameterId id = full ? kHeaderIds[row] : kShortHeaderIds[row];
        m_headerGrid->SetRowLabelValue(row, m_document ? m_document->GetPropertyText(id, kLabel, wxString())
                                                       : wxString());
    }
    // The automatic width is measured from the labels, so it is set after the loop has filled
    // them.
    m_headerGrid->SetRowLabelSize(wxGRID_AUTOSIZE);
}

void LookupTablePanel::BuildTableValuesGrid(wxSizer* sizer)
{
    m_tableValuesGrid = MakeGrid(sizer, TableValuesGridId, 2, 1);
    m_tableValuesGrid->SetColLabelSize(0);
    // Takes two entries from kTableValueIds; RefreshTableValues and OnRead count on the same two.
    for (int row = 0; row < 2; ++row) {
        const lmx::ParameterId id = lookuptable::kTableValueIds[row];
        m_tableValuesGrid->SetRowLabelValue(
            row, m_document ? m_document->GetPropertyText(id, kLabel, wxString()) : wxString());
    }
    m_tableValuesGrid->SetRowLabelSize(wxGRID_AUTOSIZE);
}

void LookupTablePanel::BuildPointsGrid(wxSizer* sizer)
{
    m_pointsGrid = MakeGrid(sizer, PointsGridId, kRows, kColumns);
    for (int column = 0; column < kColumns; ++column)
        m_pointsGrid->SetColLabelValue(column, g_textColumns[column].GetText());
    for (int row = 0; row < kRows; ++row) {
        // The first point of a row has the row id plus 1, so row 1 takes its label from
        // kFirstPointCandidate + 11. PointsRowLabel then drops the part that numbers the point.
        const wxString label =
            m_document ? m_document->GetPropertyText(kRowId(row) + 1, kLabel, wxString()) : wxString();
        m_pointsGrid->SetRowLabelValue(row, PointsRowLabel(label));
    }
}

wxTextCtrl* LookupTablePanel::BuildListBox(wxSizer* sizer, const wxString& caption)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, caption);
    // The text is a child of the static box, not of the panel, as wxStaticBoxSizer expects for the
    // controls inside it.
    auto* text = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY);
    box->Add(text, 1, wxEXPAND);
    sizer->Add(box, 0, wxTOP | wxEXPAND, 10);
    return text;
}

void LookupTablePanel::BuildButtons(wxSizer* sizer)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_readButton = new wxButton(this, ReadId, g_textRead.GetText());
    m_writeButton = new wxButton(this, WriteId, g_textWrite.GetText());
    row->Add(m_readButton);
    row->Add(m_writeButton, 0, wxLEFT, 10);
    sizer->Add(row, 0, wxLEFT | wxTOP, 10);
}

// ---- Showing the document's values ----

void LookupTablePanel::LoadPoints()
{
    // Rebuilt from nothing each time, so a null document leaves the list empty. Ids that are no
    // points, or that the document lacks, are passed over. The list therefore has no gaps: an
    // index counts the points stored before it and is not an offset from the first id.
    m_points.clear();
    if (m_document == nullptr)
        return;
    for (lmx::ParameterId id = lookuptable::kFirstPointCandidate; id <= lookuptable::kLastPointCandidate; ++id) {
        if (lookuptable::IsPointId(id) && m_document->ParameterExists(id))
            m_points.push_back(static_cast<float>(m_document->GetPropertyDouble(id, kValue, 0.0)));
    }
}

void LookupTablePanel::Reload()
{
    // Must run before RefreshPoints, which draws from m_points alone. The other refresh methods
    // ask the document directly.
    LoadPoints();
    RefreshHeader();
    if (!m_full)
        return;
    RefreshTableValues();
    RefreshPoints();
    RefreshList(m_firstList, kFirstListShown, lookuptable::kFirstListEnd);
    RefreshList(m_secondList, kSecondListShown, lookuptable::kSecondListEnd);
}

void LookupTablePanel::RefreshHeader()
{
    // Without a document the cells keep what they last showed.
    if (m_headerGrid == nullptr || m_document == nullptr)
        return;
    for (int row = 0; row < m_headerGrid->GetNumberRows(); ++row) {
        const lmx::ParameterId id = m_full ? kHeaderIds[row] : kShortHeaderIds[row];
        // The name is shown as text; the other header values are shown as unsigned decimal
        // numbers, with 0 passed as the fallback.
        const wxString shown = id == lookuptable::kNameId
                                   ? m_document->GetPropertyText(id, kValue, wxString())
                                   : wxString::Format(wxT("%lu"), static_cast<unsigned long>(
                                                                      m_document->GetPropertyULong(id, kValue, 0)));
        m_headerGrid->SetCellValue(row, 0, shown);
    }
}

void LookupTablePanel::RefreshTableValues()
{
    if (m_tableValuesGrid == nullptr || m_document == nullptr)
        return;
    for (int row = 0; row < 2; ++row) {
        const double value = m_document->GetPropertyDouble(lookuptable::kTableValueIds[row], kValue, 0.0);
        m_tableValuesGrid->SetCellValue(row, 0, wxString::Format(wxT("%f"), value));
    }
}

void LookupTablePanel::RefreshPoints()
{
    // The document is not tested here: without one, LoadPoints has left m_points empty and the
    // loop clears each cell.
    if (m_pointsGrid == nullptr)
        return;
    // Cells are filled row by row: row 2, column 3 shows m_points[2 * 8 + 3], that is index 19.
    // With 19 points loaded, that cell is the first empty one.
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // A cell beyond the points the document holds stays empty.
            const size_t index = static_cast<size_t>(row * kColumns + column);
            m_pointsGrid->SetCellValue(row, column, index < m_points.size()
                                                        ? wxString::Format(wxT("%f"), m_points[index])
                                                        : wxString());
        }
    }
}

void LookupTablePanel::RefreshList(wxTextCtrl* text, lmx::ParameterId first, lmx::ParameterId last)
{
    if (text == nullptr || m_document == nullptr)
        return;
    wxString joined;
    for (lmx::ParameterId id = first; id <= last; ++id) {
        // Ids the document lacks leave no trace in the text: with 5, a missing id and 7 the box
        // shows "5, 7".
        if (!m_document->ParameterExists(id))
            continue;
        if (!joined.empty())
            joined += wxT(", ");
        joined += m_document->GetPropertyText(id, kValue, wxString());
    }
    // ChangeValue sets the text without sending a text-changed event, which SetValue would send.
    text->ChangeValue(joined);
}

void LookupTablePanel::FollowOnlineState()
{
    if (m_readButton == nullptr || m_writeButton == nullptr)
        return;
    // No document counts as offline. The state is polled, on each timer tick, so a button may lag
    // behind the connection by about kTimerMs.
    const bool online = m_document != nullptr && m_document->IsOnline();
    m_readButton->Enable(online);
    m_writeButton->Enable(online);
}

// ---- Events ----

void LookupTablePanel::OnRead(wxCommandEvent&)
{
    if (m_document == nullptr)
        return;
    // Thirteen requests in all: two table values, eight rows, two lists and the closing one.
    // Nothing on screen changes here; that waits for OnNotification.
    m_document->RequestValue(lookuptable::kTableValueIds[0]);
    m_document->RequestValue(lookuptable::kTableValueIds[1]);
    // Only the base id of each row is requested, not the single points.
    for (int row = 0; row < kRows; ++row)
        m_document->RequestValue(kRowId(row));
    m_document->RequestValue(lookuptable::kFirstListStart);
    m_document->RequestValue(lookuptable::kSecondListStart);
    // Asked last: its answer tells that the others are stored.
    m_document->RequestValue(kReadDoneId);
}

void LookupTablePanel::OnWrite(wxCommandEvent&)
{
    // A write the drive did not take whole leaves part of the old table in
    // it: the user is told.
    if (m_document != nullptr && !std::exchange(m_writeAwaited, true))
        m_document->RegisterWriteReplyListener(this, WriteReplyId, kWriteAnsweredId);
    // Sent after the listener is registered, so that even a refusal made before anything goes out
    // finds the panel listening. A second click before the answer sends again but adds no second
    // listener, because std::exchange then returns true.
    lookuptable::SendToDrive(m_document);
}

void LookupTablePanel::OnWriteReply(wxCommandEvent& event)
{
    // Cleared before the result is looked at, so after a success as well as a failure the next
    // Write registers for its own answer.
    m_writeAwaited = false;
    const auto error = static_cast<InverterDocument::ParameterError>(event.GetExtraLong());
    if (error == InverterDocument::ErrorNone)
        return;
    // The answer comes later than the click: no box over a dialog opened since.
    ReportInBackground(this, g_textWriteFailed.GetText() + wxT("\n\n") +
                                 InverterDocument::GetErrorText(error, kPageTitle));
}

void LookupTablePanel::OnTimer(wxTimerEvent&)
{
    if (m_document != nullptr)
        FollowOnlineState();
}

void LookupTablePanel::OnNotification(wxCommandEvent&)
{
    Reload();
}

// ---- The frame ----

wxBEGIN_EVENT_TABLE(LookupTableFrame, InverterDocViewFrame)
    EVT_MENU(wxID_EXIT, LookupTableFrame::OnExit)
wxEND_EVENT_TABLE()

LookupTableFrame::LookupTableFrame(InverterDocument* document, wxView* view, wxWindow* parent, const wxString& title)
    : InverterDocViewFrame(document, view, parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                           wxDEFAULT_FRAME_STYLE, wxT("frame"))
{
    lmx::SetAppIcon(this);
    auto* menuBar = new wxMenuBar;
    auto* fileMenu = new wxMenu;
    fileMenu->Append(wxID_EXIT, lmx::stdtext::MenuFileExitWindow.GetText(),
                     lmx::stdtext::HelpTextFileExitWindow.GetText());
    menuBar->Append(fileMenu, g_textFileMenu.GetText());
    SetMenuBar(menuBar);

    auto* host = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                             wxT("panel"));
    m_panel = new LookupTablePanel(GetInverterDocument(), host, wxT("panel"));
    auto* hostSizer = new wxBoxSizer(wxVERTICAL);
    hostSizer->Add(m_panel, 1, wxEXPAND | wxALL, 10);
    host->SetSizer(hostSizer);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(host, 1, wxEXPAND);
    SetSizer(frameSizer);

    // Set before the restore, so this size stands unless a saved one replaces it.
    SetSize(800, 550);
    lmx::RestoreWindowState(this);
    // One pixel more makes the layout follow the restored size.
    SetSize(GetSize().GetWidth(), GetSize().GetHeight() + 1);
}

LookupTableFrame::~LookupTableFrame()
{
    lmx::SaveWindowState(this);
}

void LookupTableFrame::SetDocument(wxDocument* document)
{
    // The base class goes first, because GetInverterDocument below must already give the new
    // document.
    InverterDocViewFrame::SetDocument(document);
    if (m_panel != nullptr)
        m_panel->SetDocument(GetInverterDocument());
}

void LookupTableFrame::OnExit(wxCommandEvent&)
{
    // The document is let go before the window closes, so the panel has left its listeners by the
    // time the frame is destroyed.
    SetDocument(nullptr);
    Close(false);
}

// ---- The page ----

LookupTableMainPanel::LookupTableMainPanel(InverterDocument* document, wxWindow* parent, const wxString& name)
    : MainPanelWithGradient(document, parent, Scrolled, name)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddSpacer(40);
    wxWindow* title = CreateTitleText(kPageTitle);
    sizer->Add(title, 0, wxLEFT | wxRIGHT, 40);
    // The gap below the title is one line of the title's own font, measured on a capital M.
    sizer->AddSpacer(lmx::GetTextExtent(title, wxT("M")).GetHeight());
    m_panel = new LookupTablePanel(document, this, wxT("panel"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_panel, 1, wxEXPAND | wxALL, 2);
    sizer->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 40);
    SetSizer(sizer);
}

void LookupTableMainPanel::SetDocument(InverterDocument* document)
{
    // The base page and the inner panel each keep a document pointer of their own, so both must be
    // told.
    MainPanel::SetDocument(document);
    m_panel->SetDocument(document);
}

// ---- Where the program opens the editor ----

namespace {

lmx::DocViewFrame* MakeLookupTableFrame(InverterDocument* document, wxView* view, wxWindow* parent,
                                        const wxString& caption)
{
    return new LookupTableFrame(document, view, parent, caption);
}

// Runs the registration during static initialisation, before main, so the registries it calls must
// be usable that early. The constant exists only to trigger the call.
const bool g_registered = [] {
    RegisterLookupTableEditor();
    return true;
}();

} // namespace

void RegisterLookupTableEditor()
{
    InverterView::RegisterFrameMaker(InverterView::LookupTable, MakeLookupTableFrame);
    // The int argument that page makers receive is ignored: this page has one form only.
    MainFrameHooks::RegisterPageMaker(MainFrameHooks::PageKind::LookupTable,
                                      [](InverterDocument* document, wxWindow* parent, int) -> MainPanel* {
                                          return new LookupTableMainPanel(document, parent, wxT("panel"));
                                      });
}
