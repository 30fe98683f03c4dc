#include "common.wx/lmxscrollpane.h"

#include <wx/event.h>
#include <wx/scrolwin.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include <algorithm>

namespace lmx {

namespace {

// Rows of the scroll unit that one wheel step moves, as a text view does.
constexpr int kLinesPerNotch = 3;

wxScrollHelper* ScrolledAround(wxWindow* window)
{
    for (wxWindow* parent = window ? window->GetParent() : nullptr; parent; parent = parent->GetParent()) {
        if (auto* helper = dynamic_cast<wxScrollHelper*>(parent))
            return helper;
        if (parent->IsTopLevel())
            break;
    }
    return nullptr;
}

void OnControlWheel(wxMouseEvent& event)
{
    auto* control = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!control || wxWindow::FindFocus() == control || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL ||
        event.GetWheelDelta() == 0) {
        event.Skip();
        return;
    }
    const int notches = event.GetWheelRotation() / event.GetWheelDelta();
    if (notches == 0 || !ScrollParentByWheel(control, notches))
        event.Skip();
}

} // namespace

void KeepScrollBarsShown(wxWindow* scrolled)
{
#ifdef __WXGTK__
    // GTK's headers are not part of the build; the toolkit has loaded GTK, so its
    // functions are looked up by name. A window with scroll bars is a
    // GtkScrolledWindow on the outside.
    using IsA = int (*)(void*, unsigned long);
    using TypeOf = unsigned long (*)();
    using SetOverlay = void (*)(void*, int);
    auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    auto scrolledType = reinterpret_cast<TypeOf>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    auto setOverlay = reinterpret_cast<SetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    void* widget = scrolled ? scrolled->GetHandle() : nullptr;
    if (!isA || !scrolledType || !setOverlay || !widget || !isA(widget, scrolledType()))
        return;
    setOverlay(widget, 0);
#else
    (void)scrolled;
#endif
}

void LayOutAroundScrolledPane(wxWindow* scrolled)
{
#ifdef __WXGTK__
    // A request on the pane, or on anything between it and the top-level
    // window, stops at the first widget GTK counts as waiting; the top-level
    // window's own layout pass measures and places everything below it that
    // waits, the pane and its content among them.
    using TopLevelOf = void* (*)(void*);
    using QueueResize = void (*)(void*);
    auto topLevelOf = reinterpret_cast<TopLevelOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_toplevel"));
    auto queueResize = reinterpret_cast<QueueResize>(dlsym(RTLD_DEFAULT, "gtk_widget_queue_resize"));
    void* widget = scrolled ? scrolled->GetHandle() : nullptr;
    if (!topLevelOf || !queueResize || !widget)
        return;
    void* top = topLevelOf(widget);
    queueResize(top ? top : widget);
#else
    (void)scrolled;
#endif
}

void PassWheelToScrolledParent(wxWindow* control)
{
    if (control)
        control->Bind(wxEVT_MOUSEWHEEL, &OnControlWheel);
}

bool ScrollParentByWheel(wxWindow* window, int notches)
{
    wxScrollHelper* helper = ScrolledAround(window);
    if (!helper)
        return false;
    int x = 0;
    int y = 0;
    helper->GetViewStart(&x, &y);
    helper->Scroll(x, std::max(0, y - notches * kLinesPerNotch));
    return true;
}

} // namespace lmx
