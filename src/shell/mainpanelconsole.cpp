/*
 * Mirrors the console's line store in a list control. The constructor fills the list and then
 * registers the panel; from then on a console event leads to UpdateLines, which compares the list
 * with the store and appends or refills.
 */
#include "src/shell/mainpanelconsole.h"

#include "src/shell/panelresources.h"

#include "common.wx/lmxconsole.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(MainPanelConsole, MainPanel)
    EVT_COMMAND(lmx::kConsoleLinesEventId, wxEVT_COMMAND_ENTER, MainPanelConsole::OnConsoleLines)
wxEND_EVENT_TABLE()

MainPanelConsole::MainPanelConsole(wxWindow* parent, const wxString& name) : MainPanel(nullptr, parent, name)
{
    auto* title = new wxStaticText(this, wxID_ANY, paneltext::ConsoleTitle.GetText());
    wxFont titleFont = title->GetFont();
    titleFont.MakeBold();
    title->SetFont(titleFont);
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    // There is no header to drag, so the column is made wide enough for long lines.
    m_list->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 2000);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(title, 0, wxALL, 8);
    sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);

    UpdateLines();
    lmx::RegisterConsolePanel(this);
}

MainPanelConsole::~MainPanelConsole()
{
    // Ends the notifications before the window is gone.
    lmx::UnregisterConsolePanel(this);
}

void MainPanelConsole::OnConsoleLines(wxCommandEvent&)
{
    UpdateLines();
}

void MainPanelConsole::UpdateLines()
{
    const wxArrayString& lines = lmx::GetConsoleLines();
    const size_t shown = static_cast<size_t>(m_list->GetItemCount());
    // The store drops its oldest lines when it grows long: then the shown lines no longer match.
    bool matches = shown <= lines.size();
    // Compares the shown lines with the start of the store. Shown a, b, c against a, b, c, d
    // matches and only d is added; against b, c, d the first line differs and the list is
    // refilled.
    for (size_t i = 0; matches && i < shown; ++i)
        matches = m_list->GetItemText(static_cast<long>(i)) == lines[i];
    size_t first = shown;
    if (!matches) {
        m_list->DeleteAllItems();
        first = 0;
    }
    for (size_t i = first; i < lines.size(); ++i)
        AddLine(lines[i]);
    // Keeps the newest line in view.
    if (m_list->GetItemCount() > 0)
        m_list->EnsureVisible(m_list->GetItemCount() - 1);
}

void MainPanelConsole::AddLine(const wxString& line)
{
    const long index = m_list->InsertItem(m_list->GetItemCount(), line);
    // The prefix alone marks an error line.
    if (line.StartsWith(lmx::GetConsoleErrorPrefix()))
        m_list->SetItemTextColour(index, *wxRED);
}
