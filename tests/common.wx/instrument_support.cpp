#include "tests/common.wx/instrument_support.h"

#include "tests/common.wx/screenshot_support.h"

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
