/*
 * Builds request frames and record images for talking to a drive, and carries them over a serial
 * device. The frame builders share one helper that puts the table number ahead of the payload, and
 * the record builders place little-endian words at fixed offsets in a zero-filled record.
 * DriveLine owns the descriptor: Exchange sends one encoded frame and waits for one
 * zero-terminated reply, which RefusalOf can then check for an error code. LogIn combines these
 * steps.
 */
#include "tests/tools/driveline_support.h"

#include "tools/fakedrive/fakedrive.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace drivetest {

namespace {

constexpr uint8_t kTableRead = 2;
constexpr uint8_t kTableWrite = 3;
constexpr uint8_t kErrorCommand = 31;
using fakedrive::kRecordSize;

Frame TableFrame(uint8_t command, uint16_t table, const Bytes& payload)
{
    Frame frame;
    // Tables above 255 take the commands with a two-byte table number.
    const bool wide = table > 0xFF;
    // The wide form adds 4 to the command, so a read (2) of table 0x0102 gets header 6 and data
    // starting 01 02, high byte first.
    frame.header = static_cast<uint8_t>(command + (wide ? 4 : 0));
    if (wide)
        frame.data = {static_cast<uint8_t>(table >> 8), static_cast<uint8_t>(table)};
    else
        frame.data = {static_cast<uint8_t>(table)};
    frame.data.insert(frame.data.end(), payload.begin(), payload.end());
    return frame;
}

// Overwrites in place and never grows the buffer, so at plus the word's size must lie within
// bytes.
void Put(Bytes& bytes, size_t at, const Bytes& word)
{
    std::copy(word.begin(), word.end(), bytes.begin() + static_cast<long>(at));
}

speed_t SpeedOf(int rate)
{
    switch (rate) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return B115200;
    }
}

} // namespace

Frame TableRead(uint16_t table, const Bytes& requestBytes)
{
    return TableFrame(kTableRead, table, requestBytes);
}

Frame TableWrite(uint16_t table, const Bytes& payload)
{
    return TableFrame(kTableWrite, table, payload);
}

Frame CommandWrite(uint8_t command)
{
    return TableWrite(fakedrive::kCommandTable, {command});
}

Frame PageWrite(uint8_t kind, uint32_t address, const Bytes& bytes)
{
    Frame frame;
    // Command 9: a page write with three address bytes.
    frame.header = 9;
    // The last byte merges kind with the length less one: kind 0x20 and 16 bytes give 0x2F. The
    // kind must leave the length bits clear, and bytes must not be empty, as 0 - 1 would set all
    // eight bits.
    frame.data = {static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                  static_cast<uint8_t>(kind | (bytes.size() - 1))};
    frame.data.insert(frame.data.end(), bytes.begin(), bytes.end());
    return frame;
}

Bytes LE32(uint32_t word)
{
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 24)};
}

// Copies the bit pattern rather than converting the number: 1.0f is 0x3F800000 and goes out as 00
// 00 80 3F.
Bytes FloatBytes(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return LE32(word);
}

// The index goes low byte first, unlike the table number in a frame: 0x0102 gives 02 01 05.
Bytes RecordSelector(uint16_t index)
{
    return {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8), 5};
}

// A parameter or panel record of the index with its limit and value words.
Bytes RecordOfWords(uint16_t index, const Bytes& limitLo, const Bytes& limitHi, const Bytes& secondValue,
                    const Bytes& value)
{
    Bytes record(kRecordSize, 0);
    record[0] = static_cast<uint8_t>(index);
    record[1] = static_cast<uint8_t>(index >> 8);
    Put(record, fakedrive::kLimitLoAt, limitLo);
    Put(record, fakedrive::kLimitHiAt, limitHi);
    Put(record, fakedrive::kSecondValueAt, secondValue);
    Put(record, fakedrive::kValueAt, value);
    return record;
}

Bytes ParameterRecord(uint16_t index, float limitLo, float limitHi, float value, float secondValue)
{
    return RecordOfWords(index, FloatBytes(limitLo), FloatBytes(limitHi), FloatBytes(secondValue), FloatBytes(value));
}

Bytes ParameterWrite(uint16_t index, float value, float secondValue)
{
    Bytes write = ParameterRecord(index, 0.0f, 0.0f, value, secondValue);
    // The trailing 5 makes the payload one byte longer than a record.
    write.push_back(5);
    return write;
}

Bytes PanelRecord(uint16_t index, uint32_t limitLo, uint32_t limitHi, uint32_t value)
{
    return RecordOfWords(index, LE32(limitLo), LE32(limitHi), LE32(value), LE32(value));
}

float RecordValue(const Bytes& record)
{
    if (record.size() < kRecordSize)
        return -1.0f;
    float value;
    std::memcpy(&value, record.data() + 56, sizeof value);
    return value;
}

// Data {0, 3} in an error reply yields 3; an error reply of another shape yields nullopt, just as
// a normal reply does.
std::optional<uint8_t> RefusalOf(const Frame& reply)
{
    if (reply.Command() == kErrorCommand && reply.data.size() >= 2 && reply.data[0] == 0)
        return reply.data[1];
    return std::nullopt;
}

DriveLine::DriveLine(const std::string& slavePath)
{
    // O_NONBLOCK lets the read loop in Exchange end once the input is drained, instead of blocking
    // past the time-out.
    m_fd = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return;
    termios raw {};
    tcgetattr(m_fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_fd, TCSANOW, &raw);
}

DriveLine::~DriveLine()
{
    if (m_fd >= 0)
        close(m_fd);
}

void DriveLine::SetBaudRate(int rate)
{
    termios settings {};
    tcgetattr(m_fd, &settings);
    cfsetispeed(&settings, SpeedOf(rate));
    cfsetospeed(&settings, SpeedOf(rate));
    tcsetattr(m_fd, TCSANOW, &settings);
}

std::optional<Frame> DriveLine::Exchange(const Frame& request, int timeoutMs)
{
    // Drops input left from an earlier exchange, so a late reply isn't taken for the answer to
    // this request.
    tcflush(m_fd, TCIFLUSH);
    const Bytes wire = fakedrive::EncodeFrame(request);
    if (write(m_fd, wire.data(), wire.size()) != static_cast<ssize_t>(wire.size()))
        return std::nullopt;
    m_lastReply.clear();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        pollfd waiting {m_fd, POLLIN, 0};
        // Short waits of 10 ms let the loop recheck the deadline.
        if (poll(&waiting, 1, 10) <= 0)
            continue;
        uint8_t byte = 0;
        while (read(m_fd, &byte, 1) == 1) {
            if (byte != 0) {
                m_lastReply.push_back(byte);
                continue;
            }
            // A zero byte ends a frame; one arriving before any data is skipped.
            if (!m_lastReply.empty())
                return fakedrive::DecodeFrame(m_lastReply);
        }
    }
    return std::nullopt;
}

bool DriveLine::LogIn()
{
    Bytes passphrase(fakedrive::kDrivePassphrase, fakedrive::kDrivePassphrase + std::strlen(fakedrive::kDrivePassphrase));
    // Pads with zeros, or cuts, to exactly 7 bytes.
    passphrase.resize(7, 0);
    const std::optional<Frame> reply = Exchange(TableWrite(0, passphrase));
    return reply && !RefusalOf(*reply);
}

} // namespace drivetest
