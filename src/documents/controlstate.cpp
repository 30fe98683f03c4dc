#include "src/documents/controlstate.h"

#include "src/documents/documentkeys.h"

#include <algorithm>

void ControlState::NoteOverrideSent(lmx::ParameterId id, bool set)
{
    NoteWriteQueued(id, !set);
    if (set) {
        m_asked.insert(id);
        return;
    }
    // A release on its way: released only once the drive says so.
    if (m_asked.erase(id) != 0)
        m_unsure.insert(id);
    m_confirmed.erase(id);
}

void ControlState::NoteReply(lmx::ParameterId id, bool withoutError)
{
    // A reply that crossed a lost link answers a request of the old one.
    NoteStateTold(id, withoutError && !m_linkLost);
    m_mayHaveReached.insert(id);
    m_neverSent.erase(id);
    if (withoutError && IsOverrideSet(id) && !m_linkLost)
        m_confirmed.insert(id);
    else
        m_confirmed.erase(id);
    if (withoutError && !m_linkLost && m_givingBack.count(id) != 0)
        NoteGivenBack(id);
}

void ControlState::NoteEarlierReply(lmx::ParameterId id, bool mayHaveReached)
{
    if (!mayHaveReached)
        return;
    m_mayHaveReached.insert(id);
    m_neverSent.erase(id);
}

// The drive took the write that gave the value back: it holds no value of
// the program's there, and, with the override cleared, no control either.
void ControlState::NoteGivenBack(lmx::ParameterId id)
{
    m_holding.erase(id);
    if (IsOverrideSet(id))
        return;
    for (std::set<lmx::ParameterId>* owed : {&m_asked, &m_mayHaveReached, &m_neverSent})
        owed->erase(id);
    m_givenBack.insert(id);
}

void ControlState::NoteUnknownUntilTold(lmx::ParameterId id)
{
    m_confirmed.erase(id);
    NoteStateTold(id, false);
    m_unsure.insert(id);
}

void ControlState::NoteNeverSent(lmx::ParameterId id)
{
    NoteStateTold(id, false);
    m_confirmed.erase(id);
    if (m_mayHaveReached.count(id) == 0)
        m_neverSent.insert(id);
}

void ControlState::NoteValueSent(lmx::ParameterId id, bool holdsSomething)
{
    NoteWriteQueued(id, !holdsSomething);
    if (holdsSomething)
        m_holding.insert(id);
    else
        m_holding.erase(id);
}

void ControlState::NoteReleased()
{
    m_asked.clear();
    m_confirmed.clear();
    m_holding.clear();
    m_mayHaveReached.clear();
    m_neverSent.clear();
}

bool ControlState::NoteDriveHoldsNothing(uint64_t writesNotedBefore)
{
    if (m_linkLost || writesNotedBefore != m_writesNoted || (!OwesRelease() && IsStateKnown()))
        return false;
    NoteReleased();
    m_runCommandSent = false;
    // The tables show every control value released: the windows may say so.
    m_unsure.clear();
    m_toldAgain.clear();
    m_stateKnown = true;
    return true;
}

bool ControlState::NoteDriveHolds(const std::set<lmx::ParameterId>& held, const std::set<lmx::ParameterId>& released,
                                  uint64_t writesNotedBefore)
{
    if (m_linkLost || writesNotedBefore != m_writesNoted)
        return false;
    for (lmx::ParameterId id : released) {
        for (std::set<lmx::ParameterId>* owed : {&m_asked, &m_holding, &m_confirmed, &m_mayHaveReached, &m_neverSent})
            owed->erase(id);
        NoteStateTold(id, true);
    }
    for (lmx::ParameterId id : held) {
        m_givenBack.erase(id);
        m_asked.insert(id);
        m_confirmed.insert(id);
        m_mayHaveReached.insert(id);
        m_neverSent.erase(id);
        NoteStateTold(id, true);
    }
    return true;
}

ControlState::Debt ControlState::Owed() const
{
    return {m_asked, m_holding, m_mayHaveReached, m_neverSent, m_runCommandSent};
}

void ControlState::AddDebt(Debt& debt, const Debt& more)
{
    debt.asked.insert(more.asked.begin(), more.asked.end());
    debt.holding.insert(more.holding.begin(), more.holding.end());
    debt.mayHaveReached.insert(more.mayHaveReached.begin(), more.mayHaveReached.end());
    debt.neverSent.insert(more.neverSent.begin(), more.neverSent.end());
    debt.runCommand = debt.runCommand || more.runCommand;
}

void ControlState::NoteReleaseNotDelivered(const Debt& debt)
{
    // A release of the give-up that the drive took already settled its value.
    const auto keepOwed = [this](std::set<lmx::ParameterId>& owed, const std::set<lmx::ParameterId>& before) {
        for (lmx::ParameterId id : before)
            if (m_givenBack.count(id) == 0)
                owed.insert(id);
    };
    keepOwed(m_asked, debt.asked);
    keepOwed(m_holding, debt.holding);
    keepOwed(m_mayHaveReached, debt.mayHaveReached);
    keepOwed(m_neverSent, debt.neverSent);
    for (lmx::ParameterId id : m_mayHaveReached)
        m_neverSent.erase(id);
    m_runCommandSent = m_runCommandSent || RunCommandStandsAfter(debt);
    for (const std::set<lmx::ParameterId>* owed : {&m_asked, &m_holding}) {
        for (lmx::ParameterId id : *owed) {
            m_toldAgain.erase(id);
            m_unsure.insert(id);
        }
    }
}

bool ControlState::RunCommandStandsAfter(const Debt& debt) const
{
    if (!debt.runCommand)
        return false;
    return debt.asked.empty() || std::any_of(debt.asked.begin(), debt.asked.end(),
                                             [this](lmx::ParameterId id) { return m_givenBack.count(id) == 0; });
}

void ControlState::NoteLinkLost()
{
    m_linkLost = true;
    m_stateKnown = false;
    m_toldAgain.clear();
    m_unsure.clear();
    m_confirmed.clear();
    m_givingBack.clear();
    m_givenBack.clear();
}

void ControlState::NoteLinkRegained()
{
    m_linkLost = false;
}

void ControlState::NoteDriveRead()
{
    if (m_linkLost || m_stateKnown)
        return;
    // The values read hold no word of control: what the program still owes
    // the drive (control asked for, a set-point, a stimulation) stays unknown
    // until the drive answers a write of it, and so does a release or stop
    // the drive did not answer (one it refused leaves a run command standing).
    for (const std::set<lmx::ParameterId>* owed : {&m_asked, &m_holding})
        for (lmx::ParameterId id : *owed)
            if (m_toldAgain.count(id) == 0)
                m_unsure.insert(id);
    m_stateKnown = true;
    m_toldAgain.clear();
}

// A release that the drive did not take stays unknown: it may still hold
// the program's control.
void ControlState::NoteStateTold(lmx::ParameterId id, bool told)
{
    if (told) {
        m_toldAgain.insert(id);
        m_unsure.erase(id);
    } else {
        m_toldAgain.erase(id);
    }
}

bool ControlState::IsStateKnownOf(lmx::ParameterId id) const
{
    if (m_unsure.count(id) != 0 || (HoldsControlOf(id) && !IsOverrideSet(id)))
        return false;
    return m_stateKnown || m_toldAgain.count(id) != 0;
}

void ControlState::NoteNewLink()
{
    m_linkLost = false;
    m_confirmed.clear();
    m_toldAgain.clear();
    m_givingBack.clear();
    m_givenBack.clear();
}

bool ControlState::IsConfirmed() const
{
    return std::any_of(m_confirmed.begin(), m_confirmed.end(), [this](lmx::ParameterId id) { return IsOverrideSet(id); });
}

bool ControlState::OwesRelease() const
{
    const auto owed = [this](const std::set<lmx::ParameterId>& ids) {
        return std::any_of(ids.begin(), ids.end(), [this](lmx::ParameterId id) { return !IsOnlyUnsent(id); });
    };
    return m_runCommandSent || owed(m_asked) || owed(m_holding) || IsConfirmed();
}

bool ControlState::IsOverrideSet(lmx::ParameterId id) const
{
    return m_parameters.GetPropertyBool(id, documentkeys::kManualOverride, false);
}
