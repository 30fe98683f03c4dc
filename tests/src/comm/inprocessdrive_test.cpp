// The fake drive reached in the same process answers the protocol wrapper as
// the loaded library over a pseudo-terminal answers it: the same results, the
// same reply bytes and the same wire log for each exchange and fault, and its
// waits run on the program's clock.
#include "tests/src/comm/inprocessdrive_support.h"

#include "src/comm/zspconnection.h"
#include "tests/src/comm/zspdrive_support.h"
#include "common.wx/lmxclock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using fakedrive::Bytes;
using fakedrive::Fault;
using fakedrive::FakeDrive;

constexpr int kComPort = 11;
constexpr int kDriveRate = 38400;
// Short enough that a lost reply does not hold the test long over the line.
constexpr int kTimeoutMs = 300;
constexpr uint16_t kBoardTable = 2;
constexpr uint16_t kWritableTable = 108;
constexpr uint8_t kCommandTable = 3;
constexpr uint8_t kRestartCommand = 0x80;

std::string Hex(const uint8_t* bytes, size_t count)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// What a script saw of the wrapper, one call a line.
class Transcript {
public:
    explicit Transcript(ZSP::ZSP_RM& wrapper) : m_wrapper(wrapper) {}

    void Connect(int baudRate)
    {
        const uint8_t none[4] = {};
        Note("SetCOMPortEx", m_wrapper.SetCOMPortEx(kComPort, baudRate, kTimeoutMs));
        Note("SetBusAdr", m_wrapper.SetBusAdr(0, none));
        Note("Online", m_wrapper.Online());
        Note("Login", m_wrapper.Login(ZSP::Connection::kPassphrase));
    }
    void Read(uint16_t table)
    {
        uint8_t data[256] = {};
        uint8_t length = 0;
        const uint8_t result = m_wrapper.RD_Table(table, &length, data);
        Note("RD_Table " + std::to_string(table), result, result == 0 ? Hex(data, length) : "");
    }
    void Write(uint16_t table, const Bytes& bytes)
    {
        Note("WR_Table " + std::to_string(table),
             m_wrapper.WR_Table(table, static_cast<uint8_t>(bytes.size()), bytes.data()));
    }
    void WritePage(uint32_t address, const Bytes& bytes)
    {
        Note("WR_Page", m_wrapper.WR_Page(0, address, static_cast<uint8_t>(bytes.size()), bytes.data()));
    }
    void ReadPage(uint32_t address, uint8_t count)
    {
        uint8_t data[256] = {};
        const uint8_t result = m_wrapper.RD_Page(0, address, count, data);
        Note("RD_Page", result, result == 0 ? Hex(data, count) : "");
    }
    void Offline()
    {
        m_wrapper.Offline();
        m_lines.push_back("Offline");
    }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    void Note(const std::string& call, uint8_t result, const std::string& data = "")
    {
        m_lines.push_back(call + " = " + std::to_string(result) + (data.empty() ? "" : " " + data));
    }

    ZSP::ZSP_RM& m_wrapper;
    std::vector<std::string> m_lines;
};

// A drive that answers a connect, with a page of memory and a writable table.
void PrepareDrive(FakeDrive& drive)
{
    zsptest::PrepareForConnect(drive, 2, 0x0391);
    drive.SetTable(kWritableTable, Bytes(4, 0));
    drive.SetPage(0, 0x1234, {1, 2, 3, 4});
    drive.SetStrict(true);
}

struct Case {
    const char* name;
    // The drive's faults and state before the script runs.
    std::function<void(FakeDrive&)> prepare;
    // What the program does; `wait` sleeps on the clock the link runs on.
    std::function<void(Transcript&, FakeDrive&, const std::function<void(int)>& wait)> script;
};

void Connected(Transcript& transcript)
{
    transcript.Connect(kDriveRate);
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"plain read and write", [](FakeDrive&) {},
         [](Transcript& t, FakeDrive&, auto&) {
             Connected(t);
             t.Read(kBoardTable);
             t.Write(kWritableTable, {1, 2, 3, 4});
             t.Read(kWritableTable);
             t.WritePage(0x1234, {9, 8});
             t.ReadPage(0x1234, 4);
             t.Read(77); // a table the drive does not hold
             t.Offline();
         }},
        {"refused write",
         [](FakeDrive& drive) {
             fakedrive::FaultRule rule;
             rule.match.table = kWritableTable;
             rule.fault = {Fault::DeviceError, 0x86, 1};
             drive.AddFault(rule);
         },
         [](Transcript& t, FakeDrive&, auto&) {
             Connected(t);
             t.Write(kWritableTable, {5, 6, 7, 8});
             t.Read(kWritableTable);
         }},
        {"lost reply, then answered",
         [](FakeDrive&) {},
         [](Transcript& t, FakeDrive& drive, auto&) {
             Connected(t);
             drive.SetFault({Fault::NoReply, 0, 1});
             t.Write(kWritableTable, {1, 1, 1, 1});
             t.Read(kWritableTable);
         }},
        {"late within the time-out",
         [](FakeDrive&) {},
         [](Transcript& t, FakeDrive& drive, auto&) {
             Connected(t);
             drive.SetFault({Fault::LateReply, kTimeoutMs / 3, 1});
             t.Read(kBoardTable);
         }},
        {"late beyond the time-out, dropped before the next request",
         [](FakeDrive&) {},
         [](Transcript& t, FakeDrive& drive, auto& wait) {
             Connected(t);
             drive.SetFault({Fault::LateReply, kTimeoutMs + 100, 1});
             t.Read(kBoardTable);
             wait(300); // the late reply has arrived since
             t.Read(kWritableTable);
         }},
        {"garbled reply",
         [](FakeDrive&) {},
         [](Transcript& t, FakeDrive& drive, auto&) {
             Connected(t);
             drive.SetFault({Fault::BadChecksum, 0, 1});
             t.Read(kBoardTable);
             t.Read(kBoardTable);
         }},
        {"silent drive",
         [](FakeDrive&) {},
         [](Transcript& t, FakeDrive& drive, auto& wait) {
             Connected(t);
             drive.SetFault({Fault::Silence, kTimeoutMs + 200, 1});
             t.Read(kBoardTable);
             t.Read(kBoardTable);
             wait(300); // the silence is over
             t.Read(kBoardTable);
         }},
        {"held reply released while nothing waits for it",
         [](FakeDrive&) {},
         [](Transcript& t, FakeDrive& drive, auto& wait) {
             Connected(t);
             drive.SetFault({Fault::Held, 0, 1});
             t.Read(kBoardTable);
             drive.ReleaseHeldReplies();
             wait(100); // it has reached the host's side since
             t.Read(kWritableTable);
         }},
        {"boot loader heard only at its rate",
         [](FakeDrive& drive) { drive.SetBootMode(true); },
         [](Transcript& t, FakeDrive&, auto&) {
             t.Connect(kDriveRate);
             t.Offline();
             t.Connect(FakeDrive::kBootBaudRate);
             t.Read(kBoardTable);
         }},
        {"restart into the boot loader",
         [](FakeDrive& drive) { drive.SetBootLoader(true); },
         [](Transcript& t, FakeDrive&, auto&) {
             Connected(t);
             t.Write(kCommandTable, {kRestartCommand});
             t.Read(kBoardTable);
             t.Offline();
             t.Connect(FakeDrive::kBootBaudRate);
             t.Read(kBoardTable);
         }},
    };
    return cases;
}

struct Outcome {
    std::vector<std::string> calls;
    std::vector<std::string> wireLog;
    FakeDrive::FirmwareState firmware;
};

Outcome OverThePseudoTerminal(const Case& c)
{
    FakeDrive drive;
    EXPECT_TRUE(drive.StartPty(kComPort));
    PrepareDrive(drive);
    c.prepare(drive);
    ZSP::ZSP_RM wrapper;
    EXPECT_TRUE(wrapper.IsComplete());
    Transcript transcript(wrapper);
    c.script(transcript, drive, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    wrapper.Offline();
    return {transcript.Lines(), drive.DecodedLog(), drive.GetFirmwareState()};
}

Outcome InTheSameProcess(const Case& c)
{
    FakeDrive drive;
    const zsptest::InProcessDrive inProcess(drive, kComPort);
    PrepareDrive(drive);
    c.prepare(drive);
    const std::unique_ptr<ZSP::ZSP_RM> wrapper = inProcess.MakeWrapper();
    Transcript transcript(*wrapper);
    c.script(transcript, drive, [](int ms) { lmx::SleepMs(ms); });
    wrapper->Offline();
    return {transcript.Lines(), drive.DecodedLog(), drive.GetFirmwareState()};
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

TEST(InProcessDrive, AnswersAsTheLibraryOverALineDoes)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Outcome line = OverThePseudoTerminal(c);
        const Outcome inProcess = InTheSameProcess(c);
        EXPECT_EQ(Joined(inProcess.calls), Joined(line.calls));
        EXPECT_EQ(Joined(inProcess.wireLog), Joined(line.wireLog));
        EXPECT_EQ(inProcess.firmware, line.firmware);
    }
}

// A lost reply is given up after the library's own time-out of the program's
// clock: moved ahead by it, the wait ends at once with "no reply".
TEST(InProcessDrive, ALostReplyTimesOutOnTheProgramsClock)
{
    FakeDrive drive;
    const zsptest::InProcessDrive inProcess(drive, kComPort);
    PrepareDrive(drive);
    const std::unique_ptr<ZSP::ZSP_RM> wrapper = inProcess.MakeWrapper();
    const uint8_t none[4] = {};
    ASSERT_EQ(wrapper->SetCOMPort(kComPort, kDriveRate), 0);
    ASSERT_EQ(wrapper->SetBusAdr(0, none), 0);
    ASSERT_EQ(wrapper->Online(), 0);
    ASSERT_EQ(wrapper->Login(ZSP::Connection::kPassphrase), 0);
    drive.SetFault({Fault::NoReply, 0, 1});

    std::atomic<int> result {-1};
    const int64_t startUs = lmx::ClockNowUs();
    const auto realStart = std::chrono::steady_clock::now();
    std::thread reader([&] {
        uint8_t data[256];
        uint8_t length = 0;
        result = wrapper->RD_Table(kBoardTable, &length, data);
    });
    while (lmx::clockwarp::Waiting() == 0 && result < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Short of the library's 1.3 s the reader still waits; the real time that
    // passes meanwhile counts too, so the clock is moved well short of it.
    lmx::clockwarp::Advance(700 * 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(result, -1);
    lmx::clockwarp::Advance(600 * 1000);
    reader.join();
    EXPECT_EQ(result, 7);
    EXPECT_GE(lmx::ClockNowUs() - startUs, 1300 * 1000);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::milliseconds(1200))
        << "the wait ran on real time, not on the program's clock";
}

// A reply held back and released while its request still waits answers that
// request, as it would on the line.
TEST(InProcessDrive, AHeldReplyReleasedInTimeAnswersItsRequest)
{
    FakeDrive drive;
    const zsptest::InProcessDrive inProcess(drive, kComPort);
    PrepareDrive(drive);
    const std::unique_ptr<ZSP::ZSP_RM> wrapper = inProcess.MakeWrapper();
    Transcript transcript(*wrapper);
    transcript.Connect(kDriveRate);
    drive.SetFault({Fault::Held, 0, 1});

    std::thread reader([&] { transcript.Read(kBoardTable); });
    while (drive.HeldReplies() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    drive.ReleaseHeldReplies();
    reader.join();
    EXPECT_EQ(transcript.Lines().back(),
              "RD_Table 2 = 0 0000000000000000000000000000000000000000000000000000000002000000");
}

// A wrapper answers only its own port; the program's connections to the port
// get it while the in-process drive lives, and the library again after.
TEST(InProcessDrive, OnlyItsPortReachesIt)
{
    FakeDrive drive;
    {
        const zsptest::InProcessDrive inProcess(drive, kComPort);
        PrepareDrive(drive);
        const std::unique_ptr<ZSP::ZSP_RM> wrapper = inProcess.MakeWrapper();
        ASSERT_EQ(wrapper->SetCOMPort(kComPort + 1, kDriveRate), 0);
        EXPECT_EQ(wrapper->Online(), 2);

        ZSP::Connection connection;
        ASSERT_EQ(connection.ConnectTo(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), kComPort))), 0);
        EXPECT_GT(drive.ExchangeCount(), 0U);
        // Connections of tests that give up on replies sooner reach it too.
        drive.ClearLog();
        zsptest::ShortTimeoutConnection quick;
        ASSERT_EQ(quick.ConnectTo(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), kComPort))), 0);
        EXPECT_GT(drive.ExchangeCount(), 0U);
    }
    ZSP::Connection connection;
    EXPECT_NE(connection.ConnectTo(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), kComPort))), 0)
        << "no line and no in-process drive on the port any more";
}

} // namespace
