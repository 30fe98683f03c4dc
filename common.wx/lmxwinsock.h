// Thin blocking TCP socket classes over IPv4: a socket with send, receive and a
// shared time-out, a server that listens and accepts, and a client that connects.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace lmx {

class lmWinSock {
public:
    static constexpr int kNoSocket = -1;
    // How long Connect waits for the peer; the system's own limit is minutes.
    static constexpr int kConnectTimeoutMs = 5000;

    lmWinSock();
    virtual ~lmWinSock();
    lmWinSock(const lmWinSock&) = delete;
    lmWinSock& operator=(const lmWinSock&) = delete;

    // A failed close leaves the socket as it was.
    void Close();
    bool IsOpen() const { return m_socket != kNoSocket; }
    bool IsOk() const { return IsOpen() && m_lastError == 0; }
    bool HasError() const { return m_lastError != 0; }

    // One send or receive; the bytes moved, or -1 with the system error in
    // GetLastError. A send to a closed peer fails with EPIPE, never a signal.
    int Send(const void* bytes, int length);
    int Receive(void* buffer, int size);
    // Sets the receive and send time-out of an open socket.
    void SetTimeout(int seconds, int milliseconds);

    // Network byte order.
    uint32_t GetAddress() const { return m_address; }
    int GetPort() const { return m_port; }
    // Host byte order.
    uint32_t GetPeerAddress() const { return m_peerAddress; }
    int GetPeerPort() const { return m_peerPort; }
    int GetLastError() const { return m_lastError; }
    int GetLastCount() const { return m_lastCount; }
    void SetUserValue(uint32_t value) { m_userValue = value; }
    uint32_t GetUserValue() const { return m_userValue; }

    static void CloseAndDelete(lmWinSock* socket);

protected:
    friend class lmWinSockServer;

    int m_socket = kNoSocket;
    uint32_t m_address = 0;
    int m_port = -1;
    uint32_t m_peerAddress = 0;
    int m_peerPort = -1;
    int m_lastError = 0;
    int m_lastCount = 0;
    uint32_t m_userValue = 0;

private:
    int Finish(long result);
};

class lmWinSockServer : public lmWinSock {
public:
    lmWinSockServer() = default;
    // Binds to the address (network byte order) and port and listens. Port 0
    // takes a free port, which GetPort then reports. Failures leave the object
    // without a socket or with one that does not listen.
    lmWinSockServer(uint32_t address, int port);

    // Waits for one connection; the caller owns the result. None on failure.
    lmWinSock* Accept();
};

class lmWinSockClient : public lmWinSock {
public:
    // Connects to the address (network byte order) and port, waiting at most
    // kConnectTimeoutMs; false with the system error in GetLastError.
    bool Connect(uint32_t address, int port);
    // The same from an IPv4 socket address record: port in bytes 2 and 3 (most
    // significant first), address in bytes 4 to 7.
    bool Connect(const uint8_t* addressRecord);

private:
    bool ConnectWithTimeout(uint32_t address, int port);
};

// Starts the socket library once per process.
class lmWinSockSingleton {
public:
    static lmWinSockSingleton& Get();
    // Does nothing after the first call.
    void Init();
    bool IsInitialised() const { return m_initialised; }

private:
    lmWinSockSingleton() = default;
    std::once_flag m_once;
    std::atomic<bool> m_initialised{false};
};

} // namespace lmx
