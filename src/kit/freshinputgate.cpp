/*
 * Watches the mouse presses and keys of the whole program before the windows get them, and drops
 * those that are stale for at least one gate. A single InputWatcher, made with the first gate,
 * records the last left press it let through and the keys now down. Guard copies both into the
 * gate, and JudgePress and JudgeKey compare later input with that copy. Gates enter the watcher's
 * list when constructed and leave it when destroyed, so the list holds no pointer to a dead gate.
 */
#include "src/kit/freshinputgate.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

long DoubleClickMs()
{
    // GetMetric answers -1 where the platform does not know the value; the fallback keeps the
    // comparison in JudgePress meaningful.
    const int metric = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    return metric > 0 ? metric : 500;
}

// How far apart the two presses of a double click may lie.
int DoubleClickDistance()
{
    const int metric = wxSystemSettings::GetMetric(wxSYS_DCLICK_X);
    return metric > 0 ? metric : 5;
}

// Sees every press and key of the program: which keys are down and when the
// last fresh press came, and asks the gates whether input is stale for them.
// It lives from the first gate to the program's end, so that a key held down
// while one screen replaces another is still known as held.
class InputWatcher : public wxEventFilter {
public:
    InputWatcher() { wxEvtHandler::AddFilter(this); }
    ~InputWatcher() override { wxEvtHandler::RemoveFilter(this); }

    static InputWatcher& Get()
    {
        static InputWatcher watcher;
        return watcher;
    }

    void Add(FreshInputGate* gate) { m_gates.push_back(gate); }
    void Remove(FreshInputGate* gate) { m_gates.erase(std::remove(m_gates.begin(), m_gates.end(), gate), m_gates.end()); }
    const std::optional<FreshInputGate::Press>& LastPress() const { return m_lastPress; }
    const std::set<int>& KeysDown() const { return m_keysDown; }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (!event.IsKindOf(wxCLASSINFO(wxMouseEvent)) && !event.IsKindOf(wxCLASSINFO(wxKeyEvent)))
            return Event_Skip;
        auto* target = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
            FreshInputGate::Press press;
            press.timestamp = event.GetTimestamp();
            press.position = static_cast<wxMouseEvent&>(event).GetPosition();
            // Screen coordinates let two presses be compared even when they landed in different
            // windows.
            if (target != nullptr)
                press.position = target->ClientToScreen(press.position);
            if (AnyStale([&](FreshInputGate& gate) { return gate.JudgePress(target, press); }))
                return Event_Processed;
            // Recorded before any window handles the press, so a Guard called from its handler
            // already counts this press as the earlier one. A swallowed press returns above and is
            // not recorded.
            m_lastPress = press;
        } else if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) {
            const int key = static_cast<wxKeyEvent&>(event).GetKeyCode();
            if (AnyStale([&](FreshInputGate& gate) { return gate.JudgeKey(target, key); }))
                return Event_Processed;
            // The key is noted at the char hook, ahead of its handlers. If one of them calls
            // Guard, the key down that follows is already stale.
            m_keysDown.insert(key);
        } else if (type == wxEVT_KEY_UP) {
            const int key = static_cast<wxKeyEvent&>(event).GetKeyCode();
            m_keysDown.erase(key);
            // After the release a new press of the same key is fresh, even while the gate is still
            // guarding.
            for (FreshInputGate* gate : m_gates)
                gate->KeyReleased(key);
        }
        return Event_Skip;
    }

private:
    // Every gate judges (each keeps its own record of stale input seen).
    template <typename Judge>
    bool AnyStale(Judge judge)
    {
        bool stale = false;
        // The judge stands left of the || because a gate placed after it would be skipped once one
        // had found the input stale, and its record would be wrong.
        for (FreshInputGate* gate : std::vector<FreshInputGate*>(m_gates))
            stale = judge(*gate) == FreshInputGate::Verdict::Stale || stale;
        return stale;
    }

    std::vector<FreshInputGate*> m_gates;
    std::optional<FreshInputGate::Press> m_lastPress;
    std::set<int> m_keysDown;
};

} // namespace

FreshInputGate::FreshInputGate(wxWindow* scope) : m_scope(scope)
{
    InputWatcher::Get().Add(this);
}

FreshInputGate::~FreshInputGate()
{
    InputWatcher::Get().Remove(this);
}

void FreshInputGate::Guard()
{
    const InputWatcher& watcher = InputWatcher::Get();
    m_guarding = true;
    m_staleSeen = false;
    m_pressBeforeGuard = watcher.LastPress();
    m_staleKeys = watcher.KeysDown();
}

void FreshInputGate::Open()
{
    m_guarding = false;
    m_staleSeen = false;
    m_staleKeys.clear();
}

FreshInputGate::Verdict FreshInputGate::JudgePress(wxWindow* target, const Press& press)
{
    if (!m_guarding || !Covers(target))
        return Verdict::NotMine;
    // Without an earlier press this one cannot be the second half of a double click.
    if (!m_pressBeforeGuard.has_value())
        return Judged(false);
    const Press& before = *m_pressBeforeGuard;
    const wxPoint apart = press.position - before.position;
    const int distance = DoubleClickDistance();
    // With limits of 500 ms and 5 pixels and an earlier press at time 1000 and (200, 100), a press
    // at 1400 and (204, 97) is stale. At 1500 it is fresh, since the time must be below the limit,
    // and so it is at (206, 100).
    return Judged(press.timestamp - before.timestamp < DoubleClickMs() && std::abs(apart.x) <= distance &&
                  std::abs(apart.y) <= distance);
}

FreshInputGate::Verdict FreshInputGate::JudgeKey(wxWindow* target, int key)
{
    if (!m_guarding || !Covers(target))
        return Verdict::NotMine;
    return Judged(m_staleKeys.count(key) != 0);
}

bool FreshInputGate::Covers(wxWindow* target) const
{
    // An event without a window belongs only to a gate without a scope.
    return m_scope == nullptr || (target != nullptr && m_scope->IsDescendant(target));
}

FreshInputGate::Verdict FreshInputGate::Judged(bool stale)
{
    // Overwritten by each judgement, so one fresh input clears the record; input that is NotMine
    // leaves it alone.
    m_staleSeen = stale;
    return stale ? Verdict::Stale : Verdict::Fresh;
}
