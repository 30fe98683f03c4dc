/*
 * Runs the socket wrapper over real loopback connections within one process and compares what it
 * reports with what the system reports. The connection tests first open a listening server, then
 * connect a client to the port that server names. Accept can follow on the same thread because the
 * system completes the connection while it waits in the listen queue. What Accept returns belongs
 * to the caller, so the tests put it in a unique_ptr or pass it to CloseAndDelete.
 */
#include "common.wx/lmxwinsock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Network byte order, the form the wrapper takes in Connect and gives back from GetAddress.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// Reaches the descriptor so tests can ask the system what was set.
class ProbeClient : public lmx::lmWinSockClient {
public:
    int Descriptor() const { return m_socket; }
};

// GetPort on a client names the port it connected to, so the client's own port has to come from
// the system.
int LocalPortOf(int descriptor)
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

// Two seconds and 500000 microseconds come out as 2 * 1000 + 500 = 2500.
long TimeoutMs(int descriptor, int option)
{
    timeval value{};
    socklen_t length = sizeof value;
    getsockopt(descriptor, SOL_SOCKET, option, &value, &length);
    return value.tv_sec * 1000 + value.tv_usec / 1000;
}

// A listening server on a free loopback port.
struct Listener {
    // Port 0 lets the system choose a free port; GetPort then gives the chosen one.
    lmx::lmWinSockServer server{kLoopback, 0};
};

} // namespace

TEST(WinSock, StartsClosedAndClosingTwiceDoesNothing)
{
    ProbeClient client;
    EXPECT_FALSE(client.IsOpen());
    EXPECT_FALSE(client.IsOk());
    EXPECT_EQ(client.GetPort(), -1);
    EXPECT_EQ(client.GetPeerPort(), -1);
    client.SetTimeout(2, 500); // closed: nothing happens
    client.Close();
    EXPECT_FALSE(client.IsOpen());
    EXPECT_TRUE(lmx::lmWinSockSingleton::Get().IsInitialised());

    Listener listener;
    ASSERT_TRUE(client.Connect(kLoopback, listener.server.GetPort()));
    client.Close();
    EXPECT_FALSE(client.IsOpen());
    client.Close();
    EXPECT_FALSE(client.IsOpen());
}

TEST(WinSock, SetTimeoutSetsBothDirections)
{
    Listener listener;
    ProbeClient client;
    ASSERT_TRUE(client.Connect(kLoopback, listener.server.GetPort()));
    client.SetTimeout(2, 500);
    EXPECT_EQ(TimeoutMs(client.Descriptor(), SO_RCVTIMEO), 2500);
    EXPECT_EQ(TimeoutMs(client.Descriptor(), SO_SNDTIMEO), 2500);
}

TEST(WinSock, ConnectWhereNobodyListensReportsTheSystemError)
{
    int port = 0;
    {
        // Lives just long enough to obtain a port number; after the block nobody listens on it.
        Listener gone;
        port = gone.server.GetPort();
    }
    lmx::lmWinSockClient client;
    EXPECT_FALSE(client.Connect(kLoopback, port));
    EXPECT_EQ(client.GetLastError(), ECONNREFUSED);
    EXPECT_TRUE(client.HasError());
    EXPECT_FALSE(client.IsOk());
    EXPECT_EQ(client.GetLastCount(), 0);
    EXPECT_EQ(client.GetPort(), port);
}

TEST(WinSock, AcceptedConnectionReportsBothEnds)
{
    Listener listener;
    ASSERT_GT(listener.server.GetPort(), 0);
    ProbeClient client;
    ASSERT_TRUE(client.Connect(kLoopback, listener.server.GetPort()));
    EXPECT_TRUE(client.IsOk());
    std::unique_ptr<lmx::lmWinSock> accepted(listener.server.Accept());
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->GetAddress(), kLoopback);
    EXPECT_EQ(accepted->GetPort(), listener.server.GetPort());
    // The peer address is compared in host order, unlike the own address above, which is in
    // network order.
    EXPECT_EQ(accepted->GetPeerAddress(), static_cast<uint32_t>(INADDR_LOOPBACK));
    EXPECT_EQ(accepted->GetPeerPort(), LocalPortOf(client.Descriptor()));
}

TEST(WinSock, SendAndReceiveCountTheBytesMoved)
{
    Listener listener;
    lmx::lmWinSockClient client;
    ASSERT_TRUE(client.Connect(kLoopback, listener.server.GetPort()));
    std::unique_ptr<lmx::lmWinSock> accepted(listener.server.Accept());
    ASSERT_TRUE(accepted);

    EXPECT_EQ(client.Send("hello", 5), 5);
    EXPECT_EQ(client.GetLastCount(), 5);
    char buffer[16] = {};
    EXPECT_EQ(accepted->Receive(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(accepted->GetLastCount(), 5);

    // Without a time-out this single thread would wait in Receive for data that nobody sends.
    accepted->SetTimeout(0, 30);
    EXPECT_EQ(accepted->Receive(buffer, sizeof buffer), -1) << "nothing to read within the time-out";
    EXPECT_EQ(accepted->GetLastError(), EAGAIN);
    EXPECT_EQ(accepted->GetLastCount(), 0);
}

TEST(WinSock, SendToAClosedPeerFailsWithoutKillingTheProcess)
{
    Listener listener;
    lmx::lmWinSockClient client;
    ASSERT_TRUE(client.Connect(kLoopback, listener.server.GetPort()));
    lmx::lmWinSock::CloseAndDelete(listener.server.Accept());

    // The first send may still be taken; the peer's reset makes a later one fail.
    int result = 0;
    // The bound of 100 ends the loop even if no send ever fails; the check below then reports it.
    for (int i = 0; i < 100 && result >= 0; ++i)
        result = client.Send("x", 1);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(client.GetLastError() == EPIPE || client.GetLastError() == ECONNRESET);
}

TEST(WinSock, ConnectFromAnAddressRecord)
{
    Listener listener;
    const int port = listener.server.GetPort();
    // The port stands high byte first: 50000 would be stored as 195, 80. The last four bytes are
    // the address.
    const uint8_t record[8] = {2, 0, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port & 0xFF), 127, 0, 0, 1};
    lmx::lmWinSockClient client;
    EXPECT_TRUE(client.Connect(record));
    EXPECT_EQ(client.GetAddress(), kLoopback);
    EXPECT_EQ(client.GetPort(), port);
}

TEST(WinSock, ASecondServerOnATakenPortDoesNotAccept)
{
    Listener first;
    lmx::lmWinSockServer second(kLoopback, first.server.GetPort());
    // IsOpen alone does not tell that a server can take connections.
    EXPECT_TRUE(second.IsOpen());
    EXPECT_EQ(second.Accept(), nullptr);
}

TEST(WinSock, UserValueIsTheOwners)
{
    lmx::lmWinSockClient client;
    client.SetUserValue(0xDEADBEEF);
    EXPECT_EQ(client.GetUserValue(), 0xDEADBEEFu);
}
