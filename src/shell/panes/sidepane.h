// The side bar and the task bar are panes of the main frame's layout manager
// that grow to show their whole content.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

// Gives the pane of `panel` the size its sizer asks for (plus a vertical
// scroll bar when the content is taller than the pane), lays the frame out,
// then lets the user shrink the pane down to `smallest` again.
void FitSidePaneToContent(wxWindow* panel, const wxSize& smallest);

// The same, also when the content became smaller: the pane's dock is made
// anew, since a dock keeps the width it once had.
void RefitSidePaneToContent(wxWindow* panel, const wxSize& smallest);
