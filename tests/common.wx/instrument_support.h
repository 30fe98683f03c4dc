// Grabbing drawn controls from the X server in tests that run outside any event loop.
#pragma once

#include <wx/image.h>

class wxWindow;

namespace lmtest {

// Runs an event loop while the window paints, then grabs its screen area.
wxImage GrabPainted(wxWindow* window);

} // namespace lmtest
