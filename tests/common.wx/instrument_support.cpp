/*
 * Grabs within the active event loop if there is one, otherwise makes a temporary loop active for
 * the call.
 */
#include "tests/common.wx/instrument_support.h"

#include "tests/support/screenshot.h"

#include <wx/evtloop.h>

namespace lmtest {

wxImage GrabPainted(wxWindow* window)
{
    if (wxEventLoopBase::GetActive())
        return GrabWindow(window);
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    return GrabWindow(window);
}

} // namespace lmtest
