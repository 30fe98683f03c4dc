// A process-wide hook in front of every message box.
//
// Tests and batch runs install a handler so that no modal box ever waits for
// a person: the handler sees what would have been shown and returns the
// button id that the box would have returned.
#pragma once

#include <wx/string.h>
#include <wx/arrstr.h>

#include <functional>
#include <vector>

class wxWindow;

namespace lmx {

struct MessageBoxButton {
    int id = 0;
    wxString label;
};

struct MessageBoxRequest {
    wxWindow* parent = nullptr;
    wxString message;
    wxString caption;
    long style = 0;
    // Detail lines listed under the message; empty when none were given.
    wxArrayString details;
    bool hasDetails = false;
    // The caller's own buttons (forms with chosen labels); empty for the standard buttons.
    std::vector<MessageBoxButton> buttons;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs a handler and returns the one it replaces (empty when none).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// True when a handler is installed.
bool HasMessageBoxHandler();

// Hands the request to the installed handler. Returns false when there is none;
// otherwise stores the handler's answer in result.
bool RouteMessageBox(const MessageBoxRequest& request, int& result);

} // namespace lmx
