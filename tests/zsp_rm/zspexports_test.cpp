// The exported functions against the fake drive over a pseudo-terminal reached as
// a COM port and over loopback TCP, with the exact request bytes the drive saw.
#include "zsp_rm/zsp_rm.h"
#include "zsp_rm/zspresult.h"

#include "tests/zsp_rm/zspdrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using fakedrive::Bytes;
using fakedrive::Frame;
using zsptest::Hex;
using zsptest::Link;

const Bytes kBusAddress = {0xEC, 0x04, 0xFF, 0x00};

// The wire form of a request with the 4-byte test address, as the drive's own codec writes it.
Bytes Request(uint8_t command, const Bytes& data)
{
    // 0x60 is address code 3, four address bytes. Command 2 with data 09 gives header 62; header,
    // address and data add up to 0x25A, the checksum is A6 and the wire reads 05 62 EC 04 FF 03 09
    // A6 00.
    return fakedrive::EncodeFrame(Frame {static_cast<uint8_t>(0x60 | command), kBusAddress, data});
}

// The library keeps its link, address and data format between calls, so SetUp sets all three again
// for the fresh drive of each test.
class ZspExports : public testing::TestWithParam<Link> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zsptest::StartDrive(m_drive, GetParam()));
        ASSERT_EQ(zsptest::ChooseLink(m_drive, GetParam()), kZspOk);
        ASSERT_EQ(SetBusAdr(4, kBusAddress.data()), kZspOk);
        // The library keeps its data format between tests run in one process.
        ASSERT_EQ(SetContrDataFormat(0), kZspOk);
    }
    void TearDown() override { Offline(); }

    // Runs one call and returns the bytes the drive received during it.
    Bytes Sent(const std::function<void()>& call)
    {
        // Clearing first keeps earlier traffic out of the result. The log is read as soon as the
        // call returns, which suits calls that wait for a reply or send nothing.
        m_drive.ClearLog();
        call();
        return m_drive.ReceivedBytes();
    }

    fakedrive::FakeDrive m_drive;
};

TEST_P(ZspExports, OnlineLoginAndTransfersPutTheirFramesOnTheWire)
{
    uint8_t data[256] = {};
    uint8_t length = 0;
    uint8_t result = 0xFF;
    const Bytes page(64, 0x3C);
    m_drive.SetPage(0x80, 0x1007300, page);

    // The steps run in order: Online opens the port, Login follows, and later steps change tables
    // that are checked at the end. Table numbers up to 255 take one byte and commands 2 (read) and
    // 3 (write); larger ones take two, high byte first, with commands 6 and 7, so 300 goes out as
    // 01 2C. The byte after a page address is the kind plus the count less one: 0x80 + 63 = 0xBF,
    // and 2 bytes of kind 0 give 0x01.
    const struct {
        const char* name;
        std::function<uint8_t()> call;
        Bytes wire;
        uint8_t result;
    } steps[] = {
        {"Online reads table 0", [] { return Online(); }, Request(2, {0x00}), kZspOk},
        {"Login", [] { return Login(fakedrive::kDrivePassphrase); },
         Request(3, {0x00, 'P', 'L', 'O', 'V', 'I', 'K', 0x00}), kZspOk},
        {"RD_Table 9", [&] { return RD_Table(9, &length, data); }, Request(2, {0x09}), kZspOk},
        {"RD_Table 300", [&] { return RD_Table(300, &length, data); }, Request(6, {0x01, 0x2C}), kZspOk},
        {"WR_Table 9", [&] { const uint8_t bytes[] = {7, 8, 9}; return WR_Table(9, 3, bytes); },
         Request(3, {0x09, 7, 8, 9}), kZspOk},
        {"WR_RD_Table read with 4 request bytes",
         [&] { length = 4; const uint8_t in[] = {0x11, 0x22, 0x33, 0x44}; std::memcpy(data, in, 4);
               return WR_RD_Table(9, 1, &length, data); },
         Request(2, {0x09, 0x11, 0x22, 0x33, 0x44}), kZspOk},
        {"WR_RD_Table write", [&] { length = 2; data[0] = 0xAB; data[1] = 0xCD;
                                    return WR_RD_Table(256, 0, &length, data); },
         Request(7, {0x01, 0x00, 0xAB, 0xCD}), kZspOk},
        {"RD_Page 64 bytes of kind 0x80", [&] { return RD_Page(0x80, 0x1007300, 64, data); },
         Request(0x0C, {0x01, 0x00, 0x73, 0x00, 0xBF}), kZspOk},
        {"WR_Page 2 bytes", [&] { const uint8_t bytes[] = {5, 6}; return WR_Page(0, 0x12, 2, bytes); },
         Request(1, {0x12, 0x01, 5, 6}), kZspOk},
        {"RD_Table of a missing table", [&] { return RD_Table(255, &length, data); },
         Request(2, {0xFF}), 30},
    };
    for (const auto& step : steps) {
        const Bytes wire = Sent([&] { result = step.call(); });
        EXPECT_EQ(result, step.result) << step.name;
        EXPECT_EQ(Hex(wire), Hex(step.wire)) << step.name;
    }
    EXPECT_TRUE(m_drive.LoggedIn());
    EXPECT_EQ(m_drive.Table(9), (Bytes {7, 8, 9}));
    EXPECT_EQ(m_drive.Table(256), (Bytes {0xAB, 0xCD}));
    EXPECT_EQ(m_drive.Page(0, 0x12, 2), (Bytes {5, 6}));
}

TEST_P(ZspExports, RepliesReachTheCallersBuffers)
{
    uint8_t data[256] = {};
    uint8_t length = 0;
    ASSERT_EQ(Online(), kZspOk);
    ASSERT_EQ(Login(fakedrive::kDrivePassphrase), kZspOk);

    ASSERT_EQ(RD_Table(300, &length, data), kZspOk);
    EXPECT_EQ(Bytes(data, data + length), (Bytes {0xAA, 0x00, 0xBB}));

    // length works both ways: on entry it counts the request bytes in data, on return the reply
    // bytes, here 1 in and 4 out. The reply overwrites the request.
    length = 1;
    data[0] = 0x77;
    ASSERT_EQ(WR_RD_Table(9, 1, &length, data), kZspOk);
    EXPECT_EQ(Bytes(data, data + length), (Bytes {1, 2, 3, 4}));

    length = 1;
    ASSERT_EQ(WR_RD_Table(9, 0, &length, data), kZspOk);
    EXPECT_EQ(length, 0);

    const Bytes page = {9, 8, 7, 6, 5};
    m_drive.SetPage(0, 0x2000, page);
    ASSERT_EQ(RD_Page(0, 0x2000, 5, data), kZspOk);
    EXPECT_EQ(Bytes(data, data + 5), page);
}

TEST_P(ZspExports, LoginFieldIsSevenBytesWithoutTerminator)
{
    ASSERT_EQ(Online(), kZspOk);
    // Login is a command 3 write to table 0, with the passphrase padded by zeros to seven bytes.
    // These three fit the field but are wrong, so they do reach the drive and come back as 35, the
    // result the fault tests expect for device error 6.
    const struct {
        const char* passphrase;
        Bytes data;
        uint8_t result;
    } cases[] = {
        {"ABC", {0x00, 'A', 'B', 'C', 0, 0, 0, 0}, 35},
        {"ABCDEFG", {0x00, 'A', 'B', 'C', 'D', 'E', 'F', 'G'}, 35},
        {"", {0x00, 0, 0, 0, 0, 0, 0, 0}, 35},
    };
    for (const auto& c : cases) {
        uint8_t result = 0xFF;
        const Bytes wire = Sent([&] { result = Login(c.passphrase); });
        EXPECT_EQ(result, c.result) << c.passphrase;
        EXPECT_EQ(Hex(wire), Hex(Request(3, c.data))) << c.passphrase;
    }
    uint8_t result = 0xFF;
    EXPECT_TRUE(Sent([&] { result = Login("ABCDEFGH"); }).empty());
    EXPECT_EQ(result, kZspTextTooLong);
}

TEST_P(ZspExports, RefusedArgumentsSendNothing)
{
    // With the port open, an empty log comes from the argument check and not from a closed port.
    ASSERT_EQ(Online(), kZspOk);
    uint8_t data[256] = {};
    uint8_t length = 0;
    // A page transfer takes 1 to 64 bytes. Table 300 needs two number bytes, so 246 more make 248
    // against the limit of 247; the exchange counts its request bytes like a write, 1 + 247 = 248.
    const struct {
        const char* name;
        std::function<uint8_t()> call;
        uint8_t result;
    } cases[] = {
        {"page count 0", [&] { return RD_Page(0, 0, 0, data); }, kZspTooManyDataBytes},
        {"page count 65", [&] { return RD_Page(0, 0, 65, data); }, kZspTooManyDataBytes},
        {"page write count 65", [&] { return WR_Page(0, 0, 65, data); }, kZspTooManyDataBytes},
        // Four address bytes leave 247 data bytes: the table byte and 247 more is one too many.
        {"table write one byte too long", [&] { return WR_Table(9, 247, data); }, kZspTooManyDataBytes},
        {"wide table write one byte too long", [&] { return WR_Table(300, 246, data); }, kZspTooManyDataBytes},
        {"exchange one byte too long", [&] { length = 247; return WR_RD_Table(9, 1, &length, data); },
         kZspTooManyDataBytes},
        {"data format 5", [] { return SetContrDataFormat(5); }, kZspInvalidArgument},
    };
    for (const auto& c : cases) {
        uint8_t result = 0xFF;
        EXPECT_TRUE(Sent([&] { result = c.call(); }).empty()) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST_P(ZspExports, LargestRequestGoesOut)
{
    ASSERT_EQ(Online(), kZspOk);
    ASSERT_EQ(Login(fakedrive::kDrivePassphrase), kZspOk);
    // 246 bytes and the table number fill the 247 data bytes. With header, four address bytes and
    // checksum the frame is 253 bytes before stuffing.
    const Bytes bytes(246, 0x42);
    ASSERT_EQ(WR_Table(9, 246, bytes.data()), kZspOk);
    EXPECT_EQ(m_drive.Table(9), bytes);
}

TEST_P(ZspExports, TransferOnAChosenButClosedPortAnswersNotOpen)
{
    uint8_t data[256] = {};
    uint8_t length = 0;
    EXPECT_TRUE(Sent([&] { EXPECT_EQ(RD_Table(9, &length, data), kZspPortNotOpen); }).empty());
    ASSERT_EQ(Online(), kZspOk);
    Offline();
    EXPECT_EQ(RD_Table(9, &length, data), kZspPortNotOpen);
}

TEST_P(ZspExports, ByteOrderIsReadOnceAndAgainAfterANewAddress)
{
    const Bytes tableZeroRead = Request(2, {0x00});
    // With data format 0 the first Online reads table 0 to learn the byte order. Closing the port
    // keeps what was learned, so the second Online sends nothing; SetBusAdr discards it, even when
    // the address is the same.
    EXPECT_EQ(Hex(Sent([] { Online(); })), Hex(tableZeroRead));
    Offline();
    EXPECT_TRUE(Sent([] { Online(); }).empty());
    EXPECT_EQ(SetBusAdr(4, kBusAddress.data()), kZspOk); // closes the port
    uint8_t length = 0;
    uint8_t data[256];
    EXPECT_EQ(RD_Table(9, &length, data), kZspPortNotOpen);
    EXPECT_EQ(Hex(Sent([] { Online(); })), Hex(tableZeroRead));
}

TEST_P(ZspExports, FixedDataFormatSkipsTheByteOrderRead)
{
    // SetBusAdr drops any known byte order, so the silence of Online can come only from the fixed
    // format. The refused 5 leaves format 2 in force, and Online stays silent on that round too.
    for (int32_t format : {1, 2, 5}) {
        Offline();
        EXPECT_EQ(SetContrDataFormat(format), format == 5 ? kZspInvalidArgument : kZspOk);
        EXPECT_EQ(SetBusAdr(4, kBusAddress.data()), kZspOk);
        EXPECT_TRUE(Sent([] { EXPECT_EQ(Online(), kZspOk); }).empty()) << format;
    }
    Offline();
    EXPECT_EQ(SetContrDataFormat(0), kZspOk);
    EXPECT_FALSE(Sent([] { EXPECT_EQ(Online(), kZspOk); }).empty());
}

TEST_P(ZspExports, ReplyLongerThanCallersBufferIsRefused)
{
    // Without an address a reply may carry 251 data bytes; callers' buffers hold 250.
    const uint8_t none[4] = {};
    ASSERT_EQ(SetBusAdr(0, none), kZspOk);
    ASSERT_EQ(Online(), kZspOk);
    ASSERT_EQ(Login(fakedrive::kDrivePassphrase), kZspOk);
    // Without the four address bytes the same 253-byte frame has room for four more data bytes.
    // Table 20 is one byte over the caller's limit, table 21 exactly at it.
    m_drive.SetTable(20, Bytes(251, 0x11));
    m_drive.SetTable(21, Bytes(250, 0x22));

    uint8_t buffer[300];
    // The fill values reveal any write: a refused reply must leave both the buffer and the length
    // alone.
    std::memset(buffer, 0xEE, sizeof buffer);
    uint8_t length = 0x99;
    EXPECT_EQ(RD_Table(20, &length, buffer), kZspInvalidFrame);
    EXPECT_EQ(length, 0x99);
    for (uint8_t byte : buffer)
        ASSERT_EQ(byte, 0xEE);

    length = 0;
    EXPECT_EQ(WR_RD_Table(20, 1, &length, buffer), kZspInvalidFrame);
    for (uint8_t byte : buffer)
        ASSERT_EQ(byte, 0xEE);

    EXPECT_EQ(RD_Table(21, &length, buffer), kZspOk);
    EXPECT_EQ(length, 250);
    EXPECT_EQ(buffer[249], 0x22);
    EXPECT_EQ(buffer[250], 0xEE);
}

TEST_P(ZspExports, DeviceErrorZeroIsSuccessWithTheReplyAsReceived)
{
    ASSERT_EQ(Online(), kZspOk);
    ASSERT_EQ(Login(fakedrive::kDrivePassphrase), kZspOk);
    // A fault is given as kind, value and number of times it applies; here one error reply with
    // code 0. The library passes its two bytes on as data, although table 9 holds 1 2 3 4.
    m_drive.SetFault({fakedrive::Fault::DeviceError, 0, 1});
    uint8_t length = 0;
    uint8_t data[256];
    ASSERT_EQ(RD_Table(9, &length, data), kZspOk);
    EXPECT_EQ(Bytes(data, data + length), (Bytes {0x00, 0x00}));
}

TEST_P(ZspExports, TimeoutZeroEndsRightAfterSending)
{
    ASSERT_EQ(zsptest::ChooseLink(m_drive, GetParam(), 0), kZspOk);
    ASSERT_EQ(SetBusAdr(4, kBusAddress.data()), kZspOk);
    ASSERT_EQ(Online(), kZspOk); // its byte-order read times out as well
    // Online does not wait for its reply, so its request may still be on the way. Clearing the log
    // before it arrives would let table 0 turn up beside the request under test.
    ASSERT_TRUE(m_drive.WaitForRequests(1, 2000));
    uint8_t length = 0;
    uint8_t data[256];
    m_drive.ClearLog();
    EXPECT_EQ(RD_Table(9, &length, data), kZspNoReply);
    ASSERT_TRUE(m_drive.WaitForRequests(1, 2000));
    EXPECT_EQ(Hex(m_drive.ReceivedBytes()), Hex(Request(2, {0x09})));
}

INSTANTIATE_TEST_SUITE_P(Links, ZspExports, testing::Values(Link::Serial, Link::Tcp),
                         [](const testing::TestParamInfo<Link>& info) { return zsptest::LinkName(info.param); });

TEST(ZspExportsSerial, OpenCOMportUsesTheDefaultAddressAndOpens)
{
    fakedrive::FakeDrive drive;
    ASSERT_TRUE(zsptest::StartDrive(drive, Link::Serial));
    drive.ClearLog();
    // One call chooses the port, opens it and reads table 0, with no SetBusAdr or Online before
    // it. The zero arguments end in 19200 baud.
    EXPECT_EQ(OpenCOMport(zsptest::kTestComPort, 0, 0), kZspOk);
    EXPECT_EQ(Hex(drive.ReceivedBytes()), Hex(Request(2, {0x00})));
    EXPECT_EQ(drive.LineBaudRate(), 19200);
    CloseCOMport();
}

TEST(ZspExportsSerial, MissingPortIsNotAvailable)
{
    EXPECT_EQ(SetCOMPort(98, 19200), kZspOk);
    EXPECT_EQ(Online(), kZspPortNotAvailable);
    EXPECT_EQ(OpenCOMport(97, 1, 0), kZspPortNotAvailable);
}

TEST(ZspExportsTcp, RefusedOrInvalidPeerIsNotAvailable)
{
    fakedrive::FakeDrive drive;
    ASSERT_TRUE(drive.StartTcp());
    const uint16_t port = drive.TcpPort();
    drive.Stop(); // nothing listens there any more
    // Only the first case names a valid address. The others are malformed, the last longer than
    // any dotted IPv4 address, and yet SetTCPPort accepts them and the error comes from Online.
    const struct {
        const char* address;
        int32_t port;
    } cases[] = {
        {"127.0.0.1", port},
        {"not an address", port},
        {"127.0.0.1.5", port},
        {"127.000.000.001.0000", port},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetTCPPort(c.port, c.address), kZspOk);
        EXPECT_EQ(Online(), kZspPortNotAvailable) << c.address;
    }
}

} // namespace
