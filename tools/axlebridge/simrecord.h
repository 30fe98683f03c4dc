// A reply record as the library writes it into the caller's 44 bytes: every word
// is put byte by byte in little-endian order at its offset.
#pragma once

#include "src/family2/axlebridgeapi.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace axlebridge {

class Record {
public:
    void Put16(int32_t offset, uint16_t word);
    void Put32(int32_t offset, int32_t word);
    // 32-bit words in order from the start of the record.
    template <size_t N>
    void Put32Words(const int32_t (&words)[N])
    {
        static_assert(4 * N <= size_t(kAxRecordSize), "the words fit the record");
        for (size_t i = 0; i < N; ++i)
            Put32(int32_t(4 * i), words[i]);
    }
    // 16-bit words in order from the start of the record.
    template <size_t N>
    void Put16Words(const uint16_t (&words)[N])
    {
        static_assert(2 * N <= size_t(kAxRecordSize), "the words fit the record");
        for (size_t i = 0; i < N; ++i)
            Put16(int32_t(2 * i), words[i]);
    }
    const std::array<uint8_t, kAxRecordSize>& Bytes() const { return m_bytes; }
    void Assign(const uint8_t* bytes, int32_t count);

private:
    std::array<uint8_t, kAxRecordSize> m_bytes{};
};

} // namespace axlebridge
