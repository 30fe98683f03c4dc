// The fake drive's requests in words, one line per exchange: what a tester
// watching the wire reads, and what tests assert on.
#pragma once

#include "tools/fakedrive/faults.h"
#include "tools/fakedrive/fakeframe.h"

#include <string>

namespace fakedrive {

// The tables whose layout the drive knows.
constexpr uint16_t kCommandTable = 3;
constexpr uint16_t kParameterTable = 9;
constexpr uint16_t kPanelTable = 90;
// Parameter and panel records: the index in bits 0-9 of their first word.
constexpr size_t kRecordSize = 60;
// Offsets in parameter and panel records.
constexpr size_t kUnitAt = 36;
constexpr size_t kLimitLoAt = 44;
constexpr size_t kLimitHiAt = 48;
constexpr size_t kSecondValueAt = 52;
constexpr size_t kValueAt = 56;

// The 32-bit word at the offset, low byte first (bytes past the end read 0),
// and the float that word holds.
uint32_t Word(const Bytes& bytes, size_t at);
float Float(const Bytes& bytes, size_t at);

// What a request asks of the drive.
struct RequestView {
    enum class Kind { Read, Write, Command, Login, PageRead, PageWrite, Other };
    Kind kind = Kind::Other;
    int table = -1;    // table requests only
    int index = -1;    // the record index of the parameter and panel tables, else a read's first request byte
    int selector = -1; // a read's first request byte
    int command = -1;  // a byte written to the command table
    std::string value; // what it carries, decoded where the table's layout is known, else in hex
    Bytes payload;     // table requests: the bytes after the table number, as they came
};

RequestView ViewRequest(const Frame& request);
// The record index of a parameter or panel record, or of a read request for one.
uint16_t RecordIndex(const Bytes& bytes);

// How the drive answered a request: "OK", "refused 0x89", "lost", "garbled
// (bad checksum)", "late 300 ms, OK", ... The reply is the one the drive
// decided on before the fault changed its way onto the line.
std::string ReplyText(const FaultSetting& fault, const Frame& reply);

struct LoggedExchange {
    RequestView request;
    std::string reply;

    // "write table 9 index 329 value 1450 second 1450 -> refused 0x03",
    // "command 0x80 -> refused 0x86", "login -> OK"; the pass phrase never shows.
    std::string Line() const;
};

} // namespace fakedrive
