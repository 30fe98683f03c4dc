// Feeds value blocks of every id type and any length to the first-family
// vector: the first bytes choose the id, board type, firmware and layout
// version, the rest is the block. Reads must stay inside the block (the
// sanitizers watch), and each id type may add at most the objects its layout names.
#include "src/params/dravonparameterobjectvector.h"

#include <wx/init.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    constexpr size_t kHeader = 6;
    if (size < kHeader)
        return 0;
    const uint32_t idType = data[0] % 32;
    const uint32_t index = data[1] | ((data[2] & 0x3u) << 8);
    DravonDriveState drive;
    drive.boardType = data[3] % 9; // other types are a caller's fault and reported as such
    drive.layoutVersion = (data[4] & 1) ? 1 : 2;
    drive.firmwareVersion = (data[4] & 2) ? 0x30046 : 0x30045;
    drive.deviceKind = (data[4] & 4) ? wxS("GA/GB") : wxS("GD");
    // A copy of exactly the received length, so that a read past it is caught.
    const std::vector<uint8_t> bytes(data + kHeader, data + size);
    const DravonValueBlock block{bytes.empty() ? nullptr : bytes.data(), bytes.size()};

    DravonParameterObjectVector vector;
    vector.SetClock([] { return uint64_t{0}; });
    vector.ImportValueBlock((idType << 16) | index, block, drive, nullptr);
    constexpr size_t kLargestBlockObjects = 256; // block 25 with index 100 or 400
    if (vector.GetCount() > kLargestBlockObjects)
        std::abort();
    for (size_t i = 0; i < vector.GetCount(); ++i) {
        if (vector.GetIdAt(i) >> 16 != idType)
            std::abort();
    }
    return 0;
}
