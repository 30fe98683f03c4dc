// The TCP receiver taking arbitrary blocks of up to one receive buffer each.
#include "zsp_rm/zspreceiver.h"
#include "zsp_rm/zspresult.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZspFrameCounters counters;
    size_t at = 0;
    while (at < size) {
        const size_t wanted = data[at++] + 1u; // 1..256, as one receive can bring
        const size_t block = wanted < size - at ? wanted : size - at;
        if (block == 0)
            break;
        ZspMessage message;
        const uint8_t result = ZspCheckTcpBlock(data + at, block, message, counters);
        if (result != kZspOk && result != kZspInvalidFrame && result != kZspChecksumError)
            std::abort();
        at += block;
    }
    return 0;
}
