// Encoded files whose archive stores its entries without compression, the
// way any zip tool may write them: the document as the first entry and, if
// asked, a second entry of a given size whose bytes lie in a hole of the file
// (a sparse file), so that a file of gigabytes is written at once and takes
// no disk. Every header, size and checksum is what a zip tool writes.
#pragma once

#include "common.wx/lmxencodedfile.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace lmtest {

namespace storedentries {

inline void Put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

struct Entry {
    std::string name;
    uint32_t crc;
    uint32_t size;
    uint32_t offset;
};

// The local header of a stored entry (version 2.0, no flags, a fixed date).
inline std::string LocalHeader(const Entry& entry)
{
    std::string out;
    Put32(out, 0x04034B50);
    for (const uint32_t field : {20u, 0u, 0u, 0u, 0x5A21u})
        Put16(out, field);
    for (const uint32_t field : {entry.crc, entry.size, entry.size})
        Put32(out, field);
    Put16(out, static_cast<uint32_t>(entry.name.size()));
    Put16(out, 0);
    return out + entry.name;
}

inline std::string CentralHeader(const Entry& entry)
{
    std::string out;
    Put32(out, 0x02014B50);
    for (const uint32_t field : {20u, 20u, 0u, 0u, 0u, 0x5A21u})
        Put16(out, field);
    for (const uint32_t field : {entry.crc, entry.size, entry.size})
        Put32(out, field);
    Put16(out, static_cast<uint32_t>(entry.name.size()));
    for (int i = 0; i < 4; ++i)
        Put16(out, 0);
    Put32(out, 0);
    Put32(out, entry.offset);
    return out + entry.name;
}

inline std::string EndRecord(uint32_t entries, uint32_t directorySize, uint32_t directoryOffset)
{
    std::string out;
    Put32(out, 0x06054B50);
    for (const uint32_t field : {0u, 0u, entries, entries})
        Put16(out, field);
    Put32(out, directorySize);
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

// The checksum of count bytes of one value, from a megabyte's checksum doubled.
inline uint32_t RepeatedByteCrc(uint8_t value, uint64_t count)
{
    constexpr uint64_t kBlock = 1 << 20;
    const std::vector<Bytef> block(kBlock, value);
    const uLong blockCrc = crc32(0, block.data(), static_cast<uInt>(kBlock));
    uLong crc = crc32(0, nullptr, 0);
    uLong power = blockCrc; // the checksum of kBlock << bit bytes
    uint64_t powerLength = kBlock;
    for (uint64_t blocks = count / kBlock; blocks != 0; blocks >>= 1) {
        if (blocks & 1)
            crc = crc32_combine64(crc, power, static_cast<z_off64_t>(powerLength));
        power = crc32_combine64(power, power, static_cast<z_off64_t>(powerLength));
        powerLength *= 2;
    }
    const uint64_t rest = count % kBlock;
    return static_cast<uint32_t>(crc32_combine64(crc, crc32(0, block.data(), static_cast<uInt>(rest)),
                                                 static_cast<z_off64_t>(rest)));
}

inline std::string Scrambled(std::string bytes, uint8_t key)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
    return bytes;
}

} // namespace storedentries

// Writes the file of the kind: its signature and header, then the archive of
// the document (UTF-16LE with its byte-order mark) stored as the first entry
// and, when secondSize is not 0, a second stored entry of that many bytes in a
// hole of the file (read back unscrambled, each of them is the kind's key).
inline bool WriteStoredEntries(const std::string& path, const lmxEncodedFile& kind, const std::wstring& document,
                               uint64_t secondSize = 0)
{
    using namespace storedentries;
    std::string text;
    text.reserve(2 + 2 * document.size());
    text.append("\xFF\xFE", 2);
    for (const wchar_t c : document) {
        text += static_cast<char>(c & 0xFF);
        text += static_cast<char>((c >> 8) & 0xFF);
    }
    if (text.size() + secondSize > 0xFFFF0000u)
        return false;
    std::vector<Entry> entries = {{std::string(kind.GetEntryName().utf8_str()), 0, static_cast<uint32_t>(text.size()), 0}};
    entries[0].crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    const std::string firstHeader = LocalHeader(entries[0]);
    std::string secondHeader;
    if (secondSize != 0) {
        entries.push_back({"second.bin", RepeatedByteCrc(kind.GetKey(), secondSize),
                           static_cast<uint32_t>(secondSize),
                           static_cast<uint32_t>(firstHeader.size() + text.size())});
        secondHeader = LocalHeader(entries[1]);
    }
    const uint64_t directoryOffset = firstHeader.size() + text.size() + secondHeader.size() + secondSize;
    std::string directory;
    for (const Entry& entry : entries)
        directory += CentralHeader(entry);
    directory += EndRecord(static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(directory.size()),
                           static_cast<uint32_t>(directoryOffset));

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string plain = std::string(kind.GetSignature().utf8_str()) + std::string(kind.GetHeaderText().utf8_str());
    file << plain << Scrambled(firstHeader, kind.GetKey());
    text = Scrambled(std::move(text), kind.GetKey());
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file << Scrambled(secondHeader, kind.GetKey());
    // The hole reads as zero bytes: the key's bytes once unscrambled.
    file.seekp(static_cast<std::streamoff>(plain.size() + directoryOffset));
    file << Scrambled(directory, kind.GetKey());
    return static_cast<bool>(file);
}

} // namespace lmtest
