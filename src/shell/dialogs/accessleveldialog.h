// Lets the user choose the access level 2 to 5; OK stores the choice. The
// level only filters what the program offers: the drive protects itself
// with its own login, so no password is asked.
#pragma once

#include "common.wx/lmxrestext.h"

#include <wx/dialog.h>

class wxComboBox;

namespace accessleveltext {
extern lmx::ResText Choose;
// "Access Level": the caller's title.
extern lmx::ResText Name;
} // namespace accessleveltext

class AccessLevelDialog : public wxDialog {
public:
    enum { ID_LEVELS = 6047 };
    static constexpr int kLowestChoice = 2;

    AccessLevelDialog(wxWindow* parent, const wxString& title, const wxString& name);

    // "2 : User" ... "5 : Developer" in the current language.
    static wxArrayString LevelEntries();

private:
    void OnOk(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);

    wxComboBox* m_levels = nullptr;

    wxDECLARE_ABSTRACT_CLASS(AccessLevelDialog);
    wxDECLARE_EVENT_TABLE();
};
