// A left click delivered to a window as the toolkit would: button down, then up, at one point.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

namespace lmtest {

inline void ClickLeft(wxWindow* window, const wxPoint& at)
{
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetId(window->GetId());
        event.SetEventObject(window);
        event.SetLeftDown(type == wxEVT_LEFT_DOWN);
        window->GetEventHandler()->ProcessEvent(event);
    }
}

} // namespace lmtest
