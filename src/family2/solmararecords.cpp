/*
 * Turns the raw bytes of a library read into typed records. Each FromData picks its fields at
 * fixed byte offsets through small little-endian readers, so the result does not depend on the
 * byte order or struct layout of the machine. The readers do not check offsets; the constants used
 * here must stay inside the buffer.
 */
#include "src/family2/solmararecords.h"

namespace Solmara {

namespace {

uint16_t Word16(const RecordData& data, size_t offset)
{
    // The bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
}

uint32_t Word32(const RecordData& data, size_t offset)
{
    // Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 as a
    // plain int would reach the sign bit.
    return uint32_t{data[offset]} | uint32_t{data[offset + 1]} << 8 | uint32_t{data[offset + 2]} << 16
        | uint32_t{data[offset + 3]} << 24;
}

int32_t Signed32(const RecordData& data, size_t offset)
{
    // Four bytes of 0xFF give -1.
    return static_cast<int32_t>(Word32(data, offset));
}

template <size_t N> void ReadWords(const RecordData& data, std::array<int32_t, N>& words)
{
    // Six words take bytes 0 to 23 and eleven words fill all 44; a twelfth would not compile.
    static_assert(N * 4 <= kRecordDataSize, "the words lie inside the record");
    for (size_t i = 0; i < N; ++i)
        words[i] = Signed32(data, 4 * i);
}

} // namespace

ParameterRecord ParameterRecord::FromData(const RecordData& data)
{
    ParameterRecord record;
    ReadWords(data, record.words);
    return record;
}

DriveInfoRecord DriveInfoRecord::FromData(const RecordData& data)
{
    DriveInfoRecord record;
    record.driveWord = Word16(data, 0);
    record.voltageClass = Word16(data, 2);
    record.power = Word16(data, 4);
    record.powerUnit = Word16(data, 6);
    record.phaseCount = Word16(data, 8);
    // Bytes 10 and 11 are passed over, so the offsets jump from 8 to 12.
    record.hexA = Word16(data, 12);
    record.versionA = Word16(data, 14);
    record.hexB = Word16(data, 16);
    record.versionB = Word16(data, 18);
    record.hexC = Word16(data, 20);
    return record;
}

DriveStatusRecord DriveStatusRecord::FromData(const RecordData& data)
{
    DriveStatusRecord record;
    record.stateWord = Word32(data, 0);
    record.faultCode = Word32(data, 4);
    record.inputBits = Word32(data, 8);
    record.outputBits = Word32(data, 12);
    // Bytes 16 to 31 are not used. The speed is the one signed field of this record, so it can be
    // negative.
    record.speed = Signed32(data, 32);
    return record;
}

DriveVariablesRecord DriveVariablesRecord::FromData(const RecordData& data)
{
    DriveVariablesRecord record;
    ReadWords(data, record.words);
    return record;
}

} // namespace Solmara
