// Loaded into the built program (LD_PRELOAD) by tests that watch it from
// outside: writes one line per page the program docks in a frame ("pane
// <name>"), per menu command queued to a window ("menu <id>") and per modal
// dialog that has ended ("modal <title> <result>") to the file named by
// LM_EVENT_TRACE, and lets the toolkit do what it was asked. The program
// itself is not changed in any way.
#include <wx/aui/framemanager.h>
#include <wx/dialog.h>
#include <wx/event.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Lines come from the GUI thread and the communication threads: one append each.
void Trace(const std::string& line)
{
    static const int fd = [] {
        const char* path = std::getenv("LM_EVENT_TRACE");
        return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    }();
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

bool wxAuiManager::AddPane(wxWindow* window, const wxAuiPaneInfo& paneInfo)
{
    using AddPaneFunction = bool (*)(wxAuiManager*, wxWindow*, const wxAuiPaneInfo&);
    static const auto next = Next<AddPaneFunction>("_ZN12wxAuiManager7AddPaneEP8wxWindowRK13wxAuiPaneInfo");
    Trace("pane " + std::string(paneInfo.name.utf8_str()));
    return next(this, window, paneInfo);
}

void wxEvtHandler::QueueEvent(wxEvent* event)
{
    using QueueEventFunction = void (*)(wxEvtHandler*, wxEvent*);
    static const auto next = Next<QueueEventFunction>("_ZN12wxEvtHandler10QueueEventEP7wxEvent");
    if (event && event->GetEventType() == wxEVT_MENU)
        Trace("menu " + std::to_string(event->GetId()));
    next(this, event);
}

int wxDialog::ShowModal()
{
    using ShowModalFunction = int (*)(wxDialog*);
    static const auto next = Next<ShowModalFunction>("_ZN8wxDialog9ShowModalEv");
    const int result = next(this);
    Trace("modal " + std::string(GetTitle().utf8_str()) + " " + std::to_string(result));
    return result;
}
