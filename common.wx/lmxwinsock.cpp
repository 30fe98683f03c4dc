/*
 * Wraps POSIX stream sockets for IPv4. Server and client share one descriptor member, m_socket,
 * where kNoSocket means closed; the server constructor and Connect fill it, and Accept hands its
 * descriptor to a new lmWinSock that the caller owns. Send and Receive pass their results through
 * Finish, which keeps the error and count for the getters. A client must connect before it moves
 * data. Addresses travel in network byte order, ports in host order until MakeAddress converts
 * them.
 */
#include "common.wx/lmxwinsock.h"

#include <wx/log.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lmx {

namespace {

sockaddr_in MakeAddress(uint32_t address, int port)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(static_cast<uint16_t>(port));
    socketAddress.sin_addr.s_addr = address;
    return socketAddress;
}

// SOCK_CLOEXEC sets the flag atomically with creation, so a program started through exec does not
// inherit the descriptor.
int OpenStreamSocket()
{
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

} // namespace

// ---------------------------------------------------------------- lmWinSock

lmWinSock::lmWinSock()
{
    lmWinSockSingleton::Get().Init();
}

lmWinSock::~lmWinSock()
{
    if (IsOpen())
        Close();
    m_userValue = 0;
}

void lmWinSock::Close()
{
    if (IsOpen() && close(m_socket) == 0)
        m_socket = kNoSocket;
}

// Must run directly after the system call, since a further call could overwrite errno. A result of
// 0 counts as success: after Receive with a non-zero size it means the peer has ended its side.
int lmWinSock::Finish(long result)
{
    if (result < 0) {
        m_lastError = errno;
        m_lastCount = 0;
        return -1;
    }
    m_lastError = 0;
    m_lastCount = static_cast<int>(result);
    return m_lastCount;
}

int lmWinSock::Send(const void* bytes, int length)
{
    // A negative length would turn into a huge size_t in the cast below.
    if (length < 0)
        length = 0;
    long result;
    do {
        // May take fewer bytes than asked, so callers compare the returned count with length and
        // send the rest themselves.
        result = send(m_socket, bytes, static_cast<size_t>(length), MSG_NOSIGNAL);
    } while (result < 0 && errno == EINTR);
    return Finish(result);
}

int lmWinSock::Receive(void* buffer, int size)
{
    if (size < 0)
        size = 0;
    long result;
    do {
        result = recv(m_socket, buffer, static_cast<size_t>(size), 0);
    } while (result < 0 && errno == EINTR);
    return Finish(result);
}

void lmWinSock::SetTimeout(int seconds, int milliseconds)
{
    if (!IsOpen())
        return;
    const long totalMs = static_cast<long>(seconds) * 1000 + milliseconds;
    timeval timeout{};
    // tv_usec has to stay below one million, hence the split: 1 s and 2500 ms give 3500 ms, stored
    // as 3 s and 500000 µs. A total of zero means waiting without limit.
    timeout.tv_sec = totalMs / 1000;
    timeout.tv_usec = (totalMs % 1000) * 1000;
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

void lmWinSock::CloseAndDelete(lmWinSock* socket)
{
    if (!socket)
        return;
    socket->Close();
    delete socket;
}

// ---------------------------------------------------------------- server

lmWinSockServer::lmWinSockServer(uint32_t address, int port)
{
    m_socket = OpenStreamSocket();
    m_address = address;
    m_port = port;
    if (!IsOpen())
        return;
    const sockaddr_in socketAddress = MakeAddress(address, port);
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) != 0)
        return;
    // The kernel picks the free port during bind, so it can only be asked for afterwards.
    if (port == 0) {
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
            m_port = ntohs(bound.sin_port);
    }
    listen(m_socket, SOMAXCONN);
}

lmWinSock* lmWinSockServer::Accept()
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int accepted;
    do {
        accepted = accept4(m_socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0)
        return nullptr;
    auto* connection = new lmWinSock;
    connection->m_socket = accepted;
    // This is the address the server was given, so a server bound to the wildcard address passes
    // on the wildcard, not the interface the peer reached.
    connection->m_address = m_address;
    connection->m_port = m_port;
    connection->m_peerAddress = ntohl(peer.sin_addr.s_addr);
    connection->m_peerPort = ntohs(peer.sin_port);
    return connection;
}

// ---------------------------------------------------------------- client

bool lmWinSockClient::Connect(uint32_t address, int port)
{
    m_address = address;
    m_port = port;
    m_lastCount = 0;
    Close();
    if (!IsOpen())
        m_socket = OpenStreamSocket();
    if (!IsOpen())
        return false;
    if (!ConnectWithTimeout(address, port)) {
        m_lastError = errno;
        return false;
    }
    m_lastError = 0;
    return true;
}

bool lmWinSockClient::Connect(const uint8_t* addressRecord)
{
    // Bytes 0x1F and 0x90 give 7936 + 144 = port 8080.
    const int port = (addressRecord[2] << 8) | addressRecord[3];
    uint32_t address = 0;
    // Copied without swapping, because the record already holds network byte order; memcpy also
    // works at an unaligned position.
    std::memcpy(&address, addressRecord + 4, sizeof address);
    return Connect(address, port);
}

// A non-blocking connect bounded by poll, then back to blocking mode; errno
// holds the reason on failure.
bool lmWinSockClient::ConnectWithTimeout(uint32_t address, int port)
{
    const int flags = fcntl(m_socket, F_GETFL);
    if (flags < 0 || fcntl(m_socket, F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    const sockaddr_in socketAddress = MakeAddress(address, port);
    int error = 0;
    if (connect(m_socket, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) != 0) {
        error = errno;
        // An interrupted connect carries on in the background, so it is awaited like one in
        // progress instead of being called again.
        if (error == EINPROGRESS || error == EINTR) {
            pollfd waiting{m_socket, POLLOUT, 0};
            int ready;
            do {
                ready = poll(&waiting, 1, kConnectTimeoutMs);
            } while (ready < 0 && errno == EINTR);
            if (ready == 0) {
                error = ETIMEDOUT;
            } else if (ready < 0) {
                error = errno;
            } else {
                socklen_t length = sizeof error;
                // Writability only says that the attempt has ended. SO_ERROR tells how, and
                // replaces EINPROGRESS in error with 0 on success.
                if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
        }
    }
    fcntl(m_socket, F_SETFL, flags);
    // Set after the fcntl above, which could change errno; Connect copies it into m_lastError.
    errno = error;
    return error == 0;
}

// ---------------------------------------------------------------- singleton

lmWinSockSingleton& lmWinSockSingleton::Get()
{
    static lmWinSockSingleton singleton;
    return singleton;
}

void lmWinSockSingleton::Init()
{
    // POSIX sockets need no library start-up; what stays is the one-time note.
    std::call_once(m_once, [this] {
        // Threads that call Init meanwhile wait in call_once until this has finished.
        m_initialised = true;
        wxLogVerbose("WinSock Bibliothek erfolgreich initialisiert.");
    });
}

} // namespace lmx
