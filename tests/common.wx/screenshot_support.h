// Saves what a window shows on the X server as a PNG under the build tree's
// "artifacts" folder, for people to review.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

class wxWindow;

namespace lmtest {

// Lets the window paint, then grabs its screen area. An invalid image when nothing could be grabbed.
wxImage GrabWindow(wxWindow* window);

// GrabWindow, saved as artifacts/<name>.png; returns the file's path, empty on failure.
wxString SaveScreenshot(wxWindow* window, const wxString& name);

} // namespace lmtest
