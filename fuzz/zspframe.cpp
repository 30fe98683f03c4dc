// The frame decoder on arbitrary bytes, and every frame built from arbitrary
// fields decoding back to those fields.
#include "zsp_rm/zspframe.h"
#include "zsp_rm/zspresult.h"

#include <cstdlib>
#include <cstring>

namespace {

// The length is checked only when decoding succeeds; a refused frame may leave anything in the
// message.
void DecodeArbitrary(const uint8_t* data, size_t size)
{
    ZspMessage message;
    if (ZspDecodeFrame(data, size, message) == kZspOk
        && message.length > kZspBufferSize - 2)
        std::abort();
}

// Byte 0 is the header, bytes 1 to 4 the address and the rest the data, so 5 bytes make a frame
// without data.
void RoundTrip(const uint8_t* data, size_t size)
{
    if (size < 5)
        return;
    ZspMessage sent;
    sent.header = data[0];
    std::memcpy(sent.address, data + 1, 4);
    // Bits 5 and 6 of the header select the address size; header 0x40 passes 2.
    const int addressBytes = ZspAddressBytes((sent.header >> 5) & 3);
    size_t length = size - 5;
    // Cut before the cast to one byte and the copy, since the input can be longer than a frame's
    // data.
    if (length > static_cast<size_t>(ZspMaxData(addressBytes)))
        length = static_cast<size_t>(ZspMaxData(addressBytes));
    sent.length = static_cast<uint8_t>(length);
    std::memcpy(sent.data, data + 5, length);

    uint8_t wire[kZspBufferSize];
    const size_t wireLength = ZspEncodeFrame(sent, wire);
    // Zero may appear only as the last byte, where it ends the frame.
    if (wireLength > kZspMaxWireFrame || wire[wireLength - 1] != 0
        || std::memchr(wire, 0, wireLength - 1) != nullptr)
        std::abort();
    ZspMessage received;
    // The decoder gets the frame without its closing zero. Only the address bytes the header
    // selects are compared.
    if (ZspDecodeFrame(wire, wireLength - 1, received) != kZspOk || received.header != sent.header
        || received.length != sent.length || std::memcmp(received.data, sent.data, length) != 0
        || std::memcmp(received.address, sent.address, static_cast<size_t>(addressBytes)) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodeArbitrary(data, size);
    RoundTrip(data, size);
    return 0;
}
