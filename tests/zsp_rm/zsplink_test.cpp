// The connection object's operations that no export reaches directly: transport
// state, byte-order detection, typed transfers, monitor, listener, statistics and
// the legacy single-value request.
#include "zsp_rm/zsplink.h"
#include "zsp_rm/zspresult.h"

#include "tests/zsp_rm/zspdrive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

using fakedrive::Bytes;
using fakedrive::Fault;
using fakedrive::Frame;
using zsptest::Hex;
using zsptest::Link;

// Drives a ZspLink against a fake drive, over TCP in the first fixture and over a serial line in
// the second, and checks both the returned codes and the bytes that reached the drive. Each test
// chooses a transport and bus address, opens the link, makes its calls and then looks at the
// drive's log, the link's statistics or the frames a monitor callback stored in a shared list.
// Opening may itself send an identification request, so the helpers clear the log before a test
// starts measuring. This address ends in a zero, so its frames need stuffing as well.
const uint8_t kBusAddress[4] = {0xEC, 0x04, 0xFF, 0x00};

// Builds the expected request with the fake drive's encoder, so the link's own encoder is not
// measured against itself. 0x60 is the length code for four address bytes, with the reply flag
// clear.
Bytes RequestWire(uint8_t command, const Bytes& data)
{
    return fakedrive::EncodeFrame(Frame {static_cast<uint8_t>(0x60 | command),
                                         Bytes(kBusAddress, kBusAddress + 4), data});
}

// Has a drive listening on TCP but no link: each test makes its own, because detection results,
// counters and the monitor belong to the link.
class ZspLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zsptest::StartDrive(m_drive, Link::Tcp));
        m_drive.SetLoginRequired(false);
    }

    // Chooses the drive over TCP the way the exports do, without opening.
    void Choose(ZspLink& link)
    {
        // The ASSERT macros return from the function they stand in, so helpers using them must
        // return void.
        ZspTransportSettings settings;
        std::strcpy(settings.ipAddress, "127.0.0.1");
        settings.tcpPort = m_drive.TcpPort();
        settings.timeoutMs = zsptest::kTestTimeoutMs;
        // With automatic connection on, a transaction would open and close the port by itself;
        // these tests need the connection to stay as they set it.
        link.SetAutoConnect(false);
        ASSERT_EQ(link.SetTransport(kZspTransportTcp, settings), kZspOk);
        ASSERT_EQ(link.SetBusAddress(4, kBusAddress), kZspOk);
    }

    void ChooseAndOpen(ZspLink& link)
    {
        Choose(link);
        ASSERT_EQ(link.Open(), kZspOk);
        // Opening without a fixed data format reads table 0 to learn the byte order. Waiting for
        // that request before clearing keeps it out of the log the test looks at later.
        ASSERT_TRUE(m_drive.WaitForRequests(1, 2000));
        m_drive.ClearLog();
    }

    // Returns only what the drive received during the call. This fits calls that wait for a reply,
    // since the request has then arrived for certain; after SendOnly the bytes may still be on
    // their way.
    Bytes WireOf(const std::function<void()>& call)
    {
        m_drive.ClearLog();
        call();
        return m_drive.ReceivedBytes();
    }

    fakedrive::FakeDrive m_drive;
};

TEST_F(ZspLinkTest, WithoutTransportEverythingAnswersNoTransport)
{
    ZspLink link;
    ZspRequest request;
    request.command = 2;
    request.length = 1;
    EXPECT_TRUE(link.AutoConnect());
    EXPECT_EQ(link.Transact(request), kZspNoTransport);
    EXPECT_EQ(link.Close(), kZspNoTransport);
    EXPECT_EQ(link.Open(), kZspNoTransport);
    ZspTransportSettings settings;
    settings.timeoutMs = 55;
    // An unknown transport kind is refused and leaves the link without a transport, as the next
    // transaction shows.
    EXPECT_EQ(link.SetTransport(3, settings), kZspNoTransport);
    EXPECT_EQ(link.Transact(request), kZspNoTransport);
}

TEST_F(ZspLinkTest, AutoConnectOpensForATransactionAndClosesAfterIt)
{
    ZspLink link;
    Choose(link);
    link.SetAutoConnect(true);
    ZspRequest request;
    request.command = 2;
    request.length = 1;
    request.data[0] = 9;
    EXPECT_EQ(link.Transact(request), kZspOk);
    // The reply overwrites the request's data and length in place, while the command stays the
    // plain 2, without reply flag or address bits. A caller that repeats a request must fill in
    // the data again.
    EXPECT_EQ(Bytes(request.data, request.data + request.length), (Bytes {1, 2, 3, 4}));
    EXPECT_EQ(request.command, 2);
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(ZspLinkTest, ByteOrderComesFromTheIdentification)
{
    // Only an identification of exactly seven bytes counts. Bit 0 of its first byte then selects
    // the order: 0x10 gives 1 and 0x11 gives 2. With six or eight bytes the order stays at 1 and
    // is reported as not determined, yet opening still succeeds.
    const struct {
        const char* name;
        Bytes identification;
        bool determined;
        int32_t byteOrder;
    } cases[] = {
        {"bit 0 clear", {0x10, 1, 2, 3, 4, 5, 6}, true, 1},
        {"bit 0 set", {0x11, 1, 2, 3, 4, 5, 6}, true, 2},
        {"six bytes", {0x11, 1, 2, 3, 4, 5}, false, 1},
        {"eight bytes", {0x11, 1, 2, 3, 4, 5, 6, 7}, false, 1},
    };
    for (const auto& c : cases) {
        m_drive.SetIdentification(c.identification);
        ZspLink link;
        Choose(link);
        EXPECT_EQ(link.Open(), kZspOk) << c.name;
        EXPECT_EQ(link.ByteOrderDetermined(), c.determined) << c.name;
        ZspStatistics statistics;
        link.GetStatistics(statistics);
        EXPECT_EQ(statistics.byteOrder, c.byteOrder) << c.name;
        if (c.determined) {
            // The seven bytes are split into fields of four, two and one, so bytes 0, 5 and 6
            // check one position in each field.
            EXPECT_EQ(statistics.identification4[0], c.identification[0]);
            EXPECT_EQ(statistics.identification2[1], c.identification[5]);
            EXPECT_EQ(statistics.identification1, c.identification[6]);
        }
        EXPECT_FALSE(link.AutoConnect()) << c.name;
    }
}

TEST_F(ZspLinkTest, InvalidDataFormatStaysAndSwitchesDetectionOff)
{
    ZspLink link;
    Choose(link);
    EXPECT_EQ(link.SetDataFormat(5), kZspInvalidArgument);
    // The refused format still counts as a choice: opening sends no identification request, so the
    // byte order stays undetermined.
    EXPECT_TRUE(WireOf([&] { EXPECT_EQ(link.Open(), kZspOk); }).empty());
    EXPECT_FALSE(link.ByteOrderDetermined());
}

TEST_F(ZspLinkTest, TypedReadsFollowTheByteOrder)
{
    // Must be set before the link opens, because the identification is read at that moment. Bit 0
    // is set, which selects byte order 2, the one that reverses numbers.
    m_drive.SetIdentification({0x01, 0, 0, 0, 0, 0, 0});
    ZspLink link;
    ChooseAndOpen(link);
    m_drive.SetTable(40, {0x01, 0x02, 0x03, 0x04});
    m_drive.SetTable(41, Bytes(247, 'x')); // the most a reply with four address bytes holds
    // A numeric type demands a reply of exactly its own size, so a 4-byte table fails for the
    // 2-byte and 8-byte types. Text takes the length that arrives and is never reversed.
    const struct {
        const char* name;
        uint16_t table;
        uint8_t type;
        uint8_t result;
        Bytes value;
    } cases[] = {
        {"4 bytes reversed", 40, 4, kZspOk, {0x04, 0x03, 0x02, 0x01}},
        {"float reversed", 40, 6, kZspOk, {0x04, 0x03, 0x02, 0x01}},
        {"2-byte type, 4-byte reply", 40, 2, kZspFormatMismatch, {}},
        {"8-byte type, 4-byte reply", 40, 7, kZspFormatMismatch, {}},
        {"text kept as received", 40, 8, kZspOk, {0x01, 0x02, 0x03, 0x04}},
        {"text of 247 bytes", 41, 8, kZspOk, Bytes(247, 'x')},
        {"type 9", 40, 9, kZspInvalidArgument, {}},
    };
    for (const auto& c : cases) {
        uint8_t value[256] = {};
        const Bytes wire = WireOf([&] { EXPECT_EQ(link.ReadTyped(c.table, c.type, value), c.result) << c.name; });
        // Even type 9 reads first.
        EXPECT_EQ(Hex(wire), Hex(RequestWire(2, {static_cast<uint8_t>(c.table)}))) << c.name;
        if (c.result == kZspOk) {
            EXPECT_EQ(Bytes(value, value + c.value.size()), c.value) << c.name;
        }
    }
}

TEST_F(ZspLinkTest, TypedWritesFollowTheByteOrder)
{
    m_drive.SetIdentification({0x01, 0, 0, 0, 0, 0, 0});
    ZspLink link;
    ChooseAndOpen(link);
    const uint16_t word = 0x1234;
    const uint32_t dword = 0x01020304;
    const char* text = "abc";
    // Has to outlive the table below, which keeps only the pointer from c_str().
    const std::string tooLong(251, 'y');
    // On a little-endian host 0x1234 lies in memory as 34 12 and goes out as 12 34. The leading
    // 0x2A is table number 42. Unlike reading, writing checks type and length first, so a refused
    // value puts nothing on the wire.
    const struct {
        const char* name;
        uint8_t type;
        const void* value;
        uint8_t result;
        Bytes sentData; // empty: nothing sent
    } cases[] = {
        {"word swapped", 3, &word, kZspOk, {0x2A, 0x12, 0x34}},
        {"dword swapped", 5, &dword, kZspOk, {0x2A, 0x01, 0x02, 0x03, 0x04}},
        {"text without terminator", 8, text, kZspOk, {0x2A, 'a', 'b', 'c'}},
        {"text of 251 characters", 8, tooLong.c_str(), kZspTextTooLong, {}},
        {"type 9", 9, &word, kZspInvalidArgument, {}},
    };
    for (const auto& c : cases) {
        const Bytes wire = WireOf([&] { EXPECT_EQ(link.WriteTyped(42, c.type, c.value), c.result) << c.name; });
        EXPECT_EQ(Hex(wire), c.sentData.empty() ? "" : Hex(RequestWire(3, c.sentData))) << c.name;
    }
}

// Global because the monitor is a plain function without a context argument. It keeps its entries
// from test to test, so each one clears it before the part it checks.
std::vector<std::pair<int, uint8_t>> g_monitored;

void Monitor(int kind, ZspMessage* message)
{
    g_monitored.emplace_back(kind, message->header);
}

TEST_F(ZspLinkTest, MonitorSeesFramesBothWays)
{
    ZspLink link;
    ChooseAndOpen(link);
    EXPECT_EQ(link.SetMonitor(4, Monitor), kZspInvalidArgument);
    ASSERT_EQ(link.SetMonitor(3, Monitor), kZspOk);
    g_monitored.clear();
    uint8_t length = 0;
    uint8_t data[256];
    ASSERT_EQ(link.ReadTable(9, &length, data), kZspOk);
    // Kind 2 is a frame sent and kind 1 a frame received; mode 3 reports both, in the order they
    // crossed the wire. The header 0xE2 is the request's 0x62 with the reply flag 0x80 added.
    const std::vector<std::pair<int, uint8_t>> expected = {{2, 0x62}, {1, 0xE2}};
    EXPECT_EQ(g_monitored, expected);
}

TEST_F(ZspLinkTest, ListenerPassesFramesOnlyWhileNoTransactionRuns)
{
    ZspLink link;
    ChooseAndOpen(link);
    // Mode 1 reports received frames only, so the request sent below leaves no entry and the list
    // stays empty until the listener delivers.
    ASSERT_EQ(link.SetMonitor(1, Monitor), kZspOk);
    g_monitored.clear();
    ZspRequest request;
    request.command = 2;
    request.length = 1;
    request.data[0] = 9;
    ASSERT_EQ(link.SendOnly(request), kZspOk);
    // The first reply answered the identification request made on opening; the second belongs to
    // the request just sent. Without this wait the check for an empty list would pass merely
    // because nothing had arrived.
    ASSERT_TRUE(m_drive.WaitForReplies(2, 2000));

    link.BeginTransfer();
    // While a transfer is running the listener must leave the waiting frame unread, otherwise it
    // would take a reply the transaction needs. The second Listen below finds that same frame.
    link.Listen();
    EXPECT_TRUE(g_monitored.empty());
    link.EndTransfer();
    link.EndTransfer(); // never below zero
    link.Listen();
    EXPECT_EQ(g_monitored, (std::vector<std::pair<int, uint8_t>> {{1, 0xE2}}));
}

TEST_F(ZspLinkTest, RequestsThatCannotBeBuiltSendNothing)
{
    ZspLink link;
    ChooseAndOpen(link);
    ZspRequest invalid;
    // The command has five bits in the header, so 31 is the highest that fits.
    invalid.command = 32;
    ZspRequest tooLong;
    tooLong.command = 3;
    tooLong.length = 248; // four address bytes leave 247
    // Looping over pointers keeps the identity of each request, which the next line uses to choose
    // the expected result.
    for (ZspRequest* request : {&invalid, &tooLong}) {
        const uint8_t expected = request == &invalid ? kZspInvalidCommand : kZspTooManyDataBytes;
        EXPECT_TRUE(WireOf([&] { EXPECT_EQ(link.Transact(*request), expected); }).empty());
        EXPECT_EQ(link.SendOnly(*request), expected);
    }
}

TEST_F(ZspLinkTest, StatisticsCountWhatArrived)
{
    ZspLink link;
    ChooseAndOpen(link);
    uint8_t length = 0;
    uint8_t data[256];
    // The first two faults give intact frames that are not the wanted reply: they count as good
    // and also under their own reason. A bad checksum counts only as an error.
    const Fault faults[] = {Fault::ReplyFlagClear, Fault::WrongAddress, Fault::BadChecksum, Fault::None};
    for (Fault fault : faults) {
        m_drive.SetFault({fault, 0, 1});
        // The result is ignored on purpose, since only the counters matter here.
        link.ReadTable(9, &length, data);
    }
    ZspStatistics statistics;
    link.GetStatistics(statistics);
    EXPECT_EQ(statistics.counters.notReplies, 1u);
    EXPECT_EQ(statistics.counters.addressMismatches, 1u);
    EXPECT_EQ(statistics.counters.checksumErrors, 1u);
    EXPECT_EQ(statistics.counters.good, 4u); // table 0, two skipped, the last reply
    EXPECT_EQ(statistics.lastHeader, 0xE2);
    EXPECT_EQ(Bytes(statistics.lastAddress, statistics.lastAddress + 4), Bytes(kBusAddress, kBusAddress + 4));
    EXPECT_EQ(statistics.lastLength, 4);
}

TEST_F(ZspLinkTest, SingleValueRequests)
{
    ZspLink link;
    ChooseAndOpen(link);
    link.SetTableOffset(100);
    // The offset applies to table numbers only: 5 means table 105, while page address 0x40 is used
    // as given. Of the three bytes the first two form the value, low byte first, giving 0x1234.
    m_drive.SetTable(105, {0x34, 0x12, 0x99});
    m_drive.SetPage(0, 0x40, {0xAB});

    uint16_t value = 0;
    EXPECT_TRUE(link.SingleValueRequest(5, value, 16));
    EXPECT_EQ(value, 0x1234);

    value = 0;
    EXPECT_TRUE(link.SingleValueRequest(0x40, value, 8));
    EXPECT_EQ(value, 0xAB);

    // Two different bytes show which half is used. Function 18 writes both, low byte first, while
    // 19 and 9 write only the low byte 0xEF, though the record keeps both halves.
    value = 0xBEEF;
    EXPECT_TRUE(link.SingleValueRequest(6, value, 18));
    EXPECT_EQ(m_drive.Table(106), (Bytes {0xEF, 0xBE}));
    EXPECT_TRUE(link.SingleValueRequest(7, value, 19));
    EXPECT_EQ(m_drive.Table(107), (Bytes {0xEF}));
    EXPECT_TRUE(link.SingleValueRequest(0x41, value, 9));
    EXPECT_EQ(m_drive.Page(0, 0x41, 1), (Bytes {0xEF}));
    EXPECT_EQ(link.SingleValueRecord().valueLow, 0xEF);
    EXPECT_EQ(link.SingleValueRecord().valueHigh, 0xBE);

    // A failed transfer: status 2.
    EXPECT_FALSE(link.SingleValueRequest(50, value, 17));
    EXPECT_EQ(link.SingleValueRecord().status, 2);

    // An unknown function sends nothing.
    EXPECT_TRUE(WireOf([&] { EXPECT_FALSE(link.SingleValueRequest(5, value, 10)); }).empty());
    EXPECT_EQ(link.SingleValueRecord().function, 0x84);
    EXPECT_EQ(link.SingleValueRecord().status, 7);
}

TEST_F(ZspLinkTest, WriteByteNeedsASerialPort)
{
    ZspLink link;
    ChooseAndOpen(link);
    // The connection is open, so the refusal comes from the transport being TCP.
    EXPECT_FALSE(link.WriteByte(0x55));
}

} // namespace

namespace {

// Offers an open serial link to each test. The drive is declared before the link, so the link is
// destroyed first and the drive is still there while it goes.
class ZspSerialLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zsptest::StartDrive(m_drive, Link::Serial));
        m_drive.SetLoginRequired(false);
        ZspTransportSettings settings;
        settings.comPort = zsptest::kTestComPort;
        settings.baudRate = 57600;
        settings.timeoutMs = zsptest::kTestTimeoutMs;
        m_link.SetAutoConnect(false);
        ASSERT_EQ(m_link.SetTransport(kZspTransportSerial, settings), kZspOk);
        ASSERT_EQ(m_link.SetBusAddress(4, kBusAddress), kZspOk);
        // A fixed format makes opening send nothing. The tests rely on this: the drive's log
        // starts empty, and the first reply they wait for is their own.
        ASSERT_EQ(m_link.SetDataFormat(1), kZspOk);
        ASSERT_EQ(m_link.Open(), kZspOk);
    }

    fakedrive::FakeDrive m_drive;
    ZspLink m_link;
};

TEST_F(ZspSerialLinkTest, WriteByteGoesOutAsIs)
{
    EXPECT_TRUE(m_link.WriteByte(0x55));
    // A raw byte gets no reply to wait for, so the log is polled for up to 100 times 5 ms.
    for (int i = 0; i < 100 && m_drive.ReceivedBytes().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(m_drive.ReceivedBytes(), (Bytes {0x55}));
}

TEST_F(ZspSerialLinkTest, ReopeningDropsWhatWaitedOnTheLine)
{
    ASSERT_EQ(m_link.SetMonitor(1, Monitor), kZspOk);
    // The reply comes 100 ms after the link has given up, so it is left lying on the line.
    m_drive.SetFault({Fault::LateReply, zsptest::kTestTimeoutMs + 100, 1});
    ZspRequest request;
    request.command = 2;
    request.length = 1;
    request.data[0] = 9;
    EXPECT_EQ(m_link.Transact(request), kZspNoReply);
    ASSERT_TRUE(m_drive.WaitForReplies(1, 3000));
    // Ensures the late bytes can really be read before reopening; otherwise the empty list at the
    // end would prove nothing.
    ASSERT_TRUE(m_drive.WaitUntilHostCanRead(3000));

    // Opening again without closing has to discard the waiting bytes, or an old reply could be
    // taken as the answer to the next request.
    ASSERT_EQ(m_link.Open(), kZspOk);
    g_monitored.clear();
    m_link.Listen();
    EXPECT_TRUE(g_monitored.empty());
}

TEST_F(ZspSerialLinkTest, ListenerTakesUnrequestedFramesWithoutFilter)
{
    ASSERT_EQ(m_link.SetMonitor(1, Monitor), kZspOk);
    // The drive answers with the reply flag clear, so the header arrives as 0x62. A transaction
    // would skip such a frame; the listener passes it on.
    m_drive.SetFault({Fault::ReplyFlagClear, 0, 1});
    ZspRequest request;
    request.command = 2;
    request.length = 1;
    request.data[0] = 9;
    ASSERT_EQ(m_link.SendOnly(request), kZspOk);
    ASSERT_TRUE(m_drive.WaitForReplies(1, 3000));
    ASSERT_TRUE(m_drive.WaitUntilHostCanRead(3000));
    g_monitored.clear();
    m_link.Listen();
    // Even a frame that is no reply reaches the monitor.
    EXPECT_EQ(g_monitored, (std::vector<std::pair<int, uint8_t>> {{1, 0x62}}));
}

} // namespace
