// Collecting received bytes into checked frames: the serial receiver that buffers
// bytes up to the delimiter, and the TCP receiver that takes one block as one frame.
#pragma once

#include "zsp_rm/zspframe.h"

#include <cstddef>
#include <cstdint>

// The frame counters of a connection; they only ever rise.
struct ZspFrameCounters {
    uint32_t good = 0;
    uint32_t checksumErrors = 0;
    uint32_t framingErrors = 0;
    uint32_t overflows = 0;
    uint32_t notReplies = 0;
    uint32_t addressMismatches = 0;
};

// Decodes and checks one frame's encoded bytes and counts the outcome.
uint8_t ZspCheckFrame(const uint8_t* encoded, size_t length, ZspMessage& message,
                      ZspFrameCounters& counters);

// Buffers serial bytes until a delimiter. A frame that outgrows the buffer is lost:
// the bytes up to the next delimiter are skipped and the loss counts as an overflow.
class ZspSerialReceiver {
public:
    // Pending means the byte was taken and no frame is complete yet.
    static constexpr int kPending = -1;

    // Takes one byte; at a frame's delimiter returns 0 (message filled), 9 or 10.
    int Push(uint8_t byte, ZspMessage& message, ZspFrameCounters& counters);
    // Drops a partly received frame.
    void Reset();
    size_t Buffered() const { return m_fill; }

private:
    uint8_t m_buffer[kZspBufferSize] = {};
    size_t m_fill = 0;
    bool m_skipping = false;
};

// Checks one received TCP block, which must hold exactly one frame with its delimiter.
uint8_t ZspCheckTcpBlock(const uint8_t* block, size_t length, ZspMessage& message,
                         ZspFrameCounters& counters);
