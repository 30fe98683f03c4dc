#include "src/documents/controlstate.h"

#include "src/documents/documentkeys.h"

#include <algorithm>

void ControlState::NoteOverrideSent(lmx::ParameterId id, bool set)
{
    if (set) {
        m_asked.insert(id);
        return;
    }
    m_asked.erase(id);
    m_confirmed.erase(id);
}

void ControlState::NoteReply(lmx::ParameterId id, bool withoutError)
{
    // A reply that crossed a lost link answers a request of the old one.
    if (withoutError && !m_linkLost)
        m_stateKnown = true;
    if (withoutError && IsOverrideSet(id) && !m_linkLost)
        m_confirmed.insert(id);
    else
        m_confirmed.erase(id);
}

void ControlState::NoteValueSent(lmx::ParameterId id, bool holdsSomething)
{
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
}

void ControlState::NoteLinkLost()
{
    m_linkLost = true;
    m_stateKnown = false;
    m_confirmed.clear();
}

void ControlState::NoteLinkRegained()
{
    m_linkLost = false;
}

void ControlState::NoteDriveRead()
{
    if (!m_linkLost)
        m_stateKnown = true;
}

void ControlState::NoteNewLink()
{
    m_linkLost = false;
    m_asked.clear();
    m_confirmed.clear();
    m_holding.clear();
}

bool ControlState::IsConfirmed() const
{
    return std::any_of(m_confirmed.begin(), m_confirmed.end(), [this](lmx::ParameterId id) { return IsOverrideSet(id); });
}

bool ControlState::OwesRelease() const
{
    return m_runCommandSent || !m_asked.empty() || !m_holding.empty() || IsConfirmed();
}

bool ControlState::IsOverrideSet(lmx::ParameterId id) const
{
    return m_parameters.GetPropertyBool(id, documentkeys::kManualOverride, false);
}
