// The records the drive-support library returns for one read, each carried in
// the 44 data bytes of a value record (little-endian, as the library lays them out).
#pragma once

#include "src/family2/axlebridgeapi.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Solmara {

// The record buffer a read of the library fills.
constexpr size_t kRecordDataSize = static_cast<size_t>(kAxRecordSize);
using RecordData = std::array<uint8_t, kRecordDataSize>;

// One parameter or actual value; special ids reuse the words for other data.
struct ParameterRecord {
    enum Word : size_t { Value = 0, Maximum = 1, Minimum = 2, Decimals = 3, Extra = 4, UnitCode = 5 };
    std::array<int32_t, 6> words{};

    int32_t& operator[](size_t word) { return words[word]; }
    int32_t operator[](size_t word) const { return words[word]; }
    static ParameterRecord FromData(const RecordData& data);
};

struct DriveInfoRecord {
    uint16_t driveWord = 0;
    uint16_t voltageClass = 0; // 0..6
    uint16_t power = 0;        // in 0.01 units
    uint16_t powerUnit = 0;    // 1 = HP, else kW
    uint16_t phaseCount = 0;
    uint16_t hexA = 0;
    uint16_t versionA = 0; // hundreds are the major version
    uint16_t hexB = 0;
    uint16_t versionB = 0;
    uint16_t hexC = 0;

    static DriveInfoRecord FromData(const RecordData& data);
};

struct DriveStatusRecord {
    uint32_t stateWord = 0;
    uint32_t faultCode = 0; // meaningful in state 2 only
    uint32_t inputBits = 0;
    uint32_t outputBits = 0;
    int32_t speed = 0;

    static DriveStatusRecord FromData(const RecordData& data);
};

// Words 0..4, 9 and 10 are used.
struct DriveVariablesRecord {
    std::array<int32_t, 11> words{};

    static DriveVariablesRecord FromData(const RecordData& data);
};

} // namespace Solmara
