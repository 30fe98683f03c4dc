// Feeds arbitrary bytes as a firmware file to the S-record check, then decodes
// every line the way programming does. A line the check accepts must decode
// into page writes the link carries; nothing may be read or written out of bounds.
#include "src/service/srecordfile.h"

#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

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
        std::vector<SRecordPage> pages;
        const bool decoded = DecodeSRecordLine(line, pages);
        for (const SRecordPage& page : pages) {
            // Every page fits one page write of the link and holds whole rows.
            if (page.data.GetLength() == 0 || page.data.GetLength() % kSRecordRowBytes != 0 ||
                page.data.GetLength() > kSRecordPageBytes)
                std::abort();
        }
        // Lines up to the termination record were checked: their data records decode.
        if (accepted && read <= lineCount && GetSRecordKind(line) == SRecordKind::Data && !decoded)
            std::abort();
    }
    if (read < lineCount)
        std::abort();
    return 0;
}
