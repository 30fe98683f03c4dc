// The extremes of a recording's values over aligned blocks of records at
// several resolutions (8, 64, 512 and 4096 records a block), kept up to date as
// records arrive: the extremes of a long stretch of records then take a few
// whole blocks and only the records at its two ends, so a pixel column that
// holds thousands of records costs about as much as one that holds a few.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace lmx {

// The lowest and highest value of some records and where each first occurs;
// NaN takes no part in the order but its first place is kept (a NaN is drawn
// where no number is).
struct ValueExtremes {
    static constexpr uint64_t kNone = ~uint64_t(0);
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    uint64_t lowAt = kNone;
    uint64_t highAt = kNone;
    uint64_t nanAt = kNone;

    void Add(uint64_t index, double value)
    {
        if (value != value) { // NaN
            if (nanAt == kNone)
                nanAt = index;
            return;
        }
        if (value < low) {
            low = value;
            lowAt = index;
        }
        if (value > high) {
            high = value;
            highAt = index;
        }
    }

    // Adds the extremes of records that all come after these.
    void Merge(const ValueExtremes& later)
    {
        if (later.lowAt != kNone && later.low < low) {
            low = later.low;
            lowAt = later.lowAt;
        }
        if (later.highAt != kNone && later.high > high) {
            high = later.high;
            highAt = later.highAt;
        }
        if (nanAt == kNone)
            nanAt = later.nanAt;
    }
};

class RecordExtremes {
public:
    using Index = uint64_t;
    static constexpr int kLevels = 4;
    static constexpr int kFanOutBits = 3;
    static constexpr Index kFanOut = Index(1) << kFanOutBits;

    // Forgets every block and makes room for a store of capacity records of
    // channels values.
    void Reset(uint32_t capacity, uint32_t channels);
    uint32_t GetChannels() const { return m_channels; }

    // The record at index with one value per channel. A block counts once it
    // has taken each of its records in order; a gap or a record twice leaves it
    // incomplete, and its records are then read one by one.
    void Add(Index index, const double* values);

    // Merges the extremes of records from .. to (inclusive) of every channel
    // into out (one per channel), using whole complete blocks where they fit
    // and readRecords(first, last, out) for the records between them.
    template <class ReadRecords>
    void Collect(Index from, Index to, ReadRecords&& readRecords, ValueExtremes* out) const
    {
        CollectAt(kLevels - 1, from, to, readRecords, out);
    }

private:
    static constexpr uint32_t kBroken = ~uint32_t(0);

    struct Block {
        Index number = ValueExtremes::kNone;
        uint32_t records = 0;
    };

    static Index BlockSize(int level) { return Index(1) << (kFanOutBits * (level + 1)); }

    // The complete block's extremes, one per channel, or null.
    const ValueExtremes* Find(int level, Index number) const;

    template <class ReadRecords>
    void CollectAt(int level, Index from, Index to, ReadRecords& readRecords, ValueExtremes* out) const
    {
        if (level < 0) {
            readRecords(from, to, out);
            return;
        }
        const Index size = BlockSize(level);
        const int bits = kFanOutBits * (level + 1);
        const Index firstBlock = (from + size - 1) >> bits;
        const Index endBlock = (to + 1) >> bits;
        if (firstBlock >= endBlock) {
            CollectAt(level - 1, from, to, readRecords, out);
            return;
        }
        if (from < firstBlock * size)
            CollectAt(level - 1, from, firstBlock * size - 1, readRecords, out);
        for (Index number = firstBlock; number < endBlock; ++number) {
            const ValueExtremes* block = Find(level, number);
            if (!block) {
                CollectAt(level - 1, number * size, number * size + size - 1, readRecords, out);
                continue;
            }
            for (uint32_t channel = 0; channel < m_channels; ++channel)
                out[channel].Merge(block[channel]);
        }
        if (endBlock * size <= to)
            CollectAt(level - 1, endBlock * size, to, readRecords, out);
    }

    uint32_t m_channels = 0;
    // Per level a ring of blocks (a power of two of them, found by a mask),
    // and their extremes channel by channel.
    std::vector<Block> m_blocks[kLevels];
    std::vector<ValueExtremes> m_extremes[kLevels];
};

} // namespace lmx
