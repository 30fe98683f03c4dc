// Whether the program controls its drive, and what it owes the drive, kept in
// one place that every path asks: the status bar's "Manual", the cockpit,
// Reset, the error reset, close, disconnect and exit.
//
// Control is held only while the drive confirmed it on the present link. A
// lost link ends it, and a link that comes back has confirmed nothing until
// the user takes control again and the drive answers.
//
// Only the drive's own answer settles what the program owes it: a stop or a
// release that could not be delivered leaves it owed, over a disconnect and
// a new link alike, until the drive took them or its control tables showed
// nothing held. A release the drive took settles its own value, also when
// the give-up it belonged to failed elsewhere.
//
// What the program set on the drive it takes back: control it asked for
// (a write with manual control, the stop of an error reset included), a run
// command, a set-point other than 0 and a stimulation are owed their stop and
// release at close, disconnect, exit and reset, whether or not the link was
// lost meanwhile. Nothing else is given back, so a reset, close or exit that
// owes nothing sends nothing but its own command. A write the communication
// layer answered as never sent reached no drive: what only such writes of a
// value asked is not owed, while one write of it that may have reached the
// drive keeps it owed.
//
// While the link is lost, and after its return until the drive answers for
// its control again, the state of control and run is unknown: the windows
// say so instead of showing a released, stopped drive. A read of the drive's
// values makes known what the program owes nothing for; a confirmed write
// makes known only the value it wrote, since the drive said nothing about the
// others. A release, a stop or a write the drive did not answer leaves its
// value unknown until the drive does. Control the program asked of the drive
// while the value's override shows it given back (the stop an error reset
// sends after a lost link) is not what the windows show: that value stays
// unknown until the user takes or gives back its control.
#pragma once

#include "common.wx/lmxparameterobjectvector.h"

#include <cstdint>
#include <set>

class ControlState {
public:
    // The overrides are read from the document's values.
    explicit ControlState(const lmx::ParameterObjectVector& parameters) : m_parameters(parameters) {}

    // A manual override of a control value went to the drive: set (control
    // asked for) or cleared (given back; the value's state is unknown until
    // the drive answers the release).
    void NoteOverrideSent(lmx::ParameterId id, bool set);
    // A stop of a value went to the drive (a run flag or a stimulation
    // switched off, a set-point of 0): stopped only once the drive says so.
    void NoteStopSent(lmx::ParameterId id) { m_unsure.insert(id); }
    // The drive's reply to a write of a control value: one without error while
    // the value's override is set confirms control of it; any other ends it.
    // One without error on the present link tells the state of that value
    // again (a release on its way included); any other tells nothing.
    void NoteReply(lmx::ParameterId id, bool withoutError);
    // The drive's reply to a write of a control value that a later write of
    // it has followed: unless it was never sent, that write may have reached
    // the drive, so what it asked stays owed. It neither confirms nor gives
    // back anything and tells no state: the later write's own reply does.
    void NoteEarlierReply(lmx::ParameterId id, bool mayHaveReached);
    // The write of a control value was answered as never sent (held back
    // without a link): it confirms nothing, and what it asked is not owed
    // unless another write of the value may have reached the drive.
    void NoteNeverSent(lmx::ParameterId id);
    // The drive refused the write that asked for control of the value: it
    // holds what it held before, which the program cannot be sure of. The
    // value's state is unknown until the drive tells it; what was owed stays
    // owed.
    void NoteControlRefused(lmx::ParameterId id) { NoteUnknownUntilTold(id); }
    // The drive's answer to a write of the value came garbled: it may have
    // carried the write out or not. The value's state is unknown until the
    // drive tells it; what was owed stays owed.
    void NoteOutcomeUnknown(lmx::ParameterId id) { NoteUnknownUntilTold(id); }
    // The drive runs on a run command of the program (true), or that run
    // command was stopped or released (false).
    void NoteRunCommand(bool running) { m_runCommandSent = running; }
    // A control value went to the drive that holds something there (a
    // set-point other than 0, a stimulation), or that holds nothing (false).
    void NoteValueSent(lmx::ParameterId id, bool holdsSomething);
    // The drive's control tables all showed released, read on the present
    // link with no control write noted since writesNotedBefore: nothing is
    // owed any more, and every control value is known released. False when
    // the read settles or tells nothing new.
    bool NoteDriveHoldsNothing(uint64_t writesNotedBefore);
    // The drive's control tables, read on the present link with no control
    // write noted since writesNotedBefore, showed the held values held and the
    // released ones released. What shows released is owed nothing more and
    // known released; what shows held is known held, confirmed by the drive
    // on the present link and owed its release, as control the program holds,
    // so that the user can give it back. Values in neither stay as they were.
    // False when the read tells nothing.
    bool NoteDriveHolds(const std::set<lmx::ParameterId>& held, const std::set<lmx::ParameterId>& released,
                        uint64_t writesNotedBefore);
    // Every override was given back: the stop and the release went to the
    // drive through the delivery that waits for them or says they failed.
    void NoteReleased();

    // What the program owes the drive, taken before a give-up's stop and
    // release go out.
    struct Debt {
        std::set<lmx::ParameterId> asked;
        std::set<lmx::ParameterId> holding;
        std::set<lmx::ParameterId> mayHaveReached;
        std::set<lmx::ParameterId> neverSent;
        bool runCommand = false;
    };
    Debt Owed() const;
    // Adds what more owes to debt.
    static void AddDebt(Debt& debt, const Debt& more);
    // The give-up's stop and release were not delivered: what was owed
    // before it stays owed, and the values it held stay unknown, until the
    // drive answers for them.
    void NoteReleaseNotDelivered(const Debt& debt);
    // Whether the run command that an undelivered stop or release was to end
    // still stands: not once the drive took the release of every value the
    // program held control of with it, since the run went with that control.
    bool RunCommandStandsAfter(const Debt& debt) const;
    // The link went: control ends, nothing stays confirmed and its state is
    // unknown. What the program owes the drive stays owed.
    void NoteLinkLost();
    // The link is there again. What was lost with it stays lost.
    void NoteLinkRegained();
    // The drive's values were read again on the present link: after a lost
    // link, the state of what the program owes nothing for is known again.
    void NoteDriveRead();
    // A link the user asked for: nothing confirmed over an earlier one
    // counts, and what the program owes the drive stays owed.
    void NoteNewLink();

    bool IsLinkLost() const { return m_linkLost; }
    // False from a lost link until the drive's values were read again, and
    // while a release waits for the drive's answer.
    bool IsStateKnown() const { return m_stateKnown && m_unsure.empty(); }
    // The state of one control value: known as a whole, or told again by the
    // drive's reply to a write of that value on the present link; never while
    // its release or stop waits for the drive's answer, nor while the program
    // holds control of it that its override does not show.
    bool IsStateKnownOf(lmx::ParameterId id) const;
    // The drive confirmed, on the present link, control of a value whose
    // override is still set.
    bool IsConfirmed() const;
    // The drive confirmed control of this value on the present link.
    bool IsConfirmedOf(lmx::ParameterId id) const { return m_confirmed.count(id) != 0; }
    bool IsRunCommandSent() const { return m_runCommandSent; }
    // Control of the value was asked for and not given back, on this link or
    // one that was lost since.
    bool HoldsControlOf(lmx::ParameterId id) const { return m_asked.count(id) != 0 && !IsOnlyUnsent(id); }
    // Whether giving up control has anything to end: control asked for or
    // confirmed, a run command, a set-point or a stimulation of the program.
    bool OwesRelease() const;
    // Counts the control writes noted, so that a read of the drive can tell
    // whether one was queued after it.
    uint64_t WritesNoted() const { return m_writesNoted; }
    // Counts the control writes noted that may give the drive control (any
    // but a stop or a release), so that a read of the drive queued ahead of
    // stops and releases can tell whether it still speaks for them.
    uint64_t TakesNoted() const { return m_takesNoted; }

private:
    bool IsOverrideSet(lmx::ParameterId id) const;
    // Nothing confirms the value any more, and its state is unknown until the
    // drive tells it.
    void NoteUnknownUntilTold(lmx::ParameterId id);
    void NoteStateTold(lmx::ParameterId id, bool told);
    void NoteWriteQueued(lmx::ParameterId id, bool givesBack)
    {
        m_neverSent.erase(id);
        ++m_writesNoted;
        if (givesBack) {
            m_givingBack.insert(id);
            return;
        }
        ++m_takesNoted;
        m_givingBack.erase(id);
        m_givenBack.erase(id);
    }
    void NoteGivenBack(lmx::ParameterId id);
    bool IsOnlyUnsent(lmx::ParameterId id) const { return m_neverSent.count(id) != 0; }

    const lmx::ParameterObjectVector& m_parameters;
    std::set<lmx::ParameterId> m_asked;
    std::set<lmx::ParameterId> m_confirmed;
    std::set<lmx::ParameterId> m_holding;
    std::set<lmx::ParameterId> m_toldAgain;
    std::set<lmx::ParameterId> m_unsure;
    // Values a write of which may have reached the drive (any answer but
    // "never sent"), and values whose every answered write was never sent.
    std::set<lmx::ParameterId> m_mayHaveReached;
    std::set<lmx::ParameterId> m_neverSent;
    // Values whose last control write gave back what the drive held of them
    // (a release, a value of 0), and those of them whose release the drive
    // took on the present link: the drive holds nothing of these, whatever a
    // give-up that failed elsewhere owed before.
    std::set<lmx::ParameterId> m_givingBack;
    std::set<lmx::ParameterId> m_givenBack;
    uint64_t m_writesNoted = 0;
    uint64_t m_takesNoted = 0;
    bool m_runCommandSent = false;
    bool m_linkLost = false;
    bool m_stateKnown = true;
};
