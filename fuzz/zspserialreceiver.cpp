// The serial receiver fed arbitrary bytes in arbitrary chunks, as reads deliver them.
#include "zsp_rm/zspreceiver.h"
#include "zsp_rm/zspresult.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZspSerialReceiver receiver;
    ZspFrameCounters counters;
    ZspMessage message;
    size_t at = 0;
    while (at < size) {
        // The first byte of each chunk sets how many of the following bytes it holds.
        const size_t chunk = data[at++] % 64 + 1;
        for (size_t i = 0; i < chunk && at < size; ++i, ++at) {
            const int result = receiver.Push(data[at], message, counters);
            const bool known = result == ZspSerialReceiver::kPending || result == kZspOk
                               || result == kZspInvalidFrame || result == kZspChecksumError;
            if (!known || receiver.Buffered() >= kZspBufferSize)
                std::abort();
            if (result == kZspOk && message.length > kZspBufferSize - 2)
                std::abort();
        }
        if (data[at - 1] == 0xFF)
            receiver.Reset();
    }
    return 0;
}
