/*
 * Shows a drive's actual values in two forms, a scrolling frame and a panel, both laid out by the
 * same column helpers: two fixed identification columns, then the document's value ids split by a
 * list of column sizes. The frame asks its items for their values at the first idle moment and
 * again at each tick of the refresh timer, and ends each round with a request for a round id. The
 * document's notification for that id comes back as an event and shows activity in the status bar.
 * Creating items and showing their menu is left to the itemcolumn helpers.
 */
#include "src/cockpit/actualvaluesframe.h"

#include "src/kit/manualsmenu.h"
#include "src/comm/invertercommand.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/kit/inverterview.h"
#include "src/kit/menutexts.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxrefreshtimerctrl.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <functional>

namespace {

lmx::ResTextMenu g_textFileMenu(wxT("ActualValuesFrame"), wxT("File"), wxT("&Actual Values"));

// With more values than this per column, two columns become three; it does not cap the three.
constexpr size_t kFrameColumnLimit = 15;
// Up to this many values the panel keeps the actual values in a single column.
constexpr size_t kPageColumnSize = 500;
constexpr int kColumnBorder = 10;
constexpr int kHintBorder = 20;
constexpr int kPageBorder = 40;
constexpr int kScrollStep = 20;
const wxSize kMinimumSize(400, 300);
const wxColour kHintColour(255, 255, 0);

// Both ends are included: 0x30100 to 0x30107 gives eight ids. The last id must not be the type's
// largest value, because the loop ends only when id has passed it.
std::vector<lmx::ParameterId> Range(lmx::ParameterId first, lmx::ParameterId last)
{
    std::vector<lmx::ParameterId> ids;
    for (lmx::ParameterId id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

std::vector<lmx::ParameterId> Joined(std::initializer_list<std::vector<lmx::ParameterId>> parts)
{
    std::vector<lmx::ParameterId> ids;
    for (const auto& part : parts)
        ids.insert(ids.end(), part.begin(), part.end());
    return ids;
}

// As high as a single-line text field plus 10 pixels.
int GapHeight(wxWindow* window)
{
    // The height depends on theme and font, so it is measured on a real text field, which is
    // destroyed again so that it does not stay in the window.
    auto* probe = new wxTextCtrl(window, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, wxT("text"));
    const int height = probe->GetSize().y;
    probe->Destroy();
    return height + 10;
}

using ItemAdder = std::function<void(wxBoxSizer*, lmx::ParameterId)>;

// The add callback is what differs between frame and panel: each creates the item its own way and
// puts it into the given column. kGap is no parameter and must not reach the callback; it becomes
// empty space. The row sizer owns the column.
wxBoxSizer* AddColumn(wxBoxSizer* row, const std::vector<lmx::ParameterId>& ids, wxWindow* window,
                      const ItemAdder& add)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (lmx::ParameterId id : ids) {
        if (id == actualvalues::kGap)
            column->AddSpacer(GapHeight(window));
        else
            add(column, id);
    }
    row->Add(column, 0, wxALL, kColumnBorder);
    return column;
}

// The two identification columns, then the actual values split as the sizes say.
void AddColumns(wxBoxSizer* row, wxWindow* window, const std::vector<unsigned>& actualIds,
                const std::vector<size_t>& sizes, const ItemAdder& add)
{
    AddColumn(row, actualvalues::FirstColumn(), window, add);
    AddColumn(row, actualvalues::SecondColumn(), window, add);
    // Each size takes the next run of ids: 32 ids with the sizes 11, 11 and 10 give the index
    // ranges 0 to 10, 11 to 21 and 22 to 31. The minimum keeps a run inside the list should the
    // sizes add up to more than there are ids.
    size_t next = 0;
    for (size_t size : sizes) {
        const size_t end = std::min(next + size, actualIds.size());
        AddColumn(row, std::vector<lmx::ParameterId>(actualIds.begin() + next, actualIds.begin() + end), window, add);
        next = end;
    }
}

wxStaticText* MakeHint(wxWindow* parent)
{
    // The tip may be missing from the registered texts; the hint then has an empty label.
    const lmx::ResText* tip = FindApplicationText(wxT("actualValuesTip"));
    auto* hint = new wxStaticText(parent, wxID_ANY, tip ? tip->GetText() : wxString(), wxDefaultPosition,
                                  wxDefaultSize, 0, wxT("staticText"));
    wxFont font = hint->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    font.SetStyle(wxFONTSTYLE_ITALIC);
    hint->SetFont(font);
    hint->SetBackgroundColour(kHintColour);
    return hint;
}

// A second-family drive is read once; the user reads it cyclically from the side bar.
bool ShowsSecondFamilyHint(InverterDocument* document)
{
    return document && document->IsSolmara() && document->HasDevicePort();
}

lmx::DocViewFrame* MakeActualValuesFrame(InverterDocument* doc, wxView* view, wxWindow* parent,
                                         const wxString& caption)
{
    return new ActualValuesFrame(doc, view, parent, caption);
}

// The view of the kind "actual values" opens this frame.
const bool g_registered = [] {
    // This runs as the initializer of a global, and the bool exists to give it something to
    // initialize. RegisterFrameMaker must therefore work while other files' globals may still be
    // waiting for their turn.
    InverterView::RegisterFrameMaker(InverterView::ActualValues, MakeActualValuesFrame);
    return true;
}();

} // namespace

namespace actualvalues {

const std::vector<lmx::ParameterId>& FirstColumn()
{
    // Built at the first call and kept, so the returned reference stays valid; the order here is
    // the order on screen.
    static const std::vector<lmx::ParameterId> ids =
        Joined({{0x30005, 0x30001, 0x30002, 0x30003, 0x30004, 0x3000F, 0x30006, 0x30007, 0x30008, 0x30009, 0x150011,
                 0x150012},
                Range(0x30100, 0x30107),
                {kGap},
                Range(0x80001, 0x80005),
                Range(0x80100, 0x80104)});
    return ids;
}

const std::vector<lmx::ParameterId>& SecondColumn()
{
    static const std::vector<lmx::ParameterId> ids{0x30023, 0x90001, 0x90002, 0x90005, 0x90006, kGap, 0x90003};
    return ids;
}

// Two columns are tried first, rounded up, so 5 values give 3 and 2, and 30 give 15 and 15. For 31
// the half is 16, past the limit, so three columns of 11, 11 and 9 result. From 46 values on, even
// three columns are longer than the limit (16, 16, 14). Zero values give two sizes of zero.
std::vector<size_t> FrameColumnSizes(size_t count)
{
    size_t columns = 2;
    size_t perColumn = (count + 1) / 2;
    if (perColumn > kFrameColumnLimit) {
        columns = 3;
        perColumn = (count + 2) / 3;
    }
    std::vector<size_t> sizes;
    size_t left = count;
    for (size_t i = 0; i < columns; ++i) {
        // The last column takes whatever is left, so the sizes add up to count.
        const size_t size = i + 1 == columns ? left : std::min(perColumn, left);
        sizes.push_back(size);
        left -= size;
    }
    return sizes;
}

std::vector<unsigned> ListedValueIds(const std::vector<unsigned>& actualIds)
{
    // One error list decodes all four error words, so it is listed once, at the place of the first.
    std::vector<unsigned> listed;
    bool errorListed = false;
    for (unsigned id : actualIds) {
        // Other ids pass through in their order, repeated ones included; an error word after the
        // first is dropped.
        if (ZSP::IsErrorWordId(id)) {
            if (errorListed)
                continue;
            errorListed = true;
        }
        listed.push_back(id);
    }
    return listed;
}

std::vector<size_t> PageColumnSizes(size_t count)
{
    std::vector<size_t> sizes;
    // Subtracting the smaller of the two lets the unsigned rest end at exactly zero instead of
    // wrapping: 501 values give 500 and 1. No values give no columns at all.
    for (size_t left = count; left > 0; left -= std::min(left, kPageColumnSize))
        sizes.push_back(std::min(left, kPageColumnSize));
    return sizes;
}

} // namespace actualvalues

// ---- The frame ----

wxIMPLEMENT_ABSTRACT_CLASS(ActualValuesFrame, InverterDocViewFrame);

// The document's notification is received as a text-enter event; its id must be the one passed to
// RegisterListener in the constructor.
wxBEGIN_EVENT_TABLE(ActualValuesFrame, InverterDocViewFrame)
    EVT_CONTEXT_MENU(ActualValuesFrame::OnContextMenu)
    EVT_MENU(wxID_EXIT, ActualValuesFrame::OnExit)
    EVT_COMMAND(ActualValuesFrame::RefreshTimerId, lmxEVT_REFRESH_TIMER_TICK, ActualValuesFrame::OnRefreshTimer)
    EVT_MENU(ActualValuesFrame::AddToSideBarId, ActualValuesFrame::OnAddToSideBar)
    EVT_TEXT_ENTER(ActualValuesFrame::NotificationId, ActualValuesFrame::OnParameterNotification)
wxEND_EVENT_TABLE()

ActualValuesFrame::ActualValuesFrame(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, const wxString& name)
    : InverterDocViewFrame(doc, view, parent, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE, name)
{
    lmx::SetAppIcon(this);
    BuildMenus();
    lmx::RestoreWindowPosition(this);
    BuildToolBar();
    BuildPanel();
    // BuildPanel has fitted the frame to its contents. The room for a scroll bar each way is added
    // on top, so that a bar does not cover part of the values.
    const wxSize scrollBars(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this),
                            wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this));
    SetSize(GetSize() + scrollBars);
    // SetSizeHints in BuildPanel made the fitted size the minimum. This smaller one replaces it,
    // and has to do so before the frame is fitted into the display, or a tall frame could not
    // shrink.
    SetMinSize(kMinimumSize);
    // Many values make the frame taller than the screen: it scrolls instead.
    lmx::FitSizeIntoDisplay(this);
    // The frame listens for the round id alone, so it is not called for each single value.
    if (InverterDocument* document = GetInverterDocument())
        document->RegisterListener(this, NotificationId, actualvalues::kRoundId);
}

ActualValuesFrame::~ActualValuesFrame()
{
    lmx::SaveWindowState(this);
}

void ActualValuesFrame::BuildMenus()
{
    auto* statusBar = new lmx::StatusBar(this);
    SetStatusBar(statusBar);
    // The initial state matters: UpdateStatusBar returns early for a document without a device
    // port, and "no device" then stays on show.
    statusBar->SetConnectionState(lmx::StatusBar::NoDevice);
    UpdateStatusBar();

    auto* menuBar = new wxMenuBar;
    auto* fileMenu = new wxMenu;
    fileMenu->Append(wxID_EXIT, lmx::stdtext::MenuFileExitWindow.GetText(),
                     lmx::stdtext::HelpTextFileExitWindow.GetText());
    menuBar->Append(fileMenu, g_textFileMenu.GetText());

    AppendManualsHelpMenu(this, menuBar, ManualsId, FirstManualId);
    SetMenuBar(menuBar);
}

void ActualValuesFrame::BuildToolBar()
{
    InverterDocument* document = GetInverterDocument();
    if (!document || !document->HasDevicePort())
        return;
    wxToolBar* toolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT, wxID_ANY, wxT("toolbar"));
    // A second-family drive gets no timer control, hence no ticks: the first idle refresh is the
    // one this frame makes by itself.
    if (!document->IsSolmara()) {
        auto* refresh = new lmx::RefreshTimerCtrl(toolBar, RefreshTimerId);
        refresh->SetName(wxT("text"));
        refresh->SetMinRefreshTime(0.2);
        toolBar->AddControl(refresh, wxString());
    }
    toolBar->Realize();
}

void ActualValuesFrame::BuildPanel()
{
    // Without a document there is no panel and there are no items, which is why OnContextMenu
    // tests m_panel before using it.
    InverterDocument* document = GetInverterDocument();
    if (!document)
        return;
    m_panel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                                   wxT("panel"));
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(m_panel, 1, wxEXPAND);
    SetSizer(frameSizer);
    m_panel->SetFocus();

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    if (ShowsSecondFamilyHint(document))
        panelSizer->Add(MakeHint(m_panel), 0, wxALL, kHintBorder);
    m_rowSizer = new wxBoxSizer(wxHORIZONTAL);
    panelSizer->Add(m_rowSizer, 0);
    m_panel->SetSizer(panelSizer);
    AddActualValueColumns();

    // This measures the contents, so the columns must be complete by now.
    frameSizer->SetSizeHints(this);
    Layout();
    m_panel->SetScrollRate(kScrollStep, kScrollStep);
}

void ActualValuesFrame::AddActualValueColumns()
{
    // The document is used unchecked here: BuildPanel calls this after its own test. Surplus error
    // words are removed before the split, so that the column sizes count what is really listed.
    const std::vector<unsigned> ids = actualvalues::ListedValueIds(GetInverterDocument()->GetActualValueIds());
    AddColumns(m_rowSizer, m_panel, ids, actualvalues::FrameColumnSizes(ids.size()),
               [this](wxBoxSizer* column, lmx::ParameterId id) { AddItem(column, id); });
}

void ActualValuesFrame::AddItem(wxBoxSizer* column, lmx::ParameterId id)
{
    itemcolumn::AddParameterItem(m_panel, column, id, GetInverterDocument(), m_items);
}

void ActualValuesFrame::SetDocument(wxDocument* doc)
{
    // The base class goes first, since GetInverterDocument must already return the new document
    // when the items are given it. The columns themselves are not rebuilt.
    InverterDocViewFrame::SetDocument(doc);
    for (ControlItem* item : m_items)
        item->SetDocument(GetInverterDocument());
}

void ActualValuesFrame::UpdateStatusBar()
{
    InverterDocument* document = GetInverterDocument();
    // The cast yields null for a missing bar or one of another kind, and the state is then left
    // alone.
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar());
    if (!statusBar || !document || !document->HasDevicePort())
        return;
    statusBar->SetConnectionState(document->IsConnected() ? lmx::StatusBar::Connected : lmx::StatusBar::Disconnected);
}

void ActualValuesFrame::OnInternalIdle()
{
    InverterDocViewFrame::OnInternalIdle();
    if (!m_firstRefresh)
        return;
    // Cleared before the requests go out, so that an idle call arriving during them does not start
    // a second first round.
    m_firstRefresh = false;
    RefreshValues();
}

void ActualValuesFrame::RefreshValues()
{
    InverterDocument* document = GetInverterDocument();
    if (!GetView() || !document)
        return;
    for (ControlItem* item : m_items)
        item->RequestValue();
    // Requested after all items, as the closing mark of the round; its notification is what leads
    // to OnParameterNotification.
    document->RequestValue(actualvalues::kRoundId);
}

void ActualValuesFrame::OnRefreshTimer(wxCommandEvent&)
{
    RefreshValues();
}

void ActualValuesFrame::OnParameterNotification(wxCommandEvent&)
{
    // A notification that comes while the drive is not connected must not look like traffic, so it
    // is ignored.
    InverterDocument* document = GetInverterDocument();
    if (!GetView() || !document || !document->IsConnected())
        return;
    if (auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar()))
        statusBar->ShowActivity();
}

int ActualValuesFrame::FindItemAt(const wxPoint& point) const
{
    return itemcolumn::FindItemAt(m_items, point);
}

void ActualValuesFrame::OnContextMenu(wxContextMenuEvent& event)
{
    if (!m_panel)
        return;
    // The items lie on the panel: the point is taken in its client area.
    const wxPoint point = m_panel->ScreenToClient(event.GetPosition());
    // The choice is kept in a member because the menu's command arrives as an event of its own, in
    // OnAddToSideBar. A negative index means that no item lies under the pointer, and no menu
    // opens.
    m_selectedItem = FindItemAt(point);
    if (m_selectedItem < 0)
        return;
    itemcolumn::ShowItemMenu(m_panel, m_items[static_cast<size_t>(m_selectedItem)], point);
}

void ActualValuesFrame::OnAddToSideBar(wxCommandEvent&)
{
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    if (m_selectedItem >= 0 && static_cast<size_t>(m_selectedItem) < m_items.size())
        itemcolumn::PostAddToSideBar(this, *m_items[static_cast<size_t>(m_selectedItem)]);
}

void ActualValuesFrame::OnExit(wxCommandEvent&)
{
    // Without force, a close handler may still veto.
    Close(false);
}

wxIMPLEMENT_DYNAMIC_CLASS(ActualValuesMainPanel, MainPanelWithControlItems);

ActualValuesMainPanel::ActualValuesMainPanel(InverterDocument* doc, wxWindow* parent, const wxString& name)
    : MainPanelWithControlItems(doc, parent, name)
{
    BuildPage();
}

void ActualValuesMainPanel::BuildPage()
{
    // Without a document the page stays empty.
    InverterDocument* document = GetDocument();
    if (!document)
        return;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddSpacer(kPageBorder);
    auto* title = new wxStaticText(this, wxID_ANY, menutext::ToolActualValues.GetText(), wxDefaultPosition,
                                   wxDefaultSize, 0, wxT("title"));
    title->SetFont(title->GetFont().Scaled(1.5f).Bold());
    sizer->Add(title, 0, wxLEFT | wxRIGHT, kPageBorder);
    // The gap is one letter's height in the title's font, so it is measured after the font has
    // been enlarged.
    sizer->AddSpacer(lmx::GetTextExtent(title, wxT("M")).y);
    if (ShowsSecondFamilyHint(document))
        sizer->Add(MakeHint(this), 0, wxLEFT | wxRIGHT | wxBOTTOM, kPageBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The same filtered list as in the frame, but split by the page's larger column size: 31
    // values make three columns there and one here, beside the two identification columns.
    const std::vector<unsigned> ids = actualvalues::ListedValueIds(document->GetActualValueIds());
    AddColumns(row, this, ids, actualvalues::PageColumnSizes(ids.size()),
               [this](wxBoxSizer* column, lmx::ParameterId id) { AddParameterItem(column, id); });
    sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, kPageBorder);
    SetContentSizer(row);
    SetSizerAndFit(sizer);
    Layout();
}
