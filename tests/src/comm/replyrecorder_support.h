// A window stand-in that keeps every event delivered to it, for tests of
// communication threads.
#pragma once

#include <wx/app.h>
#include <wx/event.h>

#include <gtest/gtest.h>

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

// A clone of the event as the toolkit queues it, typed as the original.
template <typename Event>
std::unique_ptr<Event> CloneOf(const Event& event)
{
    std::unique_ptr<wxEvent> clone(event.Clone());
    auto* typed = dynamic_cast<Event*>(clone.get());
    EXPECT_NE(typed, nullptr);
    clone.release();
    return std::unique_ptr<Event>(typed);
}

} // namespace zsptest
