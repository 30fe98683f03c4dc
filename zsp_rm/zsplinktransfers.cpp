// Page, table and typed transfers, the login, the listener and the legacy
// single-value request of the one connection.
#include "zsp_rm/zsplink.h"

#include "zsp_rm/zspresult.h"

#include <cstring>
#include <unistd.h>

namespace {

constexpr uint8_t kPageReadCommand = 0;
constexpr uint8_t kPageWriteCommand = 1;
constexpr int kMaxPageCount = 64;
constexpr uint8_t kTypeText = 8;

// Value width of the typed transfers' types 0..7.
int TypeWidth(uint8_t type)
{
    // The type indexes the table directly, so callers must rule out types above 7 first; text has
    // no fixed width and is handled apart.
    static const int kWidths[] = {1, 1, 2, 2, 4, 4, 4, 8};
    return kWidths[type];
}

// Number of bytes of the shortest big-endian form of a memory address.
int AddressWidth(uint32_t address)
{
    // Address 0 still takes one byte. PageRequest puts the width less one into the command, so the
    // result has to stay within 1 to 4.
    if (address < 0x100)
        return 1;
    if (address < 0x10000)
        return 2;
    if (address < 0x1000000)
        return 3;
    return 4;
}

// Reversed by hand: std::reverse would be instantiated here and exported.
void ReverseBytes(uint8_t* bytes, int count)
{
    for (int low = 0, high = count - 1; low < high; ++low, --high) {
        const uint8_t byte = bytes[low];
        bytes[low] = bytes[high];
        bytes[high] = byte;
    }
}

// Adds bytes behind those already in the request. The sum is formed as int, so it cannot wrap at
// 255 before the limit is tested, and a refused request stays unchanged.
bool Appends(ZspRequest& request, const uint8_t* bytes, int count, int maxData)
{
    if (request.length + count > maxData)
        return false;
    // An empty payload may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0)
        std::memcpy(request.data + request.length, bytes, static_cast<size_t>(count));
    request.length = static_cast<uint8_t>(request.length + count);
    return true;
}

// Hands a reply's data to a caller's buffer; a reply longer than callers' buffers
// hold is refused rather than written past their end.
uint8_t CopyReply(const ZspRequest& reply, uint8_t* length, uint8_t* data)
{
    if (reply.length > kZspMaxReplyData)
        return kZspInvalidFrame;
    if (length)
        *length = reply.length;
    if (reply.length > 0)
        std::memcpy(data, reply.data, reply.length);
    return kZspOk;
}

} // namespace

void ZspLink::TableRequest(uint16_t table, bool read, ZspRequest& request) const
{
    // Table numbers above 0xFF need two bytes, high byte first, and their own commands. Reading
    // table 0x0123 gives command 6 with data 01 23; reading table 0x23 gives command 2 with data
    // 23.
    const bool wide = table > 0xFF;
    request.command = static_cast<uint8_t>(read ? (wide ? 6 : 2) : (wide ? 7 : 3));
    request.length = 0;
    if (wide)
        request.data[request.length++] = static_cast<uint8_t>(table >> 8);
    request.data[request.length++] = static_cast<uint8_t>(table);
}

// Builds the part that page reads and writes share: command, shortest address form, then kind and
// count in one byte. WritePage appends its data after it. A count of 0 is refused with the same
// code as one above 64.
uint8_t ZspLink::PageRequest(bool write, uint8_t kind, uint32_t address, uint8_t count,
                             ZspRequest& request) const
{
    if (count == 0 || count > kMaxPageCount)
        return kZspTooManyDataBytes;
    const int width = AddressWidth(address);
    // Bit 0 tells write from read and the bits from 2 upwards hold the address width less one.
    // Writing at 0x012345 has width 3, so the command is 1 | (2 << 2) = 9 and the address bytes
    // are 01 23 45.
    request.command = static_cast<uint8_t>((write ? kPageWriteCommand : kPageReadCommand)
                                           | ((width - 1) << 2));
    request.length = 0;
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        request.data[request.length++] = static_cast<uint8_t>(address >> shift);
    // The count is sent less one, so 1 to 64 becomes 0 to 63 and fits the low six bits. The kind
    // must keep those bits clear, or the OR would alter the count.
    request.data[request.length++] = static_cast<uint8_t>(kind | (count - 1));
    return kZspOk;
}

// The room for data depends on how many address bytes the frame carries, so the limit is worked
// out from the current bus address length on each call.
int ZspLink::MaxRequestData() const
{
    return ZspMaxData(ZspAddressBytes(ZspAddressCode(m_addressLength)));
}

// The login is a write to table 0 of a field that is always seven bytes, padded with zeros. A
// seven-character passphrase fills it without a terminator.
uint8_t ZspLink::Login(const char* passphrase)
{
    // Looking one character past the limit is enough to detect a passphrase that is too long,
    // without scanning the rest of it.
    const size_t length = strnlen(passphrase, kZspPassphraseSize + 1);
    if (length > kZspPassphraseSize)
        return kZspTextTooLong;
    uint8_t field[kZspPassphraseSize] = {};
    std::memcpy(field, passphrase, length);
    return WriteTable(0, kZspPassphraseSize, field);
}

// Transact replaces the request with the reply, so the same object is then the source of the copy.
// The number of bytes written to data is the reply's length, not count.
uint8_t ZspLink::ReadPage(uint8_t kind, uint32_t address, uint8_t count, uint8_t* data)
{
    ZspRequest request;
    uint8_t result = PageRequest(false, kind, address, count, request);
    if (result == kZspOk)
        result = Transact(request);
    return result == kZspOk ? CopyReply(request, nullptr, data) : result;
}

uint8_t ZspLink::WritePage(uint8_t kind, uint32_t address, uint8_t count, const uint8_t* data)
{
    ZspRequest request;
    uint8_t result = PageRequest(true, kind, address, count, request);
    if (result != kZspOk)
        return result;
    if (!Appends(request, data, count, MaxRequestData()))
        return kZspTooManyDataBytes;
    return Transact(request);
}

uint8_t ZspLink::ReadTable(uint16_t table, uint8_t* length, uint8_t* data)
{
    ZspRequest request;
    TableRequest(table, true, request);
    const uint8_t result = Transact(request);
    return result == kZspOk ? CopyReply(request, length, data) : result;
}

uint8_t ZspLink::WriteTable(uint16_t table, uint8_t length, const uint8_t* data)
{
    ZspRequest request;
    TableRequest(table, false, request);
    if (!Appends(request, data, length, MaxRequestData()))
        return kZspTooManyDataBytes;
    return Transact(request);
}

// On entry *length is the number of bytes to send from data; on success both are overwritten by
// the reply. On failure they keep the caller's values.
uint8_t ZspLink::ExchangeTable(uint16_t table, bool read, uint8_t* length, uint8_t* data)
{
    ZspRequest request;
    TableRequest(table, read, request);
    if (!Appends(request, data, *length, MaxRequestData()))
        return kZspTooManyDataBytes;
    const uint8_t result = Transact(request);
    return result == kZspOk ? CopyReply(request, length, data) : result;
}

uint8_t ZspLink::ReadTyped(uint16_t table, uint8_t type, void* value)
{
    ZspRequest request;
    TableRequest(table, true, request);
    const uint8_t result = Transact(request);
    if (result != kZspOk)
        return result;
    const uint8_t length = request.length;
    // The swap goes by the reply's length, not by the type. With byte order 2, a reply of 01 02 03
    // 04 becomes 04 03 02 01; text is left in the order received.
    if (m_byteOrder == 2 && type != kTypeText && (length == 2 || length == 4 || length == 8))
        ReverseBytes(request.data, length);
    if (type > kTypeText)
        return kZspInvalidArgument;
    // Types above 8 have already returned, so TypeWidth is only asked for 0 to 7. Numeric replies
    // must match the width exactly, since value has room for just that type.
    const bool fits = type == kTypeText ? length <= kZspMaxTypedText : length == TypeWidth(type);
    if (!fits)
        return kZspFormatMismatch;
    std::memcpy(value, request.data, length);
    return kZspOk;
}

uint8_t ZspLink::WriteTyped(uint16_t table, uint8_t type, const void* value)
{
    if (type > kTypeText)
        return kZspInvalidArgument;
    uint8_t bytes[kZspMaxTypedText + 1];
    int width = 0;
    if (type == kTypeText) {
        // Scanning stops after 251 characters, so a text with no terminator within the limit is
        // refused rather than read on.
        width = static_cast<int>(strnlen(static_cast<const char*>(value), kZspMaxTypedText + 1));
        if (width > kZspMaxTypedText)
            return kZspTextTooLong;
    } else {
        width = TypeWidth(type);
    }
    // The value is copied first because the swap works in place and the caller's value is const.
    std::memcpy(bytes, value, static_cast<size_t>(width));
    if (m_byteOrder == 2 && type != kTypeText)
        ReverseBytes(bytes, width);
    return WriteTable(table, static_cast<uint8_t>(width), bytes);
}

void ZspLink::GetStatistics(ZspStatistics& statistics) const
{
    statistics.counters = m_counters;
    std::memcpy(statistics.identification4, m_identification, 4);
    std::memcpy(statistics.identification2, m_identification + 4, 2);
    statistics.identification1 = m_identification[6];
    statistics.byteOrder = m_byteOrder;
    statistics.lastHeader = m_lastFrame.header;
    std::memcpy(statistics.lastAddress, m_lastFrame.address, 4);
    statistics.lastLength = m_lastFrame.length;
}

// Puts one bare byte on the serial transport, with no framing. An open line takes precedence over
// the port descriptor; with neither open the result is false.
bool ZspLink::WriteByte(uint8_t byte)
{
    if (m_lineOpen)
        return m_line->Write(&byte, 1);
    return m_serial >= 0 && write(m_serial, &byte, 1) == 1;
}

uint8_t ZspLink::SendOnly(ZspRequest& request)
{
    ZspMessage message;
    const uint8_t result = BuildMessage(request, message);
    return result == kZspOk ? SendFrame(message) : result;
}

// Stopping at zero keeps an unmatched call from making the count negative, which would hide the
// next BeginTransfer from Listen.
void ZspLink::EndTransfer()
{
    if (m_busy > 0)
        --m_busy;
}

void ZspLink::Listen()
{
    // Reading here during a transfer would take frames that the transfer is waiting for.
    if (m_busy > 0)
        return;
    // Good frames go to the monitor on their way in; a bad one ends listening.
    ZspMessage message;
    while (ReceiveFrame(message) == kZspOk) {
    }
}

bool ZspLink::SingleValueRequest(uint16_t address, uint16_t& value, uint8_t function)
{
    m_singleValue.function = function;
    m_singleValue.addressLow = static_cast<uint8_t>(address);
    m_singleValue.addressHigh = static_cast<uint8_t>(address >> 8);
    m_singleValue.valueLow = 0;
    m_singleValue.valueHigh = 0;
    // The offset applies to table functions only, and the sum wraps at 16 bits: 0xFFFF with offset
    // 2 gives table 1. The page functions 8 and 9 use the plain address.
    const uint16_t table = static_cast<uint16_t>(address + m_tableOffset);
    // Reads fill the bytes from the reply; writes send the value, low byte first.
    const bool reads = function == 8 || function == 16 || function == 17;
    uint8_t bytes[kZspBufferSize] = {};
    if (!reads) {
        bytes[0] = static_cast<uint8_t>(value);
        bytes[1] = static_cast<uint8_t>(value >> 8);
    }
    uint8_t length = 0;
    uint8_t result = kZspOk;
    switch (function) {
    // A page read of one byte yields an 8-bit value, so the high byte is cleared whatever the
    // reply held.
    case 8: result = ReadPage(0, address, 1, bytes); bytes[1] = 0; break;
    case 9: result = WritePage(0, address, 1, bytes); break;
    case 16:
    case 17: result = ReadTable(table, &length, bytes); break;
    case 18: result = WriteTable(table, 2, bytes); break;
    case 19: result = WriteTable(table, 1, bytes); break;
    default:
        m_singleValue.function = 0x84;
        m_singleValue.status = 7;
        return false;
    }
    // On failure the caller's value is untouched and the record's value bytes stay zero from the
    // start of the call.
    if (result != kZspOk) {
        m_singleValue.status = 2;
        return false;
    }
    m_singleValue.valueLow = bytes[0];
    m_singleValue.valueHigh = bytes[1];
    // Only the first two bytes count, low byte first: 34 12 gives 0x1234. A one-byte table reply
    // leaves the high byte at its initial zero, and after a write the value comes back as it was
    // given.
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}
