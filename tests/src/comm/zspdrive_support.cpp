/*
 * Connects the tests to a fake drive and turns its request log back into readable exchanges. A
 * harness starts the drive on its port and connects; the connection then asks its CreateWrapper
 * for the library wrapper, and the ones made here either fail chosen calls or shorten the reply
 * timeout. Calls that are let through reach the drive, whose log ExchangesOf decodes. WrittenValue
 * and the harness methods build on that decoding, so a change to it shows in each of them.
 */
#include "tests/src/comm/zspdrive_support.h"

#include "tests/src/comm/inprocessdrive_support.h"

namespace zsptest {

namespace {

class ShortTimeoutWrapper : public ZSP::ZSP_RM {
public:
    uint8_t SetCOMPort(int comPort, int baudRate) override
    {
        return SetCOMPortEx(comPort, baudRate, ShortTimeoutConnection::kReplyTimeoutMs);
    }
};

// Works on the connection's own InjectedFailure by reference, so a test can change the failure
// after the connect and the next call follows it. The counters in it are also used up there, where
// the test can read them.
class FailingWrapper : public ZSP::ZSP_RM {
public:
    FailingWrapper(InjectedFailure& failure, bool redirect, int comPort)
        : m_failure(failure), m_redirect(redirect), m_comPort(comPort)
    {
    }

    uint8_t SetCOMPort(int comPort, int baudRate) override
    {
        return ZSP_RM::SetCOMPort(m_redirect ? m_comPort : comPort, baudRate);
    }
    uint8_t Login(const char* passphrase) override
    {
        // A login names no table, so just the loss of the link can fail it.
        return LinkGone() ? m_failure.goneResult : ZSP_RM::Login(passphrase);
    }
    uint8_t RD_Table(uint16_t table, uint8_t* length, uint8_t* data) override
    {
        // A plain table read ignores the table set to fail; that one applies to WR_Table and
        // WR_RD_Table.
        return LinkGone() ? m_failure.goneResult : ZSP_RM::RD_Table(table, length, data);
    }
    uint8_t WR_Table(uint16_t table, uint8_t length, const uint8_t* data) override
    {
        // The link is asked first because the question counts the call: one that then fails for
        // its table has still used up one of the passing calls.
        if (LinkGone())
            return m_failure.goneResult;
        return Fails(table) ? m_failure.result : ZSP_RM::WR_Table(table, length, data);
    }
    uint8_t WR_RD_Table(uint16_t table, uint8_t mode, uint8_t* length, uint8_t* data) override
    {
        if (LinkGone())
            return m_failure.goneResult;
        return Fails(table) ? m_failure.result : ZSP_RM::WR_RD_Table(table, mode, length, data);
    }
    uint8_t RD_Page(uint8_t kind, uint32_t address, uint8_t count, uint8_t* data) override
    {
        if (LinkGone())
            return m_failure.goneResult;
        // The address must equal the start of the page; a transfer that starts lower and runs
        // across it goes through.
        return FailsAt(address) ? m_failure.result : ZSP_RM::RD_Page(kind, address, count, data);
    }
    uint8_t WR_Page(uint8_t kind, uint32_t address, uint8_t count, const uint8_t* data) override
    {
        if (LinkGone())
            return m_failure.goneResult;
        return FailsAt(address) ? m_failure.result : ZSP_RM::WR_Page(kind, address, count, data);
    }

private:
    bool Fails(uint16_t table) const { return m_failure.table == table; }
    // The 64-bit field lets -1 match no address at all; in 32 bits it would equal 0xFFFFFFFF.
    bool FailsAt(uint32_t address) const { return m_failure.address == address; }
    // Counts one call that talks to the drive; whether the link is gone for it.
    bool LinkGone()
    {
        if (m_failure.passing < 0)
            return false;
        // With passing 5 and failing -1, five calls go through and the sixth and later ones fail.
        // With passing 0 and failing 2, two calls fail and then the link is back.
        if (m_failure.passing > 0) {
            --m_failure.passing;
            return false;
        }
        if (m_failure.failing == 0)
            return false;
        if (m_failure.failing > 0)
            --m_failure.failing;
        return true;
    }

    InjectedFailure& m_failure;
    bool m_redirect;
    int m_comPort;
};

// The caller makes sure that the range lies inside the bytes. A count above 4 would push the first
// bytes out of the result. 01 00 7C 00 gives 0x1007C00.
uint32_t BigEndian(const Bytes& bytes, size_t from, size_t count)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | bytes[from + i];
    return value;
}

} // namespace

// For a simulator port the wrapper swaps in the harness port when SetCOMPort is called, so code
// that takes the simulator path still ends at the fake drive.
std::unique_ptr<ZSP::ZSP_RM> TestConnection::CreateWrapper()
{
    return std::make_unique<FailingWrapper>(failure, GetPort().IsSimulator(), DriveHarness::kComPort);
}

std::string Exchange::Name() const
{
    char text[32];
    // Table numbers are printed in decimal, page addresses and unknown commands in hexadecimal.
    if (op == 'r' || op == 'w')
        std::snprintf(text, sizeof text, "%c%u", op, where);
    else
        std::snprintf(text, sizeof text, "%c%X", op, where);
    return text;
}

// A failed ASSERT leaves this function but not the test that called it.
void DriveHarness::StartDrive(uint8_t boardType, uint16_t firmware)
{
    ASSERT_TRUE(m_drive.StartPty(kComPort));
    PrepareForConnect(m_drive, boardType, firmware);
}

void PrepareForConnect(fakedrive::FakeDrive& drive, uint8_t boardType, uint16_t firmware)
{
    drive.AddBusAddress({});
    drive.AddBusAddress({1});
    drive.AddBusAddress({2});
    fakedrive::SetConnectTables(drive, boardType, firmware);
}

void DriveHarness::Connect(ZSP::Connection& connection, const wxString& portText)
{
    const wxString text = portText.empty() ? wxString::Format(wxT("serial.zsp:COM%d"), kComPort) : portText;
    ASSERT_EQ(connection.ConnectTo(DevicePort(text)), 0);
    // Dropping the requests of the connect lets a test compare the log from its own first transfer
    // on.
    m_drive.ClearLog();
}

std::vector<Exchange> DriveHarness::Exchanges() const
{
    return ExchangesOf(m_drive);
}

std::vector<Exchange> ExchangesOf(const fakedrive::FakeDrive& drive)
{
    std::vector<Exchange> out;
    for (const fakedrive::Frame& frame : drive.Requests()) {
        const uint8_t command = frame.Command();
        const Bytes& data = frame.data;
        Exchange exchange;
        // Bit 0 tells a write from a read. Commands 2 and 3 carry a table number of one byte, 6
        // and 7 one of two.
        if (command == 2 || command == 3 || command == 6 || command == 7) {
            const size_t tableBytes = command >= 6 ? 2 : 1;
            exchange.op = (command & 1) ? 'w' : 'r';
            exchange.where = BigEndian(data, 0, tableBytes);
            exchange.payload.assign(data.begin() + static_cast<long>(tableBytes), data.end());
        } else if (command < 16 && (command & 3) < 2) {
            // Bits 2 and 3 hold the number of address bytes less one: command 13 is a page write
            // with 4 of them.
            const size_t addressBytes = static_cast<size_t>((command >> 2) & 3) + 1;
            exchange.op = (command & 1) ? 'W' : 'R';
            exchange.where = BigEndian(data, 0, addressBytes);
            // The byte behind the address holds the kind in its top two bits and the count less
            // one in the other six, so 0x4F means kind 0x40 and 16 bytes, and 64 bytes is the most
            // a page can have.
            exchange.kind = data[addressBytes] & 0xC0;
            exchange.count = static_cast<size_t>(data[addressBytes] & 0x3F) + 1;
            exchange.payload.assign(data.begin() + static_cast<long>(addressBytes + 1), data.end());
        } else {
            exchange.op = '?';
            exchange.where = command;
        }
        out.push_back(exchange);
    }
    return out;
}

std::optional<float> WrittenValue(const fakedrive::FakeDrive& drive, unsigned index)
{
    std::optional<float> value;
    for (const Exchange& exchange : ExchangesOf(drive)) {
        // Payloads shorter than a record are passed over, which keeps the copy below inside the
        // payload. The loop runs on after a match so that the last write wins.
        if (exchange.op != 'w' || exchange.where != fakedrive::kParameterTable ||
            exchange.payload.size() < ZSP::RecordBase::kSize)
            continue;
        ZSP::ParameterRecord record;
        std::copy(exchange.payload.begin(), exchange.payload.begin() + ZSP::RecordBase::kSize, record.Bytes());
        if (record.GetIndex() == index)
            value = record.GetFloat(ZSP::RecordBase::kValue);
    }
    return value;
}

std::vector<std::string> DriveHarness::ExchangeNames() const
{
    std::vector<std::string> names;
    for (const Exchange& exchange : Exchanges())
        names.push_back(exchange.Name());
    return names;
}

Bytes ToBytes(const uint8_t* bytes, size_t count)
{
    return Bytes(bytes, bytes + count);
}

// Lowest byte first, whatever the host's byte order: 0x12345678 gives 78 56 34 12.
Bytes LE32(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

std::unique_ptr<ZSP::ZSP_RM> ShortTimeoutConnection::CreateWrapper()
{
    // A port a test reaches in the same process gives up as soon there.
    if (std::unique_ptr<ZSP::ZSP_RM> inProcess = InProcessWrapperFor(GetPort(), kReplyTimeoutMs))
        return inProcess;
    return std::make_unique<ShortTimeoutWrapper>();
}

} // namespace zsptest
