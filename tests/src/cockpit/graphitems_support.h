// Drives the "Pause" context menu of the sampling graph items as a user does:
// a right click on the graph opens the menu, and the command is chosen while
// it is open.
#pragma once

#include "src/cockpit/graphitemsupport.h"
#include "tests/support/eventpump.h"

#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/window.h>

namespace lmtest {

// Right click on the graph window (the item's only child).
inline void RightClickGraph(wxWindow* graph)
{
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, graph->GetId(), graph->ClientToScreen(wxPoint(20, 20)));
    menu.SetEventObject(graph);
    graph->ProcessWindowEvent(menu);
}

// Opens the item's context menu over its graph and chooses "Pause".
inline void ChoosePause(wxWindow* item, wxWindow* graph)
{
    bool open = true;
    wxTheApp->CallAfter([&open, item] {
        if (!open)
            return;
        wxCommandEvent choose(wxEVT_MENU, graphitem::kPauseCommandId);
        item->ProcessWindowEvent(choose);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    RightClickGraph(graph);
    open = false;
    Settle();
}

} // namespace lmtest
