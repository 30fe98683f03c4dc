/*
 * Converts between a frame and its bytes on the wire. On the way out RawFrame lays out the fields
 * and adds the checksum, Stuff removes the zeros and WireForm appends the delimiter. DecodeFrame
 * takes the same path backwards, but expects the delimiter to be gone already.
 */
#include "tools/fakedrive/fakeframe.h"

#include <algorithm>
#include <numeric>

namespace fakedrive {

size_t AddressSize(int addressCode)
{
    static const size_t kSizes[] = {0, 1, 2, 4};
    // Code 3 stands for 4 bytes, not 3; the mask keeps the lookup inside the table.
    return kSizes[addressCode & 3];
}

Bytes RawFrame(const Frame& frame)
{
    Bytes raw(1 + frame.address.size() + frame.data.size() + 1);
    raw[0] = frame.header;
    const auto dataAt = std::copy(frame.address.begin(), frame.address.end(), raw.begin() + 1);
    std::copy(frame.data.begin(), frame.data.end(), dataAt);
    const unsigned sum = std::accumulate(raw.begin(), raw.end() - 1, 0u);
    // A sum of 0x1FE gives 0x02. When the low byte of the sum is 0, the cast turns 0x100 into 0.
    raw.back() = static_cast<uint8_t>(0x100 - (sum & 0xFF));
    return raw;
}

Bytes Stuff(const Bytes& raw)
{
    // Each run of non-zero bytes up to a zero (or the end) becomes its length + 1
    // followed by the run.
    Bytes out;
    size_t runStart = 0;
    // The end counts as one more zero, so 05 00 07 becomes 02 05 02 07 and empty input becomes 01.
    for (size_t i = 0; i <= raw.size(); ++i) {
        if (i == raw.size() || raw[i] == 0) {
            out.push_back(static_cast<uint8_t>(i - runStart + 1));
            out.insert(out.end(), raw.begin() + static_cast<long>(runStart),
                       raw.begin() + static_cast<long>(i));
            runStart = i + 1;
        }
    }
    return out;
}

std::optional<Bytes> Unstuff(const Bytes& stuffed)
{
    Bytes raw;
    size_t at = 0;
    while (at < stuffed.size()) {
        const size_t run = stuffed[at];
        // A length of 0 would never advance the loop, and a run past the end would read outside
        // the input.
        if (run == 0 || at + run > stuffed.size())
            return std::nullopt;
        raw.insert(raw.end(), stuffed.begin() + static_cast<long>(at + 1),
                   stuffed.begin() + static_cast<long>(at + run));
        at += run;
        if (at < stuffed.size())
            raw.push_back(0);
    }
    return raw;
}

Bytes WireForm(const Bytes& raw)
{
    Bytes wire = Stuff(raw);
    wire.push_back(0);
    return wire;
}

Bytes EncodeFrame(const Frame& frame)
{
    return WireForm(RawFrame(frame));
}

std::optional<Frame> DecodeFrame(const Bytes& stuffed)
{
    const std::optional<Bytes> raw = Unstuff(stuffed);
    if (!raw || raw->size() < 2)
        return std::nullopt;
    if ((std::accumulate(raw->begin(), raw->end(), 0u) & 0xFF) != 0)
        return std::nullopt;
    Frame frame;
    frame.header = (*raw)[0];
    const size_t addressSize = AddressSize(frame.AddressCode());
    // Header and checksum take the 2 bytes besides the address.
    if (raw->size() < 2 + addressSize)
        return std::nullopt;
    frame.address.assign(raw->begin() + 1, raw->begin() + 1 + static_cast<long>(addressSize));
    frame.data.assign(raw->begin() + 1 + static_cast<long>(addressSize), raw->end() - 1);
    return frame;
}

} // namespace fakedrive
