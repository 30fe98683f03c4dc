// Feeds arbitrary bytes as a firmware file to the S-record loader, and decodes
// every line the way a single record is decoded. Every page write of an
// accepted file fits the link and holds whole rows, and the flash the pages
// leave does not depend on the order they are written in; nothing may be read
// or written out of bounds.
#include "src/service/srecordfile.h"

#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool FitsTheLink(const SRecordPage& page)
{
    return page.data.GetLength() != 0 && page.data.GetLength() % kSRecordRowBytes == 0 &&
           page.data.GetLength() <= kSRecordPageBytes;
}

template <typename Iterator>
std::map<uint32_t, uint8_t> Flashed(Iterator first, Iterator last)
{
    std::map<uint32_t, uint8_t> flash;
    for (; first != last; ++first) {
        for (unsigned i = 0; i < first->data.GetLength(); ++i)
            flash[first->address + i] = first->data.Data()[i];
    }
    return flash;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    static const std::string path = "/tmp/fuzz_srecord_" + std::to_string(getpid()) + ".rec";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    SRecordImage image;
    const SRecordCheck check = LoadSRecordFile(wxString(path), image);
    if (check == SRecordCheck::CannotOpen)
        return 0;
    if (check == SRecordCheck::Accepted) {
        if (image.pages.empty())
            std::abort();
        for (const SRecordPage& page : image.pages) {
            if (!FitsTheLink(page) || page.line == 0 || page.line > image.lineCount)
                std::abort();
        }
        if (Flashed(image.pages.begin(), image.pages.end()) != Flashed(image.pages.rbegin(), image.pages.rend()))
            std::abort();
    } else if (!image.pages.empty()) {
        std::abort();
    }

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
            if (!FitsTheLink(page))
                std::abort();
        }
        // Lines up to the termination record were checked: their data records decode.
        if (check == SRecordCheck::Accepted && read <= image.lineCount && GetSRecordKind(line) == SRecordKind::Data &&
            !decoded)
            std::abort();
    }
    if (read < image.lineCount)
        std::abort();
    return 0;
}
