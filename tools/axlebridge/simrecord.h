// A reply record as the library writes it into the caller's 44 bytes: every word
// is put byte by byte in little-endian order at its offset.
#pragma once

#include "src/family2/axlebridgeapi.h"

#include <array>
#include <cstdint>

namespace axlebridge {

class Record {
public:
    void Put16(int32_t offset, uint16_t word);
    void Put32(int32_t offset, int32_t word);
    // Word n of a record of 32-bit words.
    void PutWord(int32_t index, int32_t word) { Put32(4 * index, word); }
    const std::array<uint8_t, kAxRecordSize>& Bytes() const { return m_bytes; }
    void Assign(const uint8_t* bytes, int32_t count);

private:
    std::array<uint8_t, kAxRecordSize> m_bytes{};
};

} // namespace axlebridge
