/*
 * Converts messages to and from their wire form and judges whether a received frame answers a
 * request. Encoding joins header, address and data, appends a checksum and stuffs the bytes;
 * decoding undoes this in reverse order and fills the message only once the checks have passed.
 * The functions keep no state, so matching needs the bus address handed in.
 */
#include "zsp_rm/zspframe.h"

#include "zsp_rm/zspresult.h"

#include <cstring>

int ZspAddressBytes(int addressCode)
{
    return addressCode == 3 ? 4 : addressCode;
}

int ZspAddressCode(int addressLength)
{
    return addressLength == 4 ? 3 : (addressLength & 3);
}

size_t ZspCobsEncode(const uint8_t* raw, size_t length, uint8_t* encoded)
{
    // Each code byte is one more than the count of non-zero bytes after it, and its place is
    // reserved before that count is known. 11 00 22 becomes 02 11 02 22. Code is a single byte: a
    // raw frame of at most 253 bytes keeps it at 254 or below, while 255 non-zero bytes in a row
    // would wrap it to 0.
    size_t codePos = 0;
    size_t out = 1;
    uint8_t code = 1;
    for (size_t i = 0; i < length; ++i) {
        if (raw[i] == 0) {
            encoded[codePos] = code;
            codePos = out++;
            code = 1;
        } else {
            encoded[out++] = raw[i];
            ++code;
        }
    }
    encoded[codePos] = code;
    return out;
}

int ZspCobsDecode(const uint8_t* encoded, size_t length, uint8_t* raw)
{
    size_t in = 0;
    int out = 0;
    while (in < length) {
        const uint8_t code = encoded[in++];
        if (code == 0 || code - 1u > length - in)
            return -1;
        for (int i = 1; i < code; ++i)
            raw[out++] = encoded[in++];
        // A block end stands for a zero, except at the end of the input, where the encoder had
        // none to replace.
        if (in < length)
            raw[out++] = 0;
    }
    return out;
}

size_t ZspEncodeFrame(const ZspMessage& message, uint8_t* wire)
{
    uint8_t raw[kZspBufferSize];
    const int addressBytes = ZspAddressBytes((message.header >> 5) & 3);
    size_t m = 0;
    raw[m++] = message.header;
    std::memcpy(raw + m, message.address, static_cast<size_t>(addressBytes));
    m += static_cast<size_t>(addressBytes);
    std::memcpy(raw + m, message.data, message.length);
    m += message.length;
    uint8_t sum = 0;
    for (size_t i = 0; i < m; ++i)
        sum = static_cast<uint8_t>(sum + raw[i]);
    // The checksum brings the byte sum to 0 modulo 256. Header 02 with data 00 gets FE, and the
    // raw bytes 02 00 FE go out as 02 02 02 FE 00.
    raw[m++] = static_cast<uint8_t>(-sum);
    const size_t encoded = ZspCobsEncode(raw, m, wire);
    wire[encoded] = 0;
    return encoded + 1;
}

uint8_t ZspDecodeFrame(const uint8_t* encoded, size_t length, ZspMessage& message)
{
    uint8_t raw[kZspBufferSize];
    // A frame this long cannot come from a drive and would not fit the buffers.
    if (length > kZspBufferSize)
        return kZspInvalidFrame;
    const int m = ZspCobsDecode(encoded, length, raw);
    if (m < 0)
        return kZspInvalidFrame;
    uint8_t sum = 0;
    for (int i = 0; i < m; ++i)
        sum = static_cast<uint8_t>(sum + raw[i]);
    if (sum != 0)
        return kZspChecksumError;
    // An empty frame also sums to 0, so the checksum alone does not stop it.
    if (m < 2)
        return kZspInvalidFrame;
    const int addressBytes = ZspAddressBytes((raw[0] >> 5) & 3);
    if (m < 2 + addressBytes)
        return kZspInvalidFrame;
    message.header = raw[0];
    // The four bytes after the header, as far as the frame has them.
    std::memset(message.address, 0, sizeof message.address);
    std::memcpy(message.address, raw + 1, static_cast<size_t>(m - 1 < 4 ? m - 1 : 4));
    // Takes off header, address and checksum. Decoding yields at most 255 raw bytes, so the result
    // fits in one byte.
    message.length = static_cast<uint8_t>(m - 2 - addressBytes);
    std::memcpy(message.data, raw + 1 + addressBytes, message.length);
    return kZspOk;
}

ZspReplyMatch ZspMatchReply(const ZspMessage& frame, int addressLength, const uint8_t* address)
{
    if (!(frame.header & kZspReplyFlag))
        return ZspReplyMatch::NotReply;
    const int code = (frame.header >> 5) & 3;
    if (code != ZspAddressCode(addressLength))
        return ZspReplyMatch::OtherAddressLength;
    if (addressLength > 0
        && std::memcmp(frame.address, address, static_cast<size_t>(ZspAddressBytes(code))) != 0)
        return ZspReplyMatch::AddressMismatch;
    return ZspReplyMatch::Accepted;
}

uint8_t ZspReplyResult(const ZspMessage& reply)
{
    if ((reply.header & kZspCommandMask) != kZspErrorCommand || reply.length < 2
        || reply.data[0] != 0)
        return kZspOk;
    return MapDeviceError(reply.data[1]);
}
