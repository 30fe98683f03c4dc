// A connected first-family drive for tests of the table operations: the fake
// drive on a pseudo-terminal, a connection that can be told to fail one table
// or page, and the drive's log read back as table and page exchanges.
#pragma once

#include "src/comm/zspconnection.h"

#include "tools/fakedrive/drivetables.h"
#include "tools/fakedrive/fakedrive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zsptest {

using fakedrive::Bytes;

// One request as the drive received it.
struct Exchange {
    char op = 0;        // 'r'/'w' table read/write, 'R'/'W' page read/write
    uint32_t where = 0; // table number or memory address
    uint8_t kind = 0;   // page kind bits of the count byte
    size_t count = 0;   // page byte count
    Bytes payload;      // request bytes after the table number, or page data written

    std::string Name() const; // "r9", "W100B000"
};

// Calls of the wrapper that fail without reaching the drive.
struct InjectedFailure {
    int table = -1;       // table writes and table requests of this table
    int64_t address = -1; // page reads and writes at this address
    uint8_t result = 33;
    // A link that goes away: once `passing` more calls that talk to the drive
    // (logins and transfers) went through, the next `failing` ones (-1: all)
    // answer goneResult. passing -1: the link stays.
    int passing = -1;
    int failing = -1;
    uint8_t goneResult = 7;
};

// A connection whose wrapper fails what InjectedFailure names and, for a
// simulator port, talks to the fake drive's COM port instead.
class TestConnection : public ZSP::Connection {
public:
    InjectedFailure failure;

protected:
    std::unique_ptr<ZSP::ZSP_RM> CreateWrapper() override;
};

// A connection whose link gives up on a reply after kReplyTimeoutMs instead of
// the library's 1.3 s, so that a test of lost replies does not wait seconds.
class ShortTimeoutConnection : public ZSP::Connection {
public:
    static constexpr int kReplyTimeoutMs = 300;

protected:
    std::unique_ptr<ZSP::ZSP_RM> CreateWrapper() override;
};

// The fake drive and what tests ask of it.
class DriveHarness {
public:
    static constexpr int kComPort = 6;

    // Starts the drive with a board type and a firmware word (BCD, major in the high byte).
    void StartDrive(uint8_t boardType, uint16_t firmware);
    // Connects to the drive's COM port (or portText), then clears the drive's log.
    void Connect(ZSP::Connection& connection, const wxString& portText = wxString());
    std::vector<Exchange> Exchanges() const;
    std::vector<std::string> ExchangeNames() const;

    fakedrive::FakeDrive m_drive;
};

class DriveTest : public testing::Test, public DriveHarness {};

// The drive's log read back as table and page exchanges.
std::vector<Exchange> ExchangesOf(const fakedrive::FakeDrive& drive);

// The value of the last record of a parameter index written to the drive's
// parameter table; none without one.
std::optional<float> WrittenValue(const fakedrive::FakeDrive& drive, unsigned index);

// A drive that answers a connect: its bus addresses, the board type in its
// identification and a firmware word (BCD, major in the high byte).
void PrepareForConnect(fakedrive::FakeDrive& drive, uint8_t boardType, uint16_t firmware);
using fakedrive::SetDeviceBrand;

Bytes ToBytes(const uint8_t* bytes, size_t count);
Bytes LE32(uint32_t value);

} // namespace zsptest
