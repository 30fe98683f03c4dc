// The wire frame of the device service protocol: header, bus address, data and
// checksum, byte-stuffed so that 0x00 only ever delimits frames.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kZspMaxRawFrame = 253;     // header + address + data + checksum
constexpr int kZspMaxDataNoAddress = 251;
constexpr int kZspMaxWireFrame = 255;    // encoded raw frame plus the delimiter
constexpr int kZspBufferSize = 256;      // every receive and decode buffer
constexpr uint8_t kZspReplyFlag = 0x80;
constexpr uint8_t kZspCommandMask = 0x1F;
constexpr uint8_t kZspMaxCommand = 31;
constexpr uint8_t kZspErrorCommand = 31;

// A frame in memory. For a received frame the address holds the four bytes that
// follow the header, whatever its address-length code says.
struct ZspMessage {
    uint8_t header = 0;
    uint8_t address[4] = {};
    uint8_t length = 0;
    uint8_t data[kZspBufferSize] = {};
};

// What a caller of the transaction hands in; the reply is written back into it.
struct ZspRequest {
    uint8_t command = 0;
    uint8_t length = 0;
    uint8_t data[kZspBufferSize] = {};
};

// Number of address bytes on the wire for an address-length code (0, 1, 2 or 4).
int ZspAddressBytes(int addressCode);
// Address-length code for a stored bus address length: 3 for 4 bytes, else the length.
int ZspAddressCode(int addressLength);
// Largest data field next to an address of the given number of bytes.
inline int ZspMaxData(int addressBytes) { return kZspMaxDataNoAddress - addressBytes; }

// Byte stuffing of a raw frame of at most kZspMaxRawFrame bytes; the result is one
// byte longer and holds no zero. Returns the encoded length.
size_t ZspCobsEncode(const uint8_t* raw, size_t length, uint8_t* encoded);
// Reverses the stuffing of encoded bytes (delimiter excluded) into raw, which holds
// kZspBufferSize bytes. Returns the raw length, or -1 when a code byte is 0 or
// announces more bytes than remain.
int ZspCobsDecode(const uint8_t* encoded, size_t length, uint8_t* raw);

// Builds the wire form of a message (delimiter included) into wire, which holds
// kZspBufferSize bytes. The data length must fit the frame (ZspMaxData).
size_t ZspEncodeFrame(const ZspMessage& message, uint8_t* wire);

// Decodes and checks encoded bytes (delimiter excluded) and fills message.
// Returns 0, kZspChecksumError or kZspInvalidFrame.
uint8_t ZspDecodeFrame(const uint8_t* encoded, size_t length, ZspMessage& message);

enum class ZspReplyMatch { Accepted, NotReply, OtherAddressLength, AddressMismatch };

// Whether a received frame answers a request sent with the given bus address.
ZspReplyMatch ZspMatchReply(const ZspMessage& frame, int addressLength, const uint8_t* address);

// The transaction's result for an accepted reply: the mapped device error for an
// error reply (command 31, data byte 0 equal to 0), else 0.
uint8_t ZspReplyResult(const ZspMessage& reply);
