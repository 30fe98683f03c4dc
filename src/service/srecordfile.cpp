#include "src/service/srecordfile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

unsigned HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return static_cast<unsigned>(c - 'a' + 10);
}

// The byte of the two hexadecimal digits at line[pos]; the caller checked them.
unsigned ByteAt(const char* line, size_t pos)
{
    return HexValue(line[pos]) << 4 | HexValue(line[pos + 1]);
}

bool IsTrailingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

size_t TrimmedLength(const char* line)
{
    size_t length = std::strlen(line);
    while (length > 0 && IsTrailingSpace(line[length - 1]))
        --length;
    return length;
}

// Address bytes of a data record's kind digit; 0 for other kinds.
unsigned AddressBytes(char kind)
{
    return kind >= '1' && kind <= '3' ? static_cast<unsigned>(kind - '0') + 1 : 0;
}

// A data record's byte count must hold its address and checksum, and its data
// must fit one transfer record.
bool DataFitsRecord(unsigned count, unsigned addressBytes)
{
    return count >= addressBytes + 1 && count - addressBytes - 1 <= kSRecordMaxDataBytes;
}

// The flash bytes of rounded data from address lie inside the 32-bit address space.
bool EndsInAddressSpace(uint32_t address, unsigned rounded)
{
    return rounded == 0 || uint64_t {address} + rounded - 1 <= UINT32_MAX;
}

// Cuts the first rounded bytes of record into page writes from address on.
void CutIntoPages(uint32_t address, const ZSP::TransferBuffer& record, unsigned rounded,
                  std::vector<SRecordPage>& pages)
{
    for (unsigned offset = 0; offset < rounded; offset += kSRecordPageBytes) {
        SRecordPage page;
        page.address = address + offset;
        const unsigned size = std::min(kSRecordPageBytes, rounded - offset);
        page.data.SetData(record.Data() + offset, size);
        page.data.SetLength(static_cast<uint8_t>(size));
        pages.push_back(page);
    }
}

bool IsValidRecordLine(const char* line, size_t length)
{
    if (length < 6 || line[0] != 'S' || line[1] < '0' || line[1] > '9')
        return false;
    for (size_t i = 2; i < length; ++i) {
        if (!IsHexDigit(line[i]))
            return false;
    }
    const unsigned count = ByteAt(line, 2);
    if (length < 2 * size_t {count} + 4)
        return false;
    unsigned sum = count;
    for (unsigned i = 1; i < count; ++i)
        sum += ByteAt(line, 2 + 2 * size_t {i});
    const unsigned checksum = ByteAt(line, 2 * size_t {count} + 2);
    return (sum & 0xFF) + checksum == 0xFF;
}

} // namespace

bool SRecordFile::Open(const wxString& path)
{
    Close();
    m_file = std::fopen(path.fn_str(), "rb");
    return m_file != nullptr;
}

void SRecordFile::Close()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
}

bool SRecordFile::ReadLine(char (&line)[kSRecordLineSize])
{
    std::memset(line, 0, sizeof line);
    return m_file != nullptr && std::fgets(line, sizeof line, m_file) != nullptr;
}

bool CheckSRecordFile(const wxString& path, unsigned* lineCount)
{
    SRecordFile file;
    if (!file.Open(path))
        return false;
    unsigned count = 0;
    bool accepted = false;
    char line[kSRecordLineSize];
    std::vector<SRecordPage> pages;
    while (file.ReadLine(line)) {
        ++count;
        if (!IsValidRecordLine(line, TrimmedLength(line)))
            break;
        // A data record the update could not write whole refuses the file
        // before anything reaches the drive.
        if (GetSRecordKind(line) == SRecordKind::Data && !DecodeSRecordLine(line, pages))
            break;
        if (GetSRecordKind(line) == SRecordKind::Termination) {
            accepted = true;
            break;
        }
    }
    if (lineCount != nullptr)
        *lineCount = count;
    return accepted;
}

SRecordKind GetSRecordKind(const char* line)
{
    if (line[0] != 'S')
        return SRecordKind::Other;
    if (AddressBytes(line[1]) > 0)
        return SRecordKind::Data;
    if (line[1] >= '7' && line[1] <= '9')
        return SRecordKind::Termination;
    return SRecordKind::Other;
}

bool DecodeSRecordLine(const char* line, std::vector<SRecordPage>& pages)
{
    pages.clear();
    if (GetSRecordKind(line) != SRecordKind::Data || !IsHexDigit(line[2]) || !IsHexDigit(line[3]))
        return false;
    const unsigned count = ByteAt(line, 2);
    const unsigned addressBytes = AddressBytes(line[1]);
    if (!DataFitsRecord(count, addressBytes))
        return false;
    uint32_t address = 0;
    const size_t dataStart = 4 + 2 * size_t {addressBytes};
    for (size_t pos = 4; pos < dataStart && IsHexDigit(line[pos]); ++pos)
        address = address << 4 | HexValue(line[pos]);
    ZSP::TransferBuffer record;
    record.Fill(0xFF);
    const unsigned dataBytes = count - addressBytes - 1;
    for (unsigned i = 0; i < dataBytes; ++i) {
        const size_t pos = dataStart + 2 * size_t {i};
        // A digit missing here also stops at the line's zero, never beyond it.
        if (!IsHexDigit(line[pos]) || !IsHexDigit(line[pos + 1]))
            return false;
        record.Data()[i] = static_cast<uint8_t>(ByteAt(line, pos));
    }
    const unsigned rounded = (dataBytes + kSRecordRowBytes - 1) / kSRecordRowBytes * kSRecordRowBytes;
    if (!EndsInAddressSpace(address, rounded))
        return false;
    CutIntoPages(address, record, rounded, pages);
    return true;
}
