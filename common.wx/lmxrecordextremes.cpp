/*
 * Maintains a ring of blocks per level whose extremes grow with each record, and hands out a block
 * once it is complete. Reset has to size the rings first; while they are empty Add does nothing
 * and Find returns null, which sends Collect down to the records themselves.
 */
#include "common.wx/lmxrecordextremes.h"

#include <cstddef>
#include <new>

namespace lmx {

void RecordExtremes::Reset(uint32_t capacity, uint32_t channels)
{
    m_channels = channels;
    try {
        for (int level = 0; level < kLevels; ++level) {
            // A store of capacity records overlaps at most this many blocks.
            size_t ring = 1;
            // The two extra blocks are those cut at either end. Capacity 1000 at 8 records a block
            // needs 125 + 2 = 127, so the ring gets 128.
            while (ring < size_t(capacity / BlockSize(level)) + 2)
                ring *= 2;
            m_blocks[level].assign(ring, Block());
            m_extremes[level].assign(ring * channels, ValueExtremes());
        }
    } catch (const std::bad_alloc&) {
        // Without blocks every stretch is read record by record: slower, the same curves.
        for (int level = 0; level < kLevels; ++level) {
            std::vector<Block>().swap(m_blocks[level]);
            std::vector<ValueExtremes>().swap(m_extremes[level]);
        }
    }
}

void RecordExtremes::Add(Index index, const double* values)
{
    for (int level = 0; level < kLevels; ++level) {
        std::vector<Block>& blocks = m_blocks[level];
        if (blocks.empty())
            return;
        const Index size = BlockSize(level);
        const Index number = index >> (kFanOutBits * (level + 1));
        const size_t slot = size_t(number & (blocks.size() - 1));
        Block& block = blocks[slot];
        ValueExtremes* extremes = m_extremes[level].data() + slot * m_channels;
        // The slot still holds an older block, which the new one replaces: in a ring of 128,
        // record 1030 belongs to block 128 and takes slot 0 from block 0.
        if (block.number != number) {
            block.number = number;
            block.records = 0;
            for (uint32_t channel = 0; channel < m_channels; ++channel)
                extremes[channel] = ValueExtremes();
        }
        if (block.records == kBroken)
            continue;
        // The count doubles as the next expected offset: after records 8 and 9 it is 2, and record
        // 10 (10 & 7 = 2) fits.
        if ((index & (size - 1)) != block.records) {
            block.records = kBroken;
            continue;
        }
        ++block.records;
        for (uint32_t channel = 0; channel < m_channels; ++channel)
            extremes[channel].Add(index, values[channel]);
    }
}

const ValueExtremes* RecordExtremes::Find(int level, Index number) const
{
    const std::vector<Block>& blocks = m_blocks[level];
    if (blocks.empty())
        return nullptr;
    const size_t slot = size_t(number & (blocks.size() - 1));
    if (blocks[slot].number != number || blocks[slot].records != BlockSize(level))
        return nullptr;
    return m_extremes[level].data() + slot * m_channels;
}

} // namespace lmx
