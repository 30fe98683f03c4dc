// The page that lists the console's lines (the batch log); error lines are red.
// It follows the console's line store whenever the console notifies it.
#pragma once

#include "src/shell/mainpanel.h"

class wxCommandEvent;
class wxListCtrl;

class MainPanelConsole : public MainPanel {
public:
    MainPanelConsole(wxWindow* parent, const wxString& name);
    ~MainPanelConsole() override;

    wxListCtrl* GetList() const { return m_list; }
    // Appends the new lines when the shown ones still match the store, else refills.
    void UpdateLines();

private:
    void OnConsoleLines(wxCommandEvent& event);
    void AddLine(const wxString& line);

    wxListCtrl* m_list;

    wxDECLARE_EVENT_TABLE();
};
