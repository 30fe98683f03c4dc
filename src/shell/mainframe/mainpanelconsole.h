// The page that lists the console's lines (the batch log); error lines are red.
// It follows the console's line store whenever the console notifies it.
#pragma once

#include "src/kit/mainpanelwithgradient.h"

class wxCommandEvent;
class wxListCtrl;

class MainPanelConsole : public MainPanelWithGradient {
public:
    MainPanelConsole(wxWindow* parent, const wxString& name);
    // For creation by class name: builds no window until Create.
    MainPanelConsole() = default;
    ~MainPanelConsole() override;

    // The constructor's work: the page under parent, listening to the console.
    bool Create(wxWindow* parent, const wxString& name);

    wxListCtrl* GetList() const { return m_list; }
    // Appends the new lines while the shown ones still lead the store, else refills.
    void UpdateLines();
    // Shows the store's lines anew.
    void Refill();

private:
    void OnConsoleLines(wxCommandEvent& event);
    void AddLine(const wxString& line);
    // The shown lines are the store's first lines: its oldest ones were not dropped.
    bool ContinuesStore(const wxArrayString& lines) const;

    wxListCtrl* m_list = nullptr;

    wxDECLARE_DYNAMIC_CLASS(MainPanelConsole);
    wxDECLARE_EVENT_TABLE();
};
