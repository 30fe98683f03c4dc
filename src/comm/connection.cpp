#include "src/comm/connection.h"

int Connection::EnsureConnected()
{
    m_stateChanged = false;
    if (m_connected)
        return 0;
    const int result = Connect();
    if (result == 0)
        m_stateChanged = true;
    return result;
}

int Connection::ConnectTo(const DevicePort& port)
{
    m_port = port;
    return Connect();
}

bool Connection::HasPort(const wxString& portText) const
{
    return m_port.ToString() == portText;
}

bool Connection::TakeStateChanged()
{
    const bool changed = m_stateChanged;
    m_stateChanged = false;
    return changed;
}
