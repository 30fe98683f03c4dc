/*
 * Puts an exchange between program and drive into words, for a log of one line per exchange.
 * ViewRequest sorts a request by its command number into a table or page access and fills a
 * RequestView with what it finds; ReplyText describes the answer together with what a fault did to
 * it. LoggedExchange::Line joins the two. Word, Float and RecordIndex read the payload fields, low
 * byte first, for the decoding here.
 */
#include "tools/fakedrive/wirelog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace fakedrive {

namespace {

// The highest number that fits the five command bits of a header; ReplyText recognises a refusal
// by it.
constexpr uint8_t kErrorCommand = 31;
constexpr uint16_t kLoginTable = 0;
constexpr uint16_t kSetpointTable = 108;
constexpr uint16_t kRemoteTable = 186;
constexpr uint16_t kStimulationMaskTable = 153;
constexpr uint16_t kStimulationInputTable = 154;
constexpr uint16_t kStimulationOutputTable = 155;
constexpr size_t kUnitSize = 8;

// The attribute makes the compiler check the arguments against the format string, which matters
// because varargs carry no types.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...)
{
    char text[160];
    va_list arguments;
    va_start(arguments, format);
    // Cuts off whatever exceeds 159 characters, so text of open length, such as a hex dump, is
    // appended to the result and not passed through here.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// Nine digits: every float shows as the exact word it is, 1449.99988 beside 1450.
std::string FloatText(float value)
{
    return Format("%.9g", static_cast<double>(value));
}

std::string Hex(const Bytes& bytes, size_t from = 0)
{
    std::string text;
    for (size_t i = from; i < bytes.size(); ++i)
        text += Format("%s%02X", text.empty() ? "" : " ", bytes[i]);
    return text;
}

bool IsAddressRecord(const Bytes& record)
{
    // The size test runs first and covers the whole unit field, so the four characters compared
    // lie inside the record.
    return record.size() >= kUnitAt + kUnitSize &&
           std::string(reinterpret_cast<const char*>(record.data() + kUnitAt), 4) == "ipv4";
}

std::string ParameterWriteText(const Bytes& record)
{
    if (IsAddressRecord(record)) {
        // The top byte of the word is the first number of the address: the bytes 01 00 00 7F form
        // 0x7F000001 and print as 127.0.0.1.
        const uint32_t address = Word(record, kValueAt);
        return Format("address %u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                      address & 0xFF);
    }
    return "value " + FloatText(Float(record, kValueAt)) + " second " + FloatText(Float(record, kSecondValueAt));
}

// A write of a table whose layout the drive knows, in its own terms.
std::string WriteText(uint16_t table, const Bytes& payload)
{
    // Word fills missing bytes with zeros, so a payload too short for its table would show a false
    // number. Hence the size tests: a payload that fails its test leaves the switch and is dumped
    // as hex.
    switch (table) {
    case kParameterTable:
        if (payload.size() >= kRecordSize)
            return ParameterWriteText(payload);
        break;
    case kPanelTable:
        if (payload.size() >= kRecordSize)
            return Format("value %u", Word(payload, kValueAt));
        break;
    case kSetpointTable:
        if (payload.size() == 4)
            return "setpoint " + FloatText(Float(payload, 0));
        break;
    case kRemoteTable:
        if (payload.size() == 4)
            return Format("remote word %u", Word(payload, 0));
        break;
    case kStimulationMaskTable:
        if (payload.size() == 4)
            return Format("override mask 0x%08X", Word(payload, 0));
        break;
    case kStimulationInputTable:
        if (payload.size() == 24)
            return Format("digital inputs 0x%X", Word(payload, 0)) + " analog 1 " + FloatText(Float(payload, 8)) +
                   " analog 2 " + FloatText(Float(payload, 12));
        break;
    case kStimulationOutputTable:
        if (payload.size() == 12)
            return Format("relays 0x%X digital outputs %u %u", payload[1] & 3u, payload[2], payload[3]) +
                   " analog output " + FloatText(Float(payload, 4));
        break;
    default: break;
    }
    return Hex(payload);
}

// Fills the view for the commands 2, 3, 6 and 7. Data too short for the table number leaves the
// view as it was.
void ViewTable(const Frame& request, RequestView& view)
{
    const uint8_t command = request.Command();
    const size_t tableBytes = command >= 6 ? 2 : 1;
    const Bytes& data = request.data;
    if (data.size() < tableBytes)
        return;
    // The table number has its high byte first, unlike the words in the payload: 00 6C is table
    // 108.
    const uint16_t table = tableBytes == 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : data[0];
    const Bytes payload(data.begin() + static_cast<long>(tableBytes), data.end());
    view.table = table;
    view.payload = payload;
    // The lowest command bit tells a write (3, 7) from a read (2, 6).
    const bool write = (command & 1) != 0;
    const bool recordTable = table == kParameterTable || table == kPanelTable;
    if (!write) {
        view.kind = RequestView::Kind::Read;
        if (!payload.empty())
            view.selector = payload[0];
        // A read of a record table gets the full record index while the selector keeps its low
        // byte: the payload 2C 01 gives selector 44 and index 300. With one byte, that byte serves
        // as both.
        if (recordTable && payload.size() >= 2)
            view.index = RecordIndex(payload);
        else if (!payload.empty())
            view.index = payload[0];
        return;
    }
    // Returns without setting a value, so the log line does not show the login's payload.
    if (table == kLoginTable) {
        view.kind = RequestView::Kind::Login;
        return;
    }
    // A payload of another length to this table is treated as an ordinary write below.
    if (table == kCommandTable && payload.size() == 1) {
        view.kind = RequestView::Kind::Command;
        view.command = payload[0];
        view.value = Format("0x%02X", payload[0]);
        return;
    }
    view.kind = RequestView::Kind::Write;
    if (recordTable && payload.size() >= 2)
        view.index = RecordIndex(payload);
    view.value = WriteText(table, payload);
}

void ViewPage(const Frame& request, RequestView& view)
{
    const uint8_t command = request.Command();
    // Bits 2 and 3 hold the number of address bytes less one: command 1 has one, command 5 two and
    // command 13 four.
    const size_t addressBytes = static_cast<size_t>((command >> 2) & 3) + 1;
    const Bytes& data = request.data;
    // One byte follows the address, holding kind and count.
    if (data.size() < addressBytes + 1)
        return;
    uint32_t address = 0;
    for (size_t i = 0; i < addressBytes; ++i)
        address = address << 8 | data[i];
    view.kind = (command & 1) != 0 ? RequestView::Kind::PageWrite : RequestView::Kind::PageRead;
    // The top two bits are the kind and the lower six the count less one, so 0x9F reads as kind
    // 0x80, count 32, and the count runs from 1 to 64.
    view.value = Format("kind 0x%02X address 0x%X count %u", data[addressBytes] & 0xC0u, address,
                        (data[addressBytes] & 0x3Fu) + 1);
}

const char* OperationName(RequestView::Kind kind)
{
    switch (kind) {
    case RequestView::Kind::Read: return "read";
    case RequestView::Kind::Write: return "write";
    case RequestView::Kind::Command: return "command";
    case RequestView::Kind::Login: return "login";
    case RequestView::Kind::PageRead: return "page read";
    case RequestView::Kind::PageWrite: return "page write";
    case RequestView::Kind::Other: break;
    }
    return "request";
}

// Names the faults after which ReplyText leaves out the answer itself; nullptr sends it on to its
// own switch.
const char* GarbleName(Fault fault)
{
    switch (fault) {
    case Fault::BadChecksum: return "bad checksum";
    case Fault::ShortFrame: return "cut short";
    case Fault::WrongAddress: return "wrong address";
    case Fault::WrongAddressLength: return "wrong address length";
    case Fault::ReplyFlagClear: return "reply flag clear";
    case Fault::OversizeFrame: return "oversize noise first";
    case Fault::DroppedBytes: return "byte dropped";
    default: return nullptr;
    }
}

} // namespace

// Reads up to four bytes, low byte first. Bytes beyond the end count as 0, so 6C 00 gives 108 and
// a position past the end gives 0.
uint32_t Word(const Bytes& bytes, size_t at)
{
    uint32_t word = 0;
    for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        word |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return word;
}

float Float(const Bytes& bytes, size_t at)
{
    const uint32_t word = Word(bytes, at);
    float value;
    // Copies the bit pattern; reading the word through a float pointer would break the aliasing
    // rules.
    std::memcpy(&value, &word, sizeof value);
    return value;
}

uint16_t RecordIndex(const Bytes& bytes)
{
    // Ten bits hold the index, up to 1023; the upper six bits of the second byte are masked off,
    // so 2C 05 also gives 300. Fewer than two bytes give 0.
    return bytes.size() < 2 ? 0 : static_cast<uint16_t>((bytes[0] | bytes[1] << 8) & 0x3FF);
}

RequestView ViewRequest(const Frame& request)
{
    RequestView view;
    const uint8_t command = request.Command();
    // Below 16, bit 1 of the command separates table access from page access. What fits neither,
    // such as 10 or 16, is logged as its number and raw data.
    if (command == 2 || command == 3 || command == 6 || command == 7)
        ViewTable(request, view);
    else if (command < 16 && (command & 3) < 2)
        ViewPage(request, view);
    else
        view.value = Format("command %u", command) + (request.data.empty() ? "" : " " + Hex(request.data));
    return view;
}

std::string ReplyText(const FaultSetting& fault, const Frame& reply)
{
    // A refusal carries a 0 and then the error code, so both bytes must be there before the code
    // is read.
    const bool refused = reply.Command() == kErrorCommand && reply.data.size() >= 2 && reply.data[0] == 0;
    const std::string answer = refused ? Format("refused 0x%02X", reply.data[1]) : "OK";
    // Comes before the switch, so a garbled reply is logged as garbled even when it held a
    // refusal.
    if (const char* garble = GarbleName(fault.kind))
        return std::string("garbled (") + garble + ")";
    switch (fault.kind) {
    case Fault::NoReply: return "lost";
    case Fault::Silence: return Format("lost, then silent for %d ms", fault.value);
    case Fault::PeerClose: return "lost, the drive closed the connection";
    case Fault::Held: return "held back, " + answer;
    case Fault::LateReply: return Format("late %d ms, ", fault.value) + answer;
    case Fault::SplitReply: return Format("split %d ms apart, ", fault.value) + answer;
    case Fault::CoalescedReply: return "sent twice, " + answer;
    case Fault::LeadingNoise: return "noise first, " + answer;
    default: return answer;
    }
}

// A setpoint write reads "write table 108 setpoint 5 -> OK". Table and index appear for plain
// reads and writes, and a negative index means there is none to show.
std::string LoggedExchange::Line() const
{
    std::string line = OperationName(request.kind);
    const bool plainTable = request.kind == RequestView::Kind::Read || request.kind == RequestView::Kind::Write;
    if (plainTable)
        line += " table " + std::to_string(request.table);
    if (plainTable && request.index >= 0)
        line += " index " + std::to_string(request.index);
    if (!request.value.empty())
        line += " " + request.value;
    return line + " -> " + reply;
}

} // namespace fakedrive
