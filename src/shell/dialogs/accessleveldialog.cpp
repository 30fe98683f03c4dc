/*
 * Shows the access levels in a read-only combo box and stores the selected one on OK. The box
 * works with positions and the program with levels; kLowestChoice converts between them in both
 * directions, so the order of LevelEntries must stay gapless and ascending.
 */
#include "src/shell/dialogs/accessleveldialog.h"

#include "src/kit/menutexts.h"
#include "src/base/appservices.h"
#include "src/shell/dravonpc.h"

#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace accessleveltext {
lmx::ResText Choose(wxT("AccessLevelDialog"), wxT("choose"), wxT("Choose Access Level"));
lmx::ResText Name(wxT("AccessLevelDialog"), wxT("Name"), wxT("Access Level"));
} // namespace accessleveltext

namespace {
constexpr int kHighestChoice = 5;
constexpr int kBorder = 10;
} // namespace

wxIMPLEMENT_ABSTRACT_CLASS(AccessLevelDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(AccessLevelDialog, wxDialog)
    EVT_MENU(wxID_EXIT, AccessLevelDialog::OnExit)
    EVT_BUTTON(wxID_OK, AccessLevelDialog::OnOk)
wxEND_EVENT_TABLE()
// clang-format on

AccessLevelDialog::AccessLevelDialog(wxWindow* parent, const wxString& title, const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxCLIP_CHILDREN, name)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(new wxStaticText(this, wxID_ANY, accessleveltext::Choose.GetText(), wxDefaultPosition, wxDefaultSize, 0,
                              wxT("staticText")),
             0, wxEXPAND | wxALL, kBorder);
    m_levels = new wxComboBox(this, ID_LEVELS, wxString(), wxDefaultPosition, wxDefaultSize, LevelEntries(),
                              wxCB_READONLY, wxDefaultValidator, wxT("comboBox"));
    // Level 4 selects position 2. Level 1 gives -1, which is wxNOT_FOUND, so the box starts
    // without a selection and OnOk then stores nothing.
    m_levels->SetSelection(GetAccessLevel() - kLowestChoice);
    box->Add(m_levels, 0, wxEXPAND | wxALL, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, lmx::stdtext::ButtonOk.GetText()), 0, wxALL, kBorder);
    buttons->Add(new wxButton(this, wxID_CANCEL, lmx::stdtext::ButtonCancel.GetText()), 0, wxALL, kBorder);
    box->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(box);
    Layout();
    lmx::SetAppIcon(this);
    lmx::PlaceNearParent(this);
}

// The position of an entry plus kLowestChoice is its level: position 0 is level 2 and position 3
// is level 5.
wxArrayString AccessLevelDialog::LevelEntries()
{
    wxArrayString entries;
    for (int level = kLowestChoice; level <= kHighestChoice; ++level)
        entries.Add(wxString::Format(wxT("%d : %s"), level, GetAccessLevelName(level)));
    return entries;
}

void AccessLevelDialog::OnOk(wxCommandEvent&)
{
    // Without a selection nothing is stored (level 1 is never set).
    if (m_levels->GetSelection() != wxNOT_FOUND)
        SetAccessLevel(m_levels->GetSelection() + kLowestChoice);
    EndModal(wxID_OK);
}

void AccessLevelDialog::OnExit(wxCommandEvent&)
{
    // Ends the dialog without storing a level: the default close handling of a wxDialog acts like
    // Cancel.
    Close(false);
}
