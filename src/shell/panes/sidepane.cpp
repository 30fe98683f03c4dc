#include "src/shell/panes/sidepane.h"

#include <wx/aui/framemanager.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/window.h>

namespace {

void FitPane(wxWindow* panel, const wxSize& smallest, bool shrink)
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
    if (shrink) {
        // The width the pane had when it was first shown, scroll bar included.
        panel->InvalidateBestSize();
        size.IncTo(panel->GetBestSize());
    }
    pane.BestSize(size).MinSize(size);
    if (shrink && pane.IsShown() && pane.IsDocked()) {
        // A dock keeps its width while it holds a pane; one made anew takes the pane's best size.
        pane.Hide();
        manager->Update();
        pane.Show();
    }
    manager->Update();
    pane.MinSize(smallest);
}

} // namespace

void FitSidePaneToContent(wxWindow* panel, const wxSize& smallest)
{
    FitPane(panel, smallest, false);
}

void RefitSidePaneToContent(wxWindow* panel, const wxSize& smallest)
{
    FitPane(panel, smallest, true);
}
