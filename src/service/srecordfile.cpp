#include "src/service/srecordfile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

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

// Cuts the first rounded bytes into page writes from address on.
void CutIntoPages(uint32_t address, const uint8_t* bytes, unsigned rounded, std::vector<SRecordPage>& pages)
{
    for (unsigned offset = 0; offset < rounded; offset += kSRecordPageBytes) {
        SRecordPage page;
        page.address = address + offset;
        page.data.Assign(bytes + offset, std::min(kSRecordPageBytes, rounded - offset));
        pages.push_back(page);
    }
}

unsigned RoundedToRows(size_t size)
{
    return static_cast<unsigned>((size + kSRecordRowBytes - 1) / kSRecordRowBytes * kSRecordRowBytes);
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

// The address and data bytes of an S1, S2 or S3 line. False when the line is
// no data record, its data exceed kSRecordMaxDataBytes or, filled up to whole
// rows, would run past the end of the 32-bit address space; nothing is read
// beyond the line's terminating zero.
bool DecodeData(const char* line, uint32_t& address, std::vector<uint8_t>& data)
{
    data.clear();
    if (GetSRecordKind(line) != SRecordKind::Data || !IsHexDigit(line[2]) || !IsHexDigit(line[3]))
        return false;
    const unsigned count = ByteAt(line, 2);
    const unsigned addressBytes = AddressBytes(line[1]);
    if (!DataFitsRecord(count, addressBytes))
        return false;
    address = 0;
    const size_t dataStart = 4 + 2 * size_t {addressBytes};
    for (size_t pos = 4; pos < dataStart && IsHexDigit(line[pos]); ++pos)
        address = address << 4 | HexValue(line[pos]);
    const unsigned dataBytes = count - addressBytes - 1;
    data.reserve(dataBytes);
    for (unsigned i = 0; i < dataBytes; ++i) {
        const size_t pos = dataStart + 2 * size_t {i};
        // A digit missing here also stops at the line's zero, never beyond it.
        if (!IsHexDigit(line[pos]) || !IsHexDigit(line[pos + 1]))
            return false;
        data.push_back(static_cast<uint8_t>(ByteAt(line, pos)));
    }
    return EndsInAddressSpace(address, RoundedToRows(dataBytes));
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

namespace {

// A data record: its bytes lie in the records' common store, from offset on.
struct DataRecord {
    uint32_t address = 0;
    uint32_t offset = 0;
    uint8_t size = 0; // at most kSRecordMaxDataBytes
    unsigned line = 0;
};

// The data records of a file with all their bytes in one store: a file of
// many short records costs little more than its bytes.
struct DataRecords {
    std::vector<DataRecord> records;
    std::vector<uint8_t> bytes;

    const uint8_t* BytesOf(const DataRecord& record) const { return bytes.data() + record.offset; }
};

// The bytes the file gives, as runs of consecutive addresses in address order;
// each run's bytes lie in one store, the last run's at its end.
struct ByteRuns {
    struct Run {
        uint32_t start = 0;
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    std::vector<Run> runs;
    std::vector<uint8_t> bytes;
};

// Adds the record's bytes to the runs; false (and conflict set) when a byte
// differs from one an earlier record gave for the same address. Records come
// in address order.
bool AddToRuns(const DataRecord& record, const uint8_t* bytes, ByteRuns& runs, uint32_t& conflict)
{
    if (!runs.runs.empty()) {
        ByteRuns::Run& last = runs.runs.back();
        const uint64_t end = uint64_t {last.start} + last.size;
        if (record.address <= end) {
            const auto overlap = static_cast<size_t>(std::min<uint64_t>(end - record.address, record.size));
            const uint8_t* given = runs.bytes.data() + last.offset + (record.address - last.start);
            for (size_t i = 0; i < overlap; ++i) {
                if (given[i] != bytes[i]) {
                    conflict = record.address + static_cast<uint32_t>(i);
                    return false;
                }
            }
            runs.bytes.insert(runs.bytes.end(), bytes + overlap, bytes + record.size);
            last.size += static_cast<uint32_t>(record.size - overlap);
            return true;
        }
    }
    runs.runs.push_back({record.address, static_cast<uint32_t>(runs.bytes.size()), record.size});
    runs.bytes.insert(runs.bytes.end(), bytes, bytes + record.size);
    return true;
}

// The byte the file gives for address, if any.
bool ByteOf(const ByteRuns& runs, uint32_t address, uint8_t& byte)
{
    auto run = std::upper_bound(runs.runs.begin(), runs.runs.end(), address,
                                [](uint32_t a, const ByteRuns::Run& r) { return a < r.start; });
    if (run == runs.runs.begin())
        return false;
    --run;
    const uint64_t offset = uint64_t {address} - run->start;
    if (offset >= run->size)
        return false;
    byte = runs.bytes[run->offset + static_cast<size_t>(offset)];
    return true;
}

// The record's page writes: its bytes, and in the fill of its last row the
// bytes other records give there (0xFF where none does).
void AddPages(const DataRecord& record, const uint8_t* bytes, const ByteRuns& runs, std::vector<SRecordPage>& pages)
{
    const unsigned rounded = RoundedToRows(record.size);
    std::array<uint8_t, kSRecordMaxDataBytes> row;
    row.fill(0xFF);
    std::copy(bytes, bytes + record.size, row.begin());
    for (unsigned i = record.size; i < rounded; ++i)
        ByteOf(runs, record.address + i, row[i]);
    const size_t first = pages.size();
    CutIntoPages(record.address, row.data(), rounded, pages);
    for (size_t k = first; k < pages.size(); ++k)
        pages[k].line = record.line;
}

size_t PageCount(const DataRecord& record)
{
    return (RoundedToRows(record.size) + kSRecordPageBytes - 1) / kSRecordPageBytes;
}

// Reads the file up to its termination record into the data records.
SRecordCheck ReadDataRecords(SRecordFile& file, DataRecords& data, unsigned& lineCount)
{
    size_t total = 0;
    char line[kSRecordLineSize];
    std::vector<uint8_t> bytes;
    while (file.ReadLine(line)) {
        ++lineCount;
        if (!IsValidRecordLine(line, TrimmedLength(line)))
            return SRecordCheck::NotValid;
        const SRecordKind kind = GetSRecordKind(line);
        if (kind == SRecordKind::Termination)
            return SRecordCheck::Accepted;
        if (kind != SRecordKind::Data)
            continue;
        // A data record the update could not write whole refuses the file
        // before anything reaches the drive.
        DataRecord record;
        record.line = lineCount;
        if (!DecodeData(line, record.address, bytes))
            return SRecordCheck::NotValid;
        if (bytes.empty())
            continue; // nothing to program
        total += RoundedToRows(bytes.size());
        if (total > kSRecordMaxImageBytes)
            return SRecordCheck::TooLarge;
        record.offset = static_cast<uint32_t>(data.bytes.size());
        record.size = static_cast<uint8_t>(bytes.size());
        data.bytes.insert(data.bytes.end(), bytes.begin(), bytes.end());
        data.records.push_back(record);
    }
    return SRecordCheck::NotValid;
}

} // namespace

SRecordCheck LoadSRecordFile(const wxString& path, SRecordImage& image)
{
    image = SRecordImage();
    SRecordFile file;
    if (!file.Open(path))
        return SRecordCheck::CannotOpen;
    DataRecords data;
    const SRecordCheck read = ReadDataRecords(file, data, image.lineCount);
    file.Close();
    if (read != SRecordCheck::Accepted)
        return read;
    // A file that gives no byte would leave the drive erased.
    if (data.records.empty())
        return SRecordCheck::NoData;
    std::vector<uint32_t> byAddress(data.records.size());
    for (size_t i = 0; i < byAddress.size(); ++i)
        byAddress[i] = static_cast<uint32_t>(i);
    std::stable_sort(byAddress.begin(), byAddress.end(), [&](uint32_t a, uint32_t b) {
        return data.records[a].address < data.records[b].address;
    });
    ByteRuns runs;
    for (const uint32_t index : byAddress) {
        const DataRecord& record = data.records[index];
        if (!AddToRuns(record, data.BytesOf(record), runs, image.conflictAddress))
            return SRecordCheck::Contradicts;
    }
    byAddress = std::vector<uint32_t>();
    size_t pageCount = 0;
    for (const DataRecord& record : data.records)
        pageCount += PageCount(record);
    image.pages.reserve(pageCount);
    for (const DataRecord& record : data.records)
        AddPages(record, data.BytesOf(record), runs, image.pages);
    return SRecordCheck::Accepted;
}

bool CheckSRecordFile(const wxString& path, unsigned* lineCount)
{
    SRecordImage image;
    const SRecordCheck check = LoadSRecordFile(path, image);
    if (lineCount != nullptr && check != SRecordCheck::CannotOpen)
        *lineCount = image.lineCount;
    return check == SRecordCheck::Accepted;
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
    uint32_t address = 0;
    std::vector<uint8_t> data;
    if (!DecodeData(line, address, data))
        return false;
    std::array<uint8_t, kSRecordMaxDataBytes> row;
    row.fill(0xFF);
    std::copy(data.begin(), data.end(), row.begin());
    CutIntoPages(address, row.data(), RoundedToRows(data.size()), pages);
    return true;
}
