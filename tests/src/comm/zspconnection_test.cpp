/*
 * Runs the connection against a fake drive and checks both the results it returns and the requests
 * the drive logged. The fixture sets up a drive on a pseudo-terminal with the tables a connect
 * reads; a test then connects, injects a fault or changes a table, and compares the request order.
 * The tests cover login and identification, addressing of two controllers, reconnecting after a
 * lost link, and repeated flash writes. The port tests at the end start drives of their own, one
 * of them over TCP in a child process.
 */
#include "src/comm/zspconnection.h"

#include "tests/src/comm/zspdrive_support.h"
#include "tools/fakedrive/fakedrive.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fakedrive::Bytes;
using fakedrive::Fault;
using fakedrive::FakeDrive;

constexpr int kComPort = 5;

struct Identity {
    uint8_t boardType;
    uint16_t firmware; // BCD word, major in the high byte
};

// The board type sits at offset 28 of a 32-byte record. The length matters as well: a record of 31
// bytes makes the connect fail with 4200.
Bytes BoardIdentification(uint8_t boardType)
{
    Bytes bytes(32, 0);
    bytes[28] = boardType;
    return bytes;
}

// The word is stored low byte first, so 0x0305 becomes the bytes 05 03.
Bytes VersionRecord(uint16_t firmware)
{
    Bytes bytes(40, 0);
    bytes[0] = static_cast<uint8_t>(firmware);
    bytes[1] = static_cast<uint8_t>(firmware >> 8);
    return bytes;
}

// The user name in this record is what the connection later returns as its device text.
Bytes MMIRecordWithUserName(unsigned index, const char* name)
{
    ZSP::MMIRecord record;
    record.Clear();
    record.SetIndexWord(index, 0, false);
    record.SetUserName(name);
    return Bytes(record.Bytes(), record.Bytes() + ZSP::RecordBase::kSize);
}

// A first-family drive on a pseudo-terminal reached as COM5.
class ZspConnectionTest : public testing::Test {
protected:
    // Has to run before a test connects. The empty address lets the drive answer unaddressed
    // frames; 1 and 2 are the addresses used for the two controllers of board type 2. Tests may
    // replace tables or the pass phrase afterwards.
    void StartDrive(Identity identity)
    {
        ASSERT_TRUE(m_drive.StartPty(kComPort));
        m_drive.AddBusAddress({});
        m_drive.AddBusAddress({1});
        m_drive.AddBusAddress({2});
        m_drive.SetPassphrase(ZSP::Connection::kPassphrase);
        m_drive.SetTable(2, BoardIdentification(identity.boardType));
        m_drive.SetTable(89, VersionRecord(identity.firmware));
        m_drive.SetTable(179, {7});
        m_drive.SetTable(90, MMIRecordWithUserName(31, "Pump 7"));
    }

    // The extra text is appended directly to the port name, so "#bluetooth" gives
    // "serial.zsp:COM5#bluetooth".
    DevicePort Port(const char* extra = "") const
    {
        return DevicePort(wxString::Format(wxT("serial.zsp:COM%d%s"), kComPort, extra));
    }

    // The table numbers of the table requests the drive received, in order, as
    // "r<table>" for reads and "w<table>" for writes, with "@<address>" for addressed frames.
    std::vector<std::string> TableRequests() const
    {
        std::vector<std::string> out;
        for (const fakedrive::Frame& frame : m_drive.Requests()) {
            const int command = frame.Command();
            // Only commands 2 (read) and 3 (write) concern tables; other frames, such as flash
            // requests, are left out of the list.
            if (command != 2 && command != 3)
                continue;
            // The first data byte is the table number. A frame without data is listed with -1
            // instead of reading past its end.
            std::string text = (command == 2 ? "r" : "w") + std::to_string(frame.data.empty() ? -1 : frame.data[0]);
            if (!frame.address.empty())
                text += "@" + std::to_string(frame.address[0]);
            out.push_back(text);
        }
        return out;
    }

    // Each test gets a fresh drive, and as a fixture member it outlives the connections declared
    // in the test body.
    FakeDrive m_drive;
};

TEST_F(ZspConnectionTest, ConnectLogsInAndReadsTheIdentificationInOrder)
{
    StartDrive({1, 0x0305});
    ZSP::Connection connection;
    ASSERT_EQ(connection.ConnectTo(Port()), 0);
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.GetDeviceText(), "Pump 7");
    EXPECT_EQ(connection.GetTable179Value(), 7u);
    // The version word is spread out: major 3 goes to the upper 16 bits and minor 5 to the lower,
    // so 0x0305 reads as 0x30005.
    EXPECT_EQ(connection.GetFirmwareVersion(), 0x30005);

    const std::vector<std::string> expected = {"r0", "w0", "r2", "r89", "r179", "r90"};
    EXPECT_EQ(TableRequests(), expected);

    // The login frame carries the pass phrase in a zero-filled 7-byte field.
    for (const fakedrive::Frame& frame : m_drive.Requests()) {
        // Picks out writes to table 0: one byte for the table number and seven for the field make
        // 8 bytes.
        if (frame.Command() == 3 && frame.data.size() == 8 && frame.data[0] == 0) {
            const Bytes field(frame.data.begin() + 1, frame.data.end());
            EXPECT_EQ(field, (Bytes{'P', 'L', 'O', 'V', 'I', 'K', 0}));
        }
    }
    // Reading MMI record 31 asks with its number and the record kind.
    const fakedrive::Frame last = m_drive.Requests().back();
    // The record read is the last step of a connect, so it is the last request in the log.
    EXPECT_EQ(last.data, (Bytes{90, 31, 0, 5}));
}

// Version 0x0304 is one step below the 0x0305 of the test before, where table 179 is read. The
// value stays 0 although the drive holds 7 there, which shows the table was not asked for.
TEST_F(ZspConnectionTest, OlderFirstBoardFirmwareSkipsTable179)
{
    StartDrive({1, 0x0304});
    ZSP::Connection connection;
    ASSERT_EQ(connection.ConnectTo(Port()), 0);
    EXPECT_EQ(TableRequests(), (std::vector<std::string>{"r0", "w0", "r2", "r89", "r90"}));
    EXPECT_EQ(connection.GetTable179Value(), 0u);
}

TEST_F(ZspConnectionTest, BoardType2AddressesItsTwoControllersSeparately)
{
    StartDrive({2, 0x0310});
    // A set takes 25 bytes, one bit for each of 200 features, and table 199 holds sets 0 and 1.
    // Byte 26 is thus the second byte of set 1, and its top bit is feature 1 * 8 + 7 = 15.
    Bytes features(50, 0);
    features[0] = 0x05; // set 0: features 0 and 2
    features[26] = 0x80; // set 1: feature 15
    m_drive.SetTable(199, features);
    m_drive.SetTable(200, Bytes(25, 0xFF)); // set 2 complete, set 3 empty
    m_drive.SetTable(77, {1, 2, 3, 4});

    ZSP::Connection connection;
    ASSERT_EQ(connection.ConnectTo(Port()), 0);
    EXPECT_EQ(connection.GetAddressSlot(0), 1);
    EXPECT_EQ(connection.GetAddressSlot(1), 2);
    // The board type is first read without an address; once it turns out to be 2, the port is
    // opened again on address 1 and the rest of the identification goes there.
    EXPECT_EQ(TableRequests(),
              (std::vector<std::string>{"r0", "w0", "r2", "r0@1", "r89@1", "r179@1", "r90@1", "r199@1", "r200@1"}));
    EXPECT_TRUE(connection.GetFeatureSet(0).Test(0));
    EXPECT_FALSE(connection.GetFeatureSet(0).Test(1));
    EXPECT_TRUE(connection.GetFeatureSet(0).Test(2));
    EXPECT_TRUE(connection.GetFeatureSet(1).Test(15));
    EXPECT_TRUE(connection.GetFeatureSet(2).Test(199));
    EXPECT_FALSE(connection.GetFeatureSet(3).Test(0));

    // Dropping the connect's requests leaves only those caused by the changes of target.
    m_drive.ClearLog();
    ZSP::TransferBuffer buffer;
    connection.SelectTarget(1);
    ASSERT_EQ(connection.ReadTable(77, buffer), 0);
    connection.SelectTarget(0);
    ASSERT_EQ(connection.ReadTable(77, buffer), 0);
    ASSERT_EQ(connection.ReadTable(77, buffer), 0);
    // Each change of target reopens the port (byte-order detection) on the new address.
    EXPECT_EQ(TableRequests(), (std::vector<std::string>{"r0@2", "r77@2", "r0@1", "r77@1", "r77@1"}));
    // Reopening the port for another target is not a lost or new link, so no state change may be
    // recorded.
    EXPECT_FALSE(connection.HasStateChanged());
}

TEST_F(ZspConnectionTest, OtherBoardsNeverSelectAnAddress)
{
    StartDrive({3, 0x0310});
    m_drive.SetTable(77, {1, 2, 3, 4});
    ZSP::Connection connection;
    ASSERT_EQ(connection.ConnectTo(Port()), 0);
    // Table 199 is unreadable on this drive: every feature counts as present.
    for (int set = 0; set < 4; ++set)
        EXPECT_TRUE(connection.GetFeatureSet(set).Test(123)) << set;
    m_drive.ClearLog();
    ZSP::TransferBuffer buffer;
    // Selecting the second target has no effect on this board: the read goes out without an
    // address and without reopening the port.
    connection.SelectTarget(1);
    ASSERT_EQ(connection.ReadTable(77, buffer), 0);
    EXPECT_EQ(TableRequests(), (std::vector<std::string>{"r77"}));
}

TEST_F(ZspConnectionTest, ATransferOnAClosedConnectionConnectsAndMarksTheChange)
{
    StartDrive({1, 0x0310});
    m_drive.SetTable(77, {1, 2, 3, 4});
    ZSP::Connection connection;
    ASSERT_EQ(connection.ConnectTo(Port()), 0);
    connection.Close();
    ZSP::TransferBuffer buffer;
    ASSERT_EQ(connection.ReadTable(77, buffer), 0);
    EXPECT_EQ(buffer.GetLength(), 4);
    // The list holds just the reconnect made by the transfer: neither the explicit connect nor the
    // explicit close adds an entry. Taking the list empties it, which the check after the next
    // read relies on.
    EXPECT_EQ(connection.TakeStateChanges(), std::vector<bool>{true});
    ASSERT_EQ(connection.ReadTable(77, buffer), 0);
    EXPECT_FALSE(connection.HasStateChanged());
}

TEST_F(ZspConnectionTest, ALostLinkClosesAndTheNextTransferLogsInAgain)
{
    StartDrive({1, 0x0310});
    m_drive.SetTable(77, {1, 2, 3, 4});
    ZSP::Connection connection;
    ASSERT_EQ(connection.ConnectTo(Port()), 0);

    ZSP::TransferBuffer buffer;
    // An error code from the drive is still an answer, so the link stays open and no change is
    // recorded. A missing reply, result 7 below, closes it.
    m_drive.SetFault({Fault::DeviceError, 3, 1}); // device error code 3 -> result 32
    EXPECT_EQ(connection.ReadTable(77, buffer), 32);
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_FALSE(connection.HasStateChanged());

    m_drive.SetFault({Fault::NoReply, 0, 1});
    EXPECT_EQ(connection.ReadTable(77, buffer), 7);
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(connection.TakeStateChanges(), std::vector<bool>{false});

    m_drive.ClearLog();
    ASSERT_EQ(connection.ReadTable(77, buffer), 0);
    EXPECT_TRUE(connection.HasStateChanged());
    EXPECT_EQ(connection.TakeStateChanges(), std::vector<bool>{true});
    // The reconnect goes through the whole login and identification before the requested table is
    // read, so a single transfer causes seven table requests.
    EXPECT_EQ(TableRequests(), (std::vector<std::string>{"r0", "w0", "r2", "r89", "r179", "r90", "r77"}));
}

TEST_F(ZspConnectionTest, ARefusedLoginClosesTheConnection)
{
    StartDrive({1, 0x0310});
    // The drive now expects another phrase than the one the connection sends, so the login write
    // is refused and the connect returns 35.
    m_drive.SetPassphrase("OTHER");
    ZSP::Connection connection;
    EXPECT_EQ(connection.ConnectTo(Port()), 35);
    EXPECT_FALSE(connection.IsConnected());
}

TEST_F(ZspConnectionTest, BluetoothWaitsForTheLinkToSettleBeforeTheLogin)
{
    StartDrive({1, 0x0310});
    ZSP::Connection connection;
    std::vector<int> waits;
    // The replaced sleep only notes the time asked for, so the test does not really wait two
    // seconds. Comparing the whole list also proves that there is just one wait.
    connection.SetSleep([&](int ms) { waits.push_back(ms); });
    ASSERT_EQ(connection.ConnectTo(Port("#bluetooth")), 0);
    EXPECT_EQ(waits, std::vector<int>{2000});
}

TEST_F(ZspConnectionTest, RebootClosesOnlyAfterASuccessfulWrite)
{
    StartDrive({1, 0x0310});
    ZSP::Connection connection;
    ASSERT_EQ(connection.ConnectTo(Port()), 0);
    // The fault is good for one reply: the first command is refused and leaves the connection
    // open, the second is accepted and closes it.
    m_drive.SetFault({Fault::DeviceError, 3, 1});
    EXPECT_NE(connection.SendCommandByte(0x80), 0);
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.SendCommandByte(0x80), 0);
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(m_drive.Table(3), (Bytes{0x80}));
}

TEST_F(ZspConnectionTest, MMIRecordsAndTheIdentificationLength)
{
    StartDrive({1, 0x0310});
    ZSP::Connection connection;
    ASSERT_EQ(connection.ConnectTo(Port()), 0);
    ZSP::MMIRecord record;
    ASSERT_EQ(connection.ReadMMIRecord(31, record), 0);
    EXPECT_TRUE(record.IsValid());
    // The record length is checked as well: 59 bytes are refused with 4200, although the drive
    // itself answered without an error.
    m_drive.SetTable(90, Bytes(59, 0));
    EXPECT_EQ(connection.ReadMMIRecord(31, record), 4200);

    connection.Close(); // the port is opened exclusively

    m_drive.SetTable(2, Bytes(31, 0)); // one byte short
    ZSP::Connection second;
    EXPECT_EQ(second.ConnectTo(Port()), 4200);
    EXPECT_FALSE(second.IsConnected());
}

// A wrapper whose page reads return one changed byte.
class CorruptingWrapper : public ZSP::ZSP_RM {
public:
    // The write reaches the drive unchanged; flipping the lowest bit of the first byte read back
    // is enough to make the comparison fail.
    uint8_t RD_Page(uint8_t kind, uint32_t address, uint8_t count, uint8_t* data) override
    {
        const uint8_t result = ZSP::ZSP_RM::RD_Page(kind, address, count, data);
        data[0] ^= 1;
        return result;
    }
};

// The connection obtains its wrapper through this method, so overriding it puts the changed page
// read beneath the normal connection code.
class CorruptingConnection : public ZSP::Connection {
protected:
    std::unique_ptr<ZSP::ZSP_RM> CreateWrapper() override { return std::make_unique<CorruptingWrapper>(); }
};

TEST_F(ZspConnectionTest, FlashRecordsAreVerifiedByReadingThemBack)
{
    StartDrive({1, 0x0310});
    ZSP::TransferBuffer record;
    for (uint8_t i = 0; i < 16; ++i)
        record.Data()[i] = static_cast<uint8_t>(0x10 + i);
    record.SetLength(16);

    ZSP::Connection connection;
    ASSERT_EQ(connection.ConnectTo(Port()), 0);
    EXPECT_EQ(connection.WriteFlashRecord(0x1000, record, true), 0);
    // The record is looked up under page kind 0x80, the kind flash records are written with, at
    // the address given to the write.
    EXPECT_EQ(m_drive.Page(0x80, 0x1000, 16), Bytes(record.Data(), record.Data() + 16));
    connection.Close();

    CorruptingConnection corrupting;
    ASSERT_EQ(corrupting.ConnectTo(Port()), 0);
    // Without verification nothing is compared, so the corrupted read goes unnoticed and the
    // result is 0; with it, the same record gives 9.
    EXPECT_EQ(corrupting.WriteFlashRecord(0x1000, record, false), 0);
    EXPECT_EQ(corrupting.WriteFlashRecord(0x1000, record, true), 9);
}

// One run of the lost-reply test: where the loss begins, how long it lasts, and the result and
// requests that must follow.
struct LostFlashReplyCase {
    const char* name;
    int skip;           // flash requests answered before the first lost reply
    int lost;           // replies lost one after another
    bool verify;
    int result;
    std::vector<std::string> flashRequests; // "W" and "R" in order
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const LostFlashReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZspConnectionLostFlashReply : public ZspConnectionTest, public testing::WithParamInterface<LostFlashReplyCase> {};

// A page write can be made again safely: an unanswered write or read-back is
// repeated, the link made again first, up to the attempts the connection gives
// it; a read-back that differs is answered and never repeated.
TEST_P(ZspConnectionLostFlashReply, AnUnansweredPageWriteIsMadeAgain)
{
    const LostFlashReplyCase& c = GetParam();
    StartDrive({1, 0x0310});
    ZSP::TransferBuffer record;
    for (uint8_t i = 0; i < 32; ++i)
        record.Data()[i] = static_cast<uint8_t>(0x40 + i);
    record.SetLength(32);
    // This connection gives up on a reply sooner, which keeps the cases with several lost replies
    // short.
    zsptest::ShortTimeoutConnection connection;
    ASSERT_EQ(connection.ConnectTo(Port()), 0);
    m_drive.SetFlashFault({Fault::NoReply, 0, c.lost}, c.skip);
    m_drive.ClearLog();
    EXPECT_EQ(connection.WriteFlashRecord(0x1000, record, c.verify), c.result);
    std::vector<std::string> flash;
    for (const fakedrive::Frame& frame : m_drive.Requests()) {
        // Flash commands are those below 16 whose two low bits are 0 or 1, and bit 0 marks a
        // write. Table commands 2 and 3 are excluded, so the login and identification of a
        // reconnect do not appear in the list.
        if (frame.Command() < 16 && (frame.Command() & 3) < 2)
            flash.push_back((frame.Command() & 1) != 0 ? "W" : "R");
    }
    EXPECT_EQ(flash, c.flashRequests);
    // This holds even when every attempt fails: the drive stored the page and only its reply was
    // lost, so result 7 does not mean that the flash is unchanged.
    EXPECT_EQ(m_drive.Page(0x80, 0x1000, 32), Bytes(record.Data(), record.Data() + 32));
    if (c.result == 0) {
        EXPECT_TRUE(connection.IsConnected());
    }
}

// A lost read-back repeats the write too: skipping one request lets the first write be answered,
// the read is lost, and the pair starts over as W R W R. When every attempt is lost, three writes
// go out and no read follows.
const LostFlashReplyCase kLostFlashReplyCases[] = {
    {"WriteReplyLost", 0, 1, true, 0, {"W", "W", "R"}},
    {"ReadBackReplyLost", 1, 1, true, 0, {"W", "R", "W", "R"}},
    {"WithoutVerify", 0, 1, false, 0, {"W", "W"}},
    {"TwoLostInARow", 0, 2, true, 0, {"W", "W", "W", "R"}},
    {"EveryAttemptLost", 0, ZSP::Connection::kFlashWriteAttempts, true, 7, {"W", "W", "W"}},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Flash, ZspConnectionLostFlashReply, testing::ValuesIn(kLostFlashReplyCases),
                         [](const testing::TestParamInfo<LostFlashReplyCase>& info) { return std::string(info.param.name); });

// As for lost replies, but with the kind of damage as a parameter; each case garbles one reply,
// verifies, and expects success.
struct GarbledFlashReplyCase {
    const char* name;
    Fault fault;
    int skip; // flash requests answered before the garbled reply
    std::vector<std::string> flashRequests;
};

void PrintTo(const GarbledFlashReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZspConnectionGarbledFlashReply : public ZspConnectionTest,
                                       public testing::WithParamInterface<GarbledFlashReplyCase> {};

// A reply that comes back garbled leaves the page write's outcome as unknown
// as a lost one: the write (and its read-back) is made again, and the flash
// ends holding the record.
TEST_P(ZspConnectionGarbledFlashReply, IsMadeAgainLikeALostOne)
{
    const GarbledFlashReplyCase& c = GetParam();
    StartDrive({1, 0x0310});
    ZSP::TransferBuffer record;
    for (uint8_t i = 0; i < 16; ++i)
        record.Data()[i] = static_cast<uint8_t>(0x70 + i);
    record.SetLength(16);
    zsptest::ShortTimeoutConnection connection;
    ASSERT_EQ(connection.ConnectTo(Port()), 0);
    // The count of 1 damages a single reply, so the repeated attempt gets good ones and the write
    // ends with 0.
    m_drive.SetFlashFault({c.fault, 0, 1}, c.skip);
    m_drive.ClearLog();
    EXPECT_EQ(connection.WriteFlashRecord(0x1000, record, true), 0);
    std::vector<std::string> flash;
    for (const fakedrive::Frame& frame : m_drive.Requests()) {
        if (frame.Command() < 16 && (frame.Command() & 3) < 2)
            flash.push_back((frame.Command() & 1) != 0 ? "W" : "R");
    }
    EXPECT_EQ(flash, c.flashRequests);
    EXPECT_EQ(m_drive.Page(0x80, 0x1000, 16), Bytes(record.Data(), record.Data() + 16));
}

// The expected requests equal those of a reply lost at the same place: a damaged write reply costs
// one more write, a damaged read-back one more write and read.
const GarbledFlashReplyCase kGarbledFlashReplyCases[] = {
    {"WriteReplyBadChecksum", Fault::BadChecksum, 0, {"W", "W", "R"}},
    {"WriteReplyCutShort", Fault::ShortFrame, 0, {"W", "W", "R"}},
    {"ReadBackReplyBadChecksum", Fault::BadChecksum, 1, {"W", "R", "W", "R"}},
};

INSTANTIATE_TEST_SUITE_P(Flash, ZspConnectionGarbledFlashReply, testing::ValuesIn(kGarbledFlashReplyCases),
                         [](const testing::TestParamInfo<GarbledFlashReplyCase>& info) {
                             return std::string(info.param.name);
                         });

// A port is named by its whole number: neither COM123 nor a number that
// wraps to 23 reaches the drive on COM23, which only COM23 itself reaches.
TEST(ZspConnectionPort, APortNumberIsTakenWholeAndNeverReachesAnotherDrive)
{
    // The fixture's drive sits on COM5; this test needs one on COM23, the number that the wrong
    // names could be mistaken for.
    FakeDrive drive;
    ASSERT_TRUE(drive.StartPty(23));
    drive.AddBusAddress({});
    drive.SetPassphrase(ZSP::Connection::kPassphrase);
    drive.SetTable(2, BoardIdentification(1));
    drive.SetTable(89, VersionRecord(0x0310));
    drive.SetTable(179, {1});
    struct Case {
        const char* port;
        int result;
    };
    // COM123 merely ends in 23, and 4294967319 is 2^32 + 23, which becomes 23 when cut to 32 bits.
    const Case cases[] = {
        {"serial.zsp:COM123", CommResult::kCannotOpenPort},
        {"serial.zsp:COM4294967319", CommResult::kCannotOpenPort},
        {"serial.zsp:COM23", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        drive.ClearLog();
        ZSP::Connection connection;
        EXPECT_EQ(connection.ConnectTo(DevicePort(wxString(c.port))), c.result);
        EXPECT_EQ(drive.LoggedIn(), c.result == 0);
        // A refused name must not send the drive even one frame; a failed login alone would not
        // prove that.
        EXPECT_EQ(drive.Requests().empty(), c.result != 0);
        connection.Close();
    }
}

TEST(ZspConnectionPort, TcpAlwaysUsesTheDrivesFixedPort)
{
    // Port 80 is reached in a network namespace of this test's own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNET) != 0)
            _exit(77);
        const int sock = socket(AF_INET, SOCK_DGRAM, 0);
        struct ifreq request {};
        std::strcpy(request.ifr_name, "lo");
        request.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
        if (sock < 0 || ioctl(sock, SIOCSIFFLAGS, &request) != 0)
            _exit(77);
        FakeDrive drive;
        if (!drive.StartTcp(ZSP::Connection::kTcpPort))
            _exit(2);
        drive.AddBusAddress({});
        drive.SetPassphrase(ZSP::Connection::kPassphrase);
        drive.SetTable(2, BoardIdentification(1));
        drive.SetTable(89, VersionRecord(0x0310));
        drive.SetTable(179, {1});
        ZSP::Connection connection;
        // The COM number and the rate are there to be ignored: the drive listens on kTcpPort
        // alone, so the connect succeeds only if neither is taken as the TCP port.
        const int result = connection.ConnectTo(DevicePort(wxT("tcp.zsp:COM9|9600?127.0.0.1")));
        _exit(result == 0 && drive.LoggedIn() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code is meaningful only if the child ended normally, so a child killed by a signal
    // fails here first.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private network namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
