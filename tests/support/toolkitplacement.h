// Where the toolkit placed a window on the screen, as its own layout pass
// allocated it (not where the program's sizers said it should go): a window
// the toolkit never placed reads -1,-1 with 1x1. The position is relative to
// the parent widget's drawing area, as the toolkit keeps it.
#pragma once

#include <wx/gdicmn.h>
#include <wx/window.h>

#include <dlfcn.h>

namespace lmtest {

inline wxRect ToolkitPlacement(const wxWindow* window)
{
    struct Allocation {
        int x, y, width, height;
    };
    using GetAllocation = void (*)(void*, Allocation*);
    static const auto getAllocation =
        reinterpret_cast<GetAllocation>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
    if (getAllocation == nullptr || window == nullptr || window->GetHandle() == nullptr)
        return wxRect(window ? window->GetPosition() : wxPoint(), window ? window->GetSize() : wxSize());
    Allocation allocation {};
    getAllocation(window->GetHandle(), &allocation);
    return wxRect(allocation.x, allocation.y, allocation.width, allocation.height);
}

} // namespace lmtest
