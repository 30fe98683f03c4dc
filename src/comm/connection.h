// A communication thread's link to its drive. Both drive families derive from it.
#pragma once

#include "src/comm/deviceport.h"

class Connection {
public:
    virtual ~Connection() = default;

    virtual int Open() = 0;
    // Opens, logs in and reads the drive's identification.
    virtual int Connect() = 0;
    virtual int Close() = 0;
    virtual int GetProgress() = 0;
    // Connects again when the link is down; a successful reconnect marks a state change.
    virtual int EnsureConnected();

    int ConnectTo(const DevicePort& port);
    bool HasPort(const wxString& portText) const;
    const DevicePort& GetPort() const { return m_port; }

    bool IsConnected() const { return m_connected; }
    // Whether the link went down or came back underneath the caller; reading clears it.
    bool TakeStateChanged();
    bool HasStateChanged() const { return m_stateChanged; }
    // Cleared by the firmware update: connecting then stops after the login.
    void SetReadIdentification(bool read) { m_readIdentification = read; }

protected:
    DevicePort m_port;
    bool m_connected = false;
    bool m_stateChanged = false;
    bool m_readIdentification = true;
};
