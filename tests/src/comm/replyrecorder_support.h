// A window stand-in that keeps every event delivered to it, for tests of
// communication threads.
#pragma once

#include <wx/app.h>
#include <wx/event.h>

#include <memory>
#include <mutex>
#include <vector>

namespace zsptest {

class ReplyRecorder : public wxEvtHandler {
public:
    // Delivers what was posted so far (as the GUI thread's event loop would).
    void Deliver()
    {
        // Each call of the application's loop step delivers what is queued.
        while (wxAppConsole::GetInstance()->HasPendingEvents())
            wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    size_t Count() const { return m_events.size(); }
    const wxEvent& At(size_t i) const { return *m_events.at(i); }
    template <typename Event>
    const Event& As(size_t i) const
    {
        return dynamic_cast<const Event&>(At(i));
    }

protected:
    bool TryBefore(wxEvent& event) override
    {
        m_events.emplace_back(event.Clone());
        return true;
    }

private:
    std::vector<std::unique_ptr<wxEvent>> m_events;
};

} // namespace zsptest
