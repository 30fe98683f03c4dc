/*
 * Mirrors the console's line store in a one-column list. Create fills the list and registers the
 * page with the console; a notification then arrives as a command event and leads through
 * OnConsoleLines to UpdateLines. That method appends only the missing lines if the shown ones
 * still match the start of the store, and otherwise rebuilds the list with Refill.
 */
#include "src/shell/mainframe/mainpanelconsole.h"

#include "src/kit/panelresources.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>

namespace {

constexpr int kBorder = 40;
constexpr int kColumnWidth = 4096;

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(MainPanelConsole, MainPanelWithGradient);

wxBEGIN_EVENT_TABLE(MainPanelConsole, MainPanelWithGradient)
    EVT_COMMAND(lmx::kConsoleLinesEventId, wxEVT_COMMAND_ENTER, MainPanelConsole::OnConsoleLines)
wxEND_EVENT_TABLE()

MainPanelConsole::MainPanelConsole(wxWindow* parent, const wxString& name)
{
    Create(parent, name);
}

bool MainPanelConsole::Create(wxWindow* parent, const wxString& name)
{
    if (!MainPanelWithGradient::Create(nullptr, parent, Placed, name))
        return false;
    wxWindow* title = CreateTitleText(paneltext::ConsoleTitle.GetText());
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT, wxDefaultValidator,
                            wxT("listCtrl"));
    m_list->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, kColumnWidth);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddSpacer(kBorder);
    sizer->Add(title, 0, wxLEFT | wxRIGHT, kBorder);
    sizer->AddSpacer(lmx::GetTextExtent(title, wxT("M")).y);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, kBorder);
    SetSizer(sizer);

    // The list must exist before the page is registered, because the notification handler uses it
    // without a null check.
    Refill();
    lmx::RegisterConsolePanel(this);
    return true;
}

MainPanelConsole::~MainPanelConsole()
{
    lmx::UnregisterConsolePanel(this);
}

void MainPanelConsole::OnConsoleLines(wxCommandEvent&)
{
    UpdateLines();
}

// With a, b, c shown, a store of a, b, c, d continues them, while b, c, d, e does not, since its
// first line differs. Fewer than two shown lines always count as not continuing, which also keeps
// shown - 1 from wrapping at zero.
bool MainPanelConsole::ContinuesStore(const wxArrayString& lines) const
{
    const size_t shown = static_cast<size_t>(m_list->GetItemCount());
    // Comparing the first and the last shown line tells whether the store
    // dropped lines. A notification that brings nothing new (several were
    // queued for lines already shown) leaves the list as it is.
    return shown >= 2 && shown <= lines.size() && m_list->GetItemText(0) == lines[0] &&
           m_list->GetItemText(static_cast<long>(shown - 1)) == lines[shown - 1];
}

void MainPanelConsole::UpdateLines()
{
    const wxArrayString& lines = lmx::GetConsoleLines();
    if (!ContinuesStore(lines)) {
        Refill();
        return;
    }
    const size_t shown = static_cast<size_t>(m_list->GetItemCount());
    // Returning here also leaves the scroll position alone when nothing was added.
    if (shown == lines.size())
        return;
    for (size_t i = shown; i < lines.size(); ++i)
        AddLine(lines[i]);
    // No check for an empty list is needed: at least two lines were shown before and one was
    // added.
    m_list->EnsureVisible(m_list->GetItemCount() - 1);
}

void MainPanelConsole::Refill()
{
    m_list->DeleteAllItems();
    for (const wxString& line : lmx::GetConsoleLines())
        AddLine(line);
    // In an empty list the last index would be -1.
    if (m_list->GetItemCount() > 0)
        m_list->EnsureVisible(m_list->GetItemCount() - 1);
}

void MainPanelConsole::AddLine(const wxString& line)
{
    // Inserting at the item count appends, which keeps the list in store order as ContinuesStore
    // needs.
    const long index = m_list->InsertItem(m_list->GetItemCount(), line);
    if (line.StartsWith(lmx::GetConsoleErrorPrefix()))
        m_list->SetItemTextColour(index, wxColour(255, 0, 0));
}
