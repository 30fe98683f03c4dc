// Feeds arbitrary bytes as a firmware file to the S-record check, then decodes
// every line the way programming does. A line the check accepts must decode
// into a record that holds its data; nothing may be read or written out of bounds.
#include "src/service/srecordfile.h"

#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    static const std::string path = "/tmp/fuzz_srecord_" + std::to_string(getpid()) + ".rec";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    unsigned lineCount = 0;
    const bool accepted = CheckSRecordFile(wxString(path), &lineCount);
    SRecordFile file;
    if (!file.Open(wxString(path)))
        return 0;
    char line[kSRecordLineSize];
    unsigned read = 0;
    while (file.ReadLine(line)) {
        ++read;
        uint32_t address = 0;
        ZSP::TransferBuffer record;
        const bool decoded = DecodeSRecordLine(line, address, record);
        if (decoded && (record.GetLength() % kSRecordRowBytes != 0 || record.GetLength() > kSRecordMaxDataBytes))
            std::abort();
        // Lines up to the termination record were checked: their data records decode.
        if (accepted && read <= lineCount && GetSRecordKind(line) == SRecordKind::Data && !decoded)
            std::abort();
    }
    if (read < lineCount)
        std::abort();
    return 0;
}
