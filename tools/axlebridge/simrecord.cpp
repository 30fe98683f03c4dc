/*
 * Fills a fixed-size record word by word, or from raw bytes cut to its size.
 */
#include "tools/axlebridge/simrecord.h"

#include <algorithm>

namespace axlebridge {

void Record::Put16(int32_t offset, uint16_t word)
{
    m_bytes.at(offset) = uint8_t(word & 0xFF);
    m_bytes.at(offset + 1) = uint8_t(word >> 8);
}

void Record::Put32(int32_t offset, int32_t word)
{
    // Shifted as unsigned, -2 is stored as FE FF FF FF.
    const uint32_t bits = uint32_t(word);
    for (int32_t i = 0; i < 4; ++i)
        m_bytes.at(offset + i) = uint8_t(bits >> (8 * i));
}

void Record::Assign(const uint8_t* bytes, int32_t count)
{
    // Clearing first leaves zeros behind a short copy.
    m_bytes.fill(0);
    std::copy(bytes, bytes + std::clamp(count, 0, kAxRecordSize), m_bytes.begin());
}

} // namespace axlebridge
