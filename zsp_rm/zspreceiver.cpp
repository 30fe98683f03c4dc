/*
 * Turns received bytes into decoded frames and counts each outcome. Serial bytes are collected up
 * to a zero delimiter, while a TCP block arrives whole; both paths drop the delimiter and end in
 * ZspCheckFrame, which raises one counter per frame.
 */
#include "zsp_rm/zspreceiver.h"

#include "zsp_rm/zspresult.h"

namespace {

// A delimiter must end at least this many encoded bytes (header and checksum
// stuffed), else it is line noise.
constexpr size_t kMinEncodedFrame = 3;

} // namespace

uint8_t ZspCheckFrame(const uint8_t* encoded, size_t length, ZspMessage& message,
                      ZspFrameCounters& counters)
{
    const uint8_t result = ZspDecodeFrame(encoded, length, message);
    if (result == kZspOk)
        ++counters.good;
    else if (result == kZspChecksumError)
        ++counters.checksumErrors;
    else
        ++counters.framingErrors;
    return result;
}

int ZspSerialReceiver::Push(uint8_t byte, ZspMessage& message, ZspFrameCounters& counters)
{
    if (m_skipping) {
        // The delimiter that ends the lost frame is swallowed too, so collecting restarts with the
        // byte after it.
        if (byte == 0)
            m_skipping = false;
        return kPending;
    }
    m_buffer[m_fill++] = byte;
    if (byte != 0) {
        // Only a nonzero byte triggers this, so a delimiter may still take the last place in the
        // buffer.
        if (m_fill == kZspBufferSize) {
            // The lost frame counts as a receive overflow.
            ++counters.overflows;
            m_skipping = true;
            m_fill = 0;
        }
        return kPending;
    }
    const size_t encoded = m_fill - 1;
    m_fill = 0;
    if (encoded < kMinEncodedFrame) {
        ++counters.framingErrors;
        return kPending;
    }
    return ZspCheckFrame(m_buffer, encoded, message, counters);
}

void ZspSerialReceiver::Reset()
{
    m_fill = 0;
    m_skipping = false;
}

uint8_t ZspCheckTcpBlock(const uint8_t* block, size_t length, ZspMessage& message,
                         ZspFrameCounters& counters)
{
    // The length is tested first, so an empty block is never indexed.
    if (length < kMinEncodedFrame || block[length - 1] != 0) {
        ++counters.framingErrors;
        return kZspInvalidFrame;
    }
    return ZspCheckFrame(block, length - 1, message, counters);
}
