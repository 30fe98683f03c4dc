// Finding an item of a kind among the windows on screen: in one window and its
// children, or in the windows a frame opened beside itself.
#pragma once

#include <wx/toplevel.h>
#include <wx/window.h>

namespace lmtest {

// The first item of the kind in the window or its children.
template <class Kind> Kind* FindItem(wxWindow* window)
{
    if (auto* found = dynamic_cast<Kind*>(window))
        return found;
    for (wxWindow* child : window->GetChildren()) {
        if (Kind* found = FindItem<Kind>(child))
            return found;
    }
    return nullptr;
}

// The first item of the kind in a top-level window other than the main frame.
template <class Kind> Kind* OtherWindowItem(wxWindow* mainFrame)
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (window == mainFrame)
            continue;
        if (Kind* found = FindItem<Kind>(window))
            return found;
    }
    return nullptr;
}

} // namespace lmtest
