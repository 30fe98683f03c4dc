// A control that can start a motor acts only on input that began after it was
// shown enabled. Input that began before is stale for it: the second press of
// a double click whose first press came before (as quick and as near as a
// double click), and the repeats of a key held down since before. Stale input is swallowed before any window sees it, so a
// start that appears under the pointer or the keyboard focus (in the place of
// a stop just pressed, or of a page's Next) does not act on it.
#pragma once

#include <wx/gdicmn.h>

#include <optional>
#include <set>

class wxWindow;

class FreshInputGate {
public:
    // scope: the window whose input the gate judges, its children included;
    // null judges the input of every window (a dialog whose default button
    // takes Return wherever the focus is).
    explicit FreshInputGate(wxWindow* scope = nullptr);
    ~FreshInputGate();
    FreshInputGate(const FreshInputGate&) = delete;
    FreshInputGate& operator=(const FreshInputGate&) = delete;

    // The guarded control is shown enabled: input begun up to now is stale from here on.
    void Guard();
    // Nothing is stale any more.
    void Open();
    bool IsGuarding() const { return m_guarding; }
    // Stale input came since the guard, and no fresh input after it.
    bool SawStaleInput() const { return m_staleSeen; }

    // How the gate judges one piece of input; used by the program's input
    // watcher, which sees every press and key of every window.
    enum class Verdict { NotMine, Fresh, Stale };
    // A press at the screen position.
    struct Press {
        long timestamp = 0;
        wxPoint position;
    };
    Verdict JudgePress(wxWindow* target, const Press& press);
    Verdict JudgeKey(wxWindow* target, int key);
    void KeyReleased(int key) { m_staleKeys.erase(key); }

private:
    bool Covers(wxWindow* target) const;
    Verdict Judged(bool stale);

    wxWindow* m_scope;
    bool m_guarding = false;
    bool m_staleSeen = false;
    std::optional<Press> m_pressBeforeGuard;
    std::set<int> m_staleKeys;
};
