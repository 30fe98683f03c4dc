// A communication thread's link to its drive. Both drive families derive from it.
#pragma once

#include "src/comm/deviceport.h"

#include <atomic>
#include <vector>

class Connection {
public:
    virtual ~Connection() = default;

    virtual int Open() = 0;
    // Opens, logs in and reads the drive's identification.
    virtual int Connect() = 0;
    virtual int Close() = 0;
    virtual int GetProgress() = 0;
    // Connects again when the link is down; a successful reconnect marks a
    // state change. While a connect runs it never connects again: the link
    // that connect is building counts as not there.
    virtual int EnsureConnected();

    int ConnectTo(const DevicePort& port);
    bool HasPort(const wxString& portText) const;
    const DevicePort& GetPort() const { return m_port; }

    bool IsConnected() const { return m_connected; }
    // A link a connect made whole (the drive answered its login, and its
    // identification where that is read), while it stands. A connect under
    // way holds the port open before the drive answered anything: that is
    // no link yet. Windows read it at any time.
    bool HoldsMadeLink() const { return m_connected && m_linkMade; }
    // The states the link went to underneath the caller since the last call,
    // oldest first (true: connected); taking them clears them. A loss and a
    // regain in one command are two entries, so each is reported once.
    std::vector<bool> TakeStateChanges();
    bool HasStateChanged() const { return !m_stateChanges.empty(); }
    // Cleared by the firmware update: connecting then stops after the login.
    void SetReadIdentification(bool read) { m_readIdentification = read; }

protected:
    // Notes that the link went down or came back without the caller asking.
    // Changes made while a connect runs belong to that connect's own result.
    void MarkStateChange(bool connected);

    // Marks the span of a connect: from its start to its end, losses and
    // reconnects are the connect's own business.
    class ConnectingScope {
    public:
        explicit ConnectingScope(Connection& connection) : m_connection(connection), m_outer(connection.m_connecting)
        {
            m_connection.m_connecting = true;
        }
        ~ConnectingScope() { m_connection.m_connecting = m_outer; }
        ConnectingScope(const ConnectingScope&) = delete;
        ConnectingScope& operator=(const ConnectingScope&) = delete;

    private:
        Connection& m_connection;
        bool m_outer;
    };

    DevicePort m_port;
    // Written by the communication thread, read by windows at any time.
    std::atomic<bool> m_connected{false};
    bool m_readIdentification = true;

private:
    // Connect, with the mark of a link it made whole.
    int MakeLink();

    std::vector<bool> m_stateChanges;
    bool m_connecting = false;
    // Cleared as a connect begins, set once one made the link.
    std::atomic<bool> m_linkMade{false};
};
