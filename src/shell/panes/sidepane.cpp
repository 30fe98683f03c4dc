#include "src/shell/panes/sidepane.h"

#include <wx/aui/framemanager.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/window.h>

void FitSidePaneToContent(wxWindow* panel, const wxSize& smallest)
{
    if (!panel || !panel->GetSizer())
        return;
    wxAuiManager* manager = wxAuiManager::GetManager(panel);
    if (!manager)
        return;
    wxAuiPaneInfo& pane = manager->GetPane(panel);
    if (!pane.IsOk())
        return;
    wxSize size = panel->GetSizer()->GetMinSize();
    if (size.y > panel->GetClientSize().y)
        size.x += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, panel);
    pane.BestSize(size).MinSize(size);
    manager->Update();
    pane.MinSize(smallest);
}
