// Saves what a window shows on the X server as a PNG under the build tree's
// "artifacts" folder, for people to review.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>

class wxWindow;

namespace lmtest {

// Lets the window paint, then grabs what it shows. An invalid image when nothing could be grabbed.
wxImage GrabWindow(wxWindow* window);

// The number of distinct colours on a grid of every third pixel.
size_t CountColours(const wxImage& image);

// GrabWindow, saved as artifacts/<name>.png; returns the file's path, empty on failure.
wxString SaveScreenshot(wxWindow* window, const wxString& name);
// What the screen shows in the rectangle (such as another program's window), saved the same way.
wxString SaveScreenArea(const wxRect& rect, const wxString& name);

} // namespace lmtest
