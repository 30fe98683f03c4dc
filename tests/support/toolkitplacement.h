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

// Brings the window's widget, and every widget between it and the top-level
// window, into the state a busy machine can leave them in: the toolkit counts
// them as waiting for a size from an earlier layout pass while the top-level
// window has no layout pass pending. A request to be measured anew from
// anything inside the window then stops at the window and no layout pass
// follows: only a layout of the whole top-level window measures and places
// them again. (Done as the toolkit itself does for a container that lays
// itself out: each widget takes its requests on its own for one moment, asks
// to be measured, hands its requests back to its parent, and its own pass is
// held back.) Returns false where the toolkit offers no way.
inline bool LeaveWaitingForSize(wxWindow* window)
{
    using IsA = int (*)(void*, unsigned long);
    using TypeOf = unsigned long (*)();
    using SetResizeMode = void (*)(void*, int);
    using WidgetOf = void* (*)(void*);
    using QueueResize = void (*)(void*);
    using BlockMatched = unsigned (*)(void*, int, unsigned, unsigned, void*, void*, void*);
    static const auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto containerType = reinterpret_cast<TypeOf>(dlsym(RTLD_DEFAULT, "gtk_container_get_type"));
    static const auto setResizeMode =
        reinterpret_cast<SetResizeMode>(dlsym(RTLD_DEFAULT, "gtk_container_set_resize_mode"));
    static const auto queueResize = reinterpret_cast<QueueResize>(dlsym(RTLD_DEFAULT, "gtk_widget_queue_resize"));
    static const auto parentOf = reinterpret_cast<WidgetOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_parent"));
    static const auto frameClockOf = reinterpret_cast<WidgetOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_frame_clock"));
    static const auto blockMatched =
        reinterpret_cast<BlockMatched>(dlsym(RTLD_DEFAULT, "g_signal_handlers_block_matched"));
    void* widget = window != nullptr ? window->GetHandle() : nullptr;
    if (!isA || !containerType || !setResizeMode || !queueResize || !parentOf || !frameClockOf || !blockMatched ||
        !widget)
        return false;
    constexpr int kResizeParent = 0;
    constexpr int kResizeQueue = 1;
    constexpr int kMatchData = 1 << 4; // G_SIGNAL_MATCH_DATA
    bool held = false;
    for (; widget != nullptr && parentOf(widget) != nullptr; widget = parentOf(widget)) {
        void* clock = frameClockOf(widget);
        if (!isA(widget, containerType()) || clock == nullptr)
            return false;
        setResizeMode(widget, kResizeQueue);
        queueResize(widget);
        setResizeMode(widget, kResizeParent);
        // The widget's own layout pass, asked of the frame clock, never comes.
        held = blockMatched(clock, kMatchData, 0, 0, nullptr, nullptr, widget) > 0;
        if (!held)
            return false;
    }
    return held;
}

} // namespace lmtest
