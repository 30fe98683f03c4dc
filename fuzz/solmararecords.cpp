// Decodes arbitrary 44-byte records of the drive-support library into the
// second-family vector, for every id group and both variants, then applies
// the speed units, limits and parameter list and encodes every parameter
// back: nothing may overflow or read outside the record (the sanitizers
// watch), and an encoded word is refused rather than cut.
#include "src/family2/solmaraparameterobjectvector.h"

#include <wx/init.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Every id with a decoding of its own, the speed and rated-value parameters, and some plain ones.
constexpr uint32_t kIds[] = {
    0x20001, 0x20009, 0x2000A, 0x20014, 0x2001E, 0x20020, 0x20024, 0x20028, 0x2003C, 0x20065, 0x2006D, 0x2006E,
    0x200C9, 0x200D0, 0x2032A, 0x20406, 0x60001, 0x60002, 0x60003, 0x60004, 0x60008, 0x6000A, 0x6000B, 0x6000C,
    0x6000D, 0x6000E, 0x60015, 0x60016, 0x60017, 0x6001A, 0x6001B, 0x6001E, 0x6001F, 0x60020, 0x60023, 0x60033,
    0x60034, 0x60035, 0x60041, 0x60049, 0x6004E, 0x6004F, 0x603F5, 0x607DD, 0x60BC5, 0x60FAD, 0x603FA, 0x60005,
};

void Decode(SolmaraParameterObjectVector& vector, uint32_t id, const Solmara::RecordData& data,
            lmx::ParameterObjectObserver* observer)
{
    switch (id >> 16) {
    case 2:
    case 6:
        vector.DecodeValue(id, Solmara::ParameterRecord::FromData(data), observer);
        break;
    case 5:
        vector.DecodeDriveInfo(Solmara::DriveInfoRecord::FromData(data), observer);
        break;
    case 3:
    case 7:
    case 8:
        vector.DecodeDriveStatus(Solmara::DriveStatusRecord::FromData(data), observer);
        break;
    case 23:
        vector.DecodeDriveVariables(Solmara::DriveVariablesRecord::FromData(data), observer);
        break;
    default:
        break;
    }
}

void Run(bool e, const Solmara::RecordData& data, uint32_t low)
{
    SolmaraParameterObjectVector vector;
    vector.SetE(e);
    vector.SetClock([] { return uint64_t{0}; });
    lmx::ModifiedOrCreatedCollector collector;
    for (uint32_t group : {2u, 3u, 5u, 6u, 7u, 8u, 11u, 13u, 23u})
        Decode(vector, group << 16 | low, data, &collector);
    for (uint32_t id : kIds)
        Decode(vector, id, data, &collector);
    vector.ApplySpeedUnits(&collector);
    vector.ApplySymmetricLimits(&collector);
    const Solmara::ParameterRecord words = Solmara::ParameterRecord::FromData(data);
    std::vector<int32_t> flags(words.words.begin(), words.words.end());
    flags.resize(static_cast<size_t>(data[0]) + 1, data[1]);
    vector.ApplyParameterList(flags, &collector);
    vector.ApplyValueTables();
    for (size_t i = 0; i < vector.GetCount(); ++i) {
        uint16_t word = 0xABCD;
        if (!vector.EncodeValue(vector.GetIdAt(i), word) && word != 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    Solmara::RecordData record{};
    std::memcpy(record.data(), data, std::min(size, record.size()));
    // Two bytes after the record choose the low part of the plain ids.
    uint32_t low = 0;
    if (size >= record.size() + 2)
        low = data[record.size()] | uint32_t{data[record.size() + 1]} << 8;
    Run(false, record, low);
    Run(true, record, low);
    return 0;
}
