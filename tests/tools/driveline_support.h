// The host's end of a fake drive's pseudo-terminal, speaking the drive's
// frames with the fake drive's own codec: a test sends a request and reads
// what came back, or that nothing did.
#pragma once

#include "tools/fakedrive/fakeframe.h"

#include <cstdint>
#include <optional>
#include <string>

namespace drivetest {

using fakedrive::Bytes;
using fakedrive::Frame;

// A table read (with request bytes) or write of the table, without bus address.
Frame TableRead(uint16_t table, const Bytes& requestBytes = {});
Frame TableWrite(uint16_t table, const Bytes& payload);
Frame CommandWrite(uint8_t command);
// A page write of the kind at the address (three address bytes).
Frame PageWrite(uint8_t kind, uint32_t address, const Bytes& bytes);

// A 60-byte parameter record with the index, limits and both values (floats).
Bytes ParameterRecord(uint16_t index, float limitLo, float limitHi, float value, float secondValue);
// The same as the drive takes it: the record and the writer's access byte.
Bytes ParameterWrite(uint16_t index, float value, float secondValue);
// A 60-byte panel record with the index, limits and value (unsigned words).
Bytes PanelRecord(uint16_t index, uint32_t limitLo, uint32_t limitHi, uint32_t value);
float RecordValue(const Bytes& record);
// The request bytes of a parameter or panel record read.
Bytes RecordSelector(uint16_t index);
Bytes LE32(uint32_t word);
Bytes FloatBytes(float value);

class DriveLine {
public:
    explicit DriveLine(const std::string& slavePath);
    ~DriveLine();
    DriveLine(const DriveLine&) = delete;
    DriveLine& operator=(const DriveLine&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Sets the line's rate, as a boot loader is reached at 115200 baud.
    void SetBaudRate(int rate);
    // Sends the request and waits for one delimited frame: the decoded reply,
    // or nothing when none came in time or it did not decode.
    std::optional<Frame> Exchange(const Frame& request, int timeoutMs = 1000);
    // The raw bytes of the last frame that arrived (delimiter excluded).
    const Bytes& LastReplyBytes() const { return m_lastReply; }
    // Logs in with the drive's pass phrase; true when the drive took it.
    bool LogIn();

private:
    int m_fd = -1;
    Bytes m_lastReply;
};

// The device error code a reply carries; nothing for an accepting reply.
std::optional<uint8_t> RefusalOf(const Frame& reply);

} // namespace drivetest
