// The fake drive's own frame codec. It is written apart from the protocol
// library's codec on purpose: a fault shared by both ends could not show in a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace fakedrive {

using Bytes = std::vector<uint8_t>;

struct Frame {
    uint8_t header = 0;
    Bytes address; // as many bytes as the header's address-length code says
    Bytes data;

    uint8_t Command() const { return header & 0x1F; }
    int AddressCode() const { return (header >> 5) & 3; }
    bool IsReply() const { return (header & 0x80) != 0; }
};

// Address bytes on the wire for an address-length code: 0, 1, 2 or 4.
size_t AddressSize(int addressCode);

// Raw frame bytes: header, address, data and the checksum that makes them add up to 0.
Bytes RawFrame(const Frame& frame);
// Byte stuffing without zeros; one byte longer than the input.
Bytes Stuff(const Bytes& raw);
// Reverses Stuff; nothing when the code bytes do not fit the input.
std::optional<Bytes> Unstuff(const Bytes& stuffed);
// Stuffed raw bytes followed by the 0x00 delimiter.
Bytes WireForm(const Bytes& raw);
// The whole wire form of a frame.
Bytes EncodeFrame(const Frame& frame);
// Decodes the stuffed bytes of one frame (delimiter excluded); nothing when the
// stuffing, the checksum or the length for the address is wrong.
std::optional<Frame> DecodeFrame(const Bytes& stuffed);

} // namespace fakedrive
