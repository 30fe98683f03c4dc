// Whether the program controls its drive, kept in one place that every path
// asks: the status bar's "Manual", the cockpit, Reset, the error reset, close,
// disconnect and exit.
//
// Control is held only while the drive confirmed it on the present link. A
// lost link ends it, and a link that comes back has confirmed nothing until
// the user takes control again and the drive answers. Releases (set-point 0,
// remote off, stimulations cleared) are owed only for control the program
// asked for on this link or for a run command it sent; nothing else is given
// back, so a reset, close or exit then sends nothing but its own command.
#pragma once

#include "common.wx/lmxparameterobjectvector.h"

#include <set>

class ControlState {
public:
    // The overrides are read from the document's values.
    explicit ControlState(const lmx::ParameterObjectVector& parameters) : m_parameters(parameters) {}

    // A manual override of a control value went to the drive: set (control
    // asked for) or cleared (given back).
    void NoteOverrideSent(lmx::ParameterId id, bool set);
    // The drive's reply to a write of a control value: one without error while
    // the value's override is set confirms control of it; any other ends it.
    void NoteReply(lmx::ParameterId id, bool withoutError);
    // The drive runs on a run command of the program (true), or that run
    // command was stopped or released (false).
    void NoteRunCommand(bool running) { m_runCommandSent = running; }
    // Every override was given back, or shown released.
    void NoteReleased();
    // The link went: control ends and nothing stays confirmed. A run command
    // sent before is still owed its stop.
    void NoteLinkLost();
    // The link is there again. What was lost with it stays lost.
    void NoteLinkRegained();
    // A link the user asked for: nothing asked or confirmed over an earlier one counts.
    void NoteNewLink();

    bool IsLinkLost() const { return m_linkLost; }
    // The drive confirmed, on the present link, control of a value whose
    // override is still set.
    bool IsConfirmed() const;
    bool IsRunCommandSent() const { return m_runCommandSent; }
    // Whether giving up control has anything to end: control asked for or
    // confirmed on this link, or a run command of the program.
    bool OwesRelease() const;

private:
    bool IsOverrideSet(lmx::ParameterId id) const;

    const lmx::ParameterObjectVector& m_parameters;
    std::set<lmx::ParameterId> m_asked;
    std::set<lmx::ParameterId> m_confirmed;
    bool m_runCommandSent = false;
    bool m_linkLost = false;
};
