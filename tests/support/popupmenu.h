// Choosing from a real context menu the way a user does, without a test that
// can hang: the menu is chosen from and closed by the test once it shows, and
// a watchdog ends a menu that never reports itself.
#pragma once

#include "tests/support/eventpump.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace lmtest {

namespace popupmenu {

// Closes a shown popup menu as Escape would, without going through the X
// server's focus.
inline void Close(wxMenu* menu)
{
    using Popdown = void (*)(void*);
    static const auto popdown = reinterpret_cast<Popdown>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
    if (popdown && menu && menu->m_menu)
        popdown(menu->m_menu);
}

struct State {
    int command = 0;
    wxMenu* menu = nullptr; // the shown top menu, valid until closed
    bool shown = false;
    bool closed = false;
    bool found = false;
};

// Notices the first top menu that shows and, once the program's loop runs
// inside it, chooses the command (when the menu has it) and closes it.
class Watch : public wxEventFilter {
public:
    explicit Watch(std::shared_ptr<State> state) : m_state(std::move(state)) { wxEvtHandler::AddFilter(this); }
    ~Watch() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_MENU_OPEN || m_state->shown)
            return Event_Skip;
        wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu();
        if (menu == nullptr || menu->GetParent() != nullptr)
            return Event_Skip;
        m_state->shown = true;
        m_state->menu = menu;
        std::shared_ptr<State> state = m_state;
        wxTheApp->CallAfter([state] {
            if (state->closed)
                return;
            if (state->command != 0 && state->menu->FindItem(state->command) != nullptr) {
                state->found = true;
                state->menu->SendEvent(state->command);
            }
            state->closed = true;
            Close(state->menu);
        });
        return Event_Skip;
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace popupmenu

// Right-clicks the window at the screen point: the window's context-menu
// handler runs and, when it shows a menu, the command (0: none) is chosen
// from it. Returns whether a menu showed; a command the menu lacks fails the
// test. The menu is closed within two seconds whatever happens.
inline bool ChooseFromContextMenu(wxWindow* window, const wxPoint& screenPoint, int command)
{
    auto state = std::make_shared<popupmenu::State>();
    state->command = command;
    popupmenu::Watch watch(state);
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [state](wxTimerEvent&) {
        if (state->closed)
            return;
        ADD_FAILURE() << "a context menu stayed open";
        state->closed = true;
        if (state->menu != nullptr)
            popupmenu::Close(state->menu);
        else
            wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    watchdog.StartOnce(2000);
    wxContextMenuEvent click(wxEVT_CONTEXT_MENU, window->GetId(), screenPoint);
    click.SetEventObject(window);
    window->ProcessWindowEvent(click);
    watchdog.Stop();
    state->closed = true;
    Settle();
    if (state->shown && command != 0) {
        EXPECT_TRUE(state->found) << "the menu has no entry " << command;
    }
    return state->shown;
}

} // namespace lmtest
