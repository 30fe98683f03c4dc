/*
 * Tracks whether a drive's link stands and which losses and regains still wait to be reported.
 * ConnectTo and EnsureConnected both go through MakeLink, but only EnsureConnected notes a state
 * change.
 */
#include "src/comm/connection.h"

#include "src/comm/commresults.h"

int Connection::EnsureConnected()
{
    if (m_connected)
        return CommResult::kOk;
    if (m_connecting)
        return CommResult::kPortNotOpen;
    const int result = MakeLink();
    if (result == CommResult::kOk)
        MarkStateChange(true);
    return result;
}

int Connection::ConnectTo(const DevicePort& port)
{
    m_port = port;
    return MakeLink();
}

int Connection::MakeLink()
{
    // Cleared before Connect opens the port, or HoldsMadeLink would still vouch for the previous
    // link while the new login runs.
    m_linkMade = false;
    const int result = Connect();
    m_linkMade = result == CommResult::kOk;
    return result;
}

bool Connection::HasPort(const wxString& portText) const
{
    return m_port.ToString() == portText;
}

std::vector<bool> Connection::TakeStateChanges()
{
    std::vector<bool> changes;
    changes.swap(m_stateChanges);
    return changes;
}

void Connection::MarkStateChange(bool connected)
{
    if (m_connecting)
        return;
    // A state already reported last needs no second entry.
    if (!m_stateChanges.empty() && m_stateChanges.back() == connected)
        return;
    m_stateChanges.push_back(connected);
}
