#include "common.wx/lmxencodedfile.h"

#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxnumberparse.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "core/lmbytebuffer.h"
#include "core/lmwstring.h"

#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Constant-initialised, so that descriptions made by other modules' global
// objects already find them.
const wchar_t kDefaultSignature[] = L"lmXDPV1";
constexpr size_t kDefaultSignatureLength = 7;
const wchar_t kDefaultEntryName[] = L"file.xml";
const wchar_t kDefaultRootName[] = L"Device";
const wchar_t kDefaultTypeValue[] = L"Unknown";
const wchar_t kTypeAttributeName[] = L"type";

// Key bytes of the file kinds. Written files depend on them: never change a
// value; a new kind gets a new row. The golden files in the tests pin them.
constexpr uint8_t kDefaultKey = 0xA5;
struct KindKey {
    const wchar_t* header;
    uint8_t key;
};
const KindKey kKindKeys[] = {
    {L"*HD*", 0x3C}, // first-family device parameters
    {L"*HM*", 0x6B}, // motor parameters
    {L"*U2*", 0x9E}, // parameter update
    {L"*HS*", 0xD1}, // oscilloscope recording
    {L"*HL*", 0x47}, // second-family device parameters
};

// A file this long or longer is not one of ours.
constexpr uint64_t kMaxFileSize = 0x100000000ull;

lmx::ResTextError ErrorZipEntry(wxT("lmxEncodedFile"), wxT("error.zipentry"), wxT("E10501 Unable to decrypt file '$1'!"));
lmx::ResTextError ErrorZipSize(wxT("lmxEncodedFile"), wxT("error.zipsize"), wxT("E10502 Unable to decrypt file '$1'!"));
lmx::ResTextError ErrorSetBufSize(wxT("lmxEncodedFile"), wxT("error.setbufsize"),
                                  wxT("E10503 Unable to decrypt file '$1'!"));
// The reason a file refused for its size gives below its kind's error.
const lmx::XmlResults kTooLarge{lmx::XmlErrorTooLarge, 0, 0, true};
lmx::ResTextError ErrorXmlParser(wxT("lmxEncodedXMLFile"), wxT("XMLParserErr"),
                                 wxT("E10601 XML decode failure ($1). File = '$2'"));

using Result = lmxEncodedFile::Result;
// Leaves the bytes a buffer grows by uninitialised: an entry of megabytes is
// inflated straight into its buffer, so zeroing the buffer first only costs time.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* place) noexcept
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};
using Bytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

Result SystemFailure(int32_t code)
{
    return {code, static_cast<uint32_t>(errno)};
}

// An open file descriptor that closes itself.
class InputFile {
public:
    explicit InputFile(const wxString& fileName) : m_fd(::open(fileName.fn_str(), O_RDONLY | O_CLOEXEC)) {}
    ~InputFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    uint64_t Length() const
    {
        struct stat info;
        return ::fstat(m_fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    }
    // Reads up to n bytes at offset; fewer only at the end of the file or on an error (errno set).
    size_t ReadAt(uint64_t offset, uint8_t* out, size_t n) const
    {
        size_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(m_fd, out + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                if (got == 0)
                    errno = 0;
                break;
            }
            done += static_cast<size_t>(got);
        }
        return done;
    }

private:
    int m_fd;
};

// Opens the file after CheckFile and reads its first n bytes (all when
// whole); the file must hold at least minimum bytes.
Result ReadFileBytes(const wxString& fileName, size_t minimum, size_t n, bool whole, lm::ByteBuffer& bytes,
                     int32_t shortReadCode)
{
    const int32_t check = lmxEncodedFile::CheckFile(fileName);
    if (check != lmxEncodedFile::CodeOk)
        return {check, 0};
    InputFile file(fileName);
    if (!file.IsOpen())
        return SystemFailure(lmxEncodedFile::CodeOpen);
    const uint64_t length = file.Length();
    if (length >= kMaxFileSize || length < minimum)
        return {lmxEncodedFile::CodeSize, 0};
    const size_t wanted = whole ? static_cast<size_t>(length) : std::min<size_t>(n, static_cast<size_t>(length));
    // The buffer's lengths are 32-bit: a longer file does not fit.
    if (wanted > static_cast<size_t>(INT32_MAX))
        return {lmxEncodedFile::CodeBufferSize, 0};
    try {
        bytes.Reserve(static_cast<int32_t>(wanted));
    } catch (const std::bad_alloc&) {
        return {lmxEncodedFile::CodeBufferSize, 0};
    }
    const size_t got = wanted ? file.ReadAt(0, bytes.GetData(), wanted) : 0;
    if (got < wanted || got < minimum) {
        const uint32_t error = static_cast<uint32_t>(errno);
        return {shortReadCode, error};
    }
    if (!bytes.SetLength(static_cast<int32_t>(got)))
        return {lmxEncodedFile::CodeBufferSize, 0};
    return {};
}

// The bytes as characters of one byte each.
wxString Latin1(const uint8_t* bytes, size_t n)
{
    wxString text;
    text.reserve(n);
    for (size_t i = 0; i < n; ++i)
        text += static_cast<wchar_t>(bytes[i]);
    return text;
}

bool MatchesText(const uint8_t* bytes, const wxString& text)
{
    for (size_t i = 0; i < text.length(); ++i) {
        if (static_cast<wchar_t>(bytes[i]) != text[i])
            return false;
    }
    return true;
}

void Scramble(uint8_t* bytes, size_t n, uint8_t key)
{
    for (size_t i = 0; i < n; ++i)
        bytes[i] ^= key;
}

// The scrambled archive behind a file's signature and header, read a piece at
// a time and unscrambled as it is read: a file is never held whole, so what
// it holds beyond its first entry costs nothing. Seekable like the file, so
// that the zip stream finds its entries by the archive's directory.
class ArchiveStream : public wxInputStream {
public:
    ArchiveStream(const InputFile& file, uint64_t start, uint64_t length, uint8_t key)
        : m_file(file), m_start(start), m_length(length), m_key(key)
    {
    }

    bool IsSeekable() const override { return true; }
    wxFileOffset GetLength() const override { return static_cast<wxFileOffset>(m_length); }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, m_length - m_position));
        if (wanted == 0) {
            m_lasterror = wxSTREAM_EOF;
            return 0;
        }
        auto* bytes = static_cast<uint8_t*>(buffer);
        const size_t got = m_file.ReadAt(m_start + m_position, bytes, wanted);
        if (got == 0) {
            m_lasterror = wxSTREAM_READ_ERROR;
            return 0;
        }
        Scramble(bytes, got, m_key);
        m_position += got;
        return got;
    }

    wxFileOffset OnSysSeek(wxFileOffset offset, wxSeekMode mode) override
    {
        wxFileOffset from = 0;
        if (mode == wxFromCurrent)
            from = static_cast<wxFileOffset>(m_position);
        else if (mode == wxFromEnd)
            from = static_cast<wxFileOffset>(m_length);
        const wxFileOffset target = from + offset;
        if (target < 0 || static_cast<uint64_t>(target) > m_length)
            return wxInvalidOffset;
        m_position = static_cast<uint64_t>(target);
        return target;
    }

    wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(m_position); }

private:
    const InputFile& m_file;
    const uint64_t m_start;
    const uint64_t m_length;
    const uint8_t m_key;
    uint64_t m_position = 0;
};

// The UTF-16LE entry as wide text, exactly as lm::DecodeUtf16LE gives it, in
// a fraction of its time for a large text: blocks of units with no NUL and no
// surrogate (nearly all of a document) are widened by a loop the compiler
// makes vector code of; any other block goes through lm::DecodeUtf16LE, cut
// so that a pair never parts and the text still ends at its first NUL
// (nul tells whether it did).
size_t DecodeEntryText(const uint8_t* bytes, size_t n, wchar_t* out, bool& nul)
{
    nul = false;
    constexpr size_t kBlock = 32;
    const size_t units = n / 2;
    auto unitAt = [bytes](size_t index) { return uint32_t(bytes[2 * index]) | uint32_t(bytes[2 * index + 1]) << 8; };
    size_t done = 0;
    wchar_t* next = out;
    while (done < units) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (units - done >= kBlock) {
            uint16_t block[kBlock];
            std::memcpy(block, bytes + 2 * done, sizeof block);
            uint32_t special = 0;
            for (size_t k = 0; k < kBlock; ++k) {
                const uint32_t unit = block[k];
                special |= static_cast<uint32_t>(unit == 0) | static_cast<uint32_t>(unit - 0xD800u < 0x800u);
                next[k] = static_cast<wchar_t>(unit); // overwritten below when special
            }
            if (special == 0) {
                done += kBlock;
                next += kBlock;
                continue;
            }
        }
#endif
        size_t span = std::min(kBlock, units - done);
        for (size_t k = 0; k < span; ++k) {
            if (unitAt(done + k) == 0) {
                nul = true;
                return static_cast<size_t>(next - out) + lm::DecodeUtf16LE(bytes + 2 * done, 2 * k, next);
            }
        }
        // A high surrogate whose partner may stand beyond the span starts the next one.
        const uint32_t last = unitAt(done + span - 1);
        if (span > 1 && done + span < units && last >= 0xD800 && last < 0xDC00)
            --span;
        next += lm::DecodeUtf16LE(bytes + 2 * done, 2 * span, next);
        done += span;
    }
    return static_cast<size_t>(next - out);
}

// The wide text of the first entry, inflated and decoded a piece at a time:
// the entry's bytes are never held whole beside the text they decode to, so
// reading a document takes its text and little more. The size the entry
// claims is checked, never trusted: nothing is allocated beyond what the
// compressed data can inflate to, and never room for more than maxLength
// characters.
class EntryTextReader {
public:
    explicit EntryTextReader(size_t maxLength) : m_maxLength(maxLength) {}

    Result Read(wxInputStream& archive, std::unique_ptr<wchar_t[]>& text, size_t& length)
    {
        wxLogNull quiet; // a broken archive is reported through the result
        const uint64_t n = static_cast<uint64_t>(archive.GetLength());
        wxZipInputStream zip(archive);
        const std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
        if (!entry)
            return {lmxEncodedFile::CodeZipEntry, 0};
        // The stated size is checked before anything is read.
        const wxFileOffset claimed = entry->GetSize();
        if (claimed > static_cast<wxFileOffset>(lmxEncodedFile::kMaxEntrySize))
            return {lmxEncodedFile::CodeTooLarge, 0};
        const size_t wanted = claimed >= 0 ? static_cast<size_t>(claimed) : lmxEncodedFile::kMaxEntrySize + 1u;
        // Deflate expands at most about 1032 times: the text of a plausible
        // stated size gets its room at once; a larger size is a damaged or
        // forged header, and the text's room grows with the data instead.
        const bool plausible = claimed >= 0 && static_cast<uint64_t>(claimed) <= n * 1032u + 65536u;
        size_t filled = 0;
        try {
            // A text beyond maxLength is refused once it is decoded that far:
            // an entry may still end its text early with a NUL.
            if (plausible)
                Grow(std::min(wanted / 2, m_maxLength));
            // Room for a piece and what a piece before carried over.
            std::unique_ptr<uint8_t[]> piece(new uint8_t[kReadPiece + 4]);
            size_t carried = 0;
            while (filled < wanted) {
                // The stream clears all it is asked to fill before it fills
                // it: asked a piece at a time, it clears memory the cache holds.
                zip.Read(piece.get() + carried, std::min(kReadPiece, wanted - filled));
                const size_t got = zip.LastRead();
                filled += got;
                if (!Decode(piece.get(), carried + got, got == 0 || filled == wanted, carried))
                    return {lmxEncodedFile::CodeTooLarge, 0};
                if (got == 0)
                    break;
            }
            if (!Grow(m_length))
                return {lmxEncodedFile::CodeTooLarge, 0};
        } catch (const std::bad_alloc&) {
            return {lmxEncodedFile::CodeBufferSize, 0};
        }
        if (claimed < 0 && filled > lmxEncodedFile::kMaxEntrySize)
            return {lmxEncodedFile::CodeTooLarge, 0};
        if (filled < wanted && claimed >= 0)
            return {lmxEncodedFile::CodeZipSize, 0};
        // A damaged payload can still inflate: only the checksum tells. The zip
        // stream sums what it inflates and, at the entry's end, compares the sum
        // and the length with the entry's; one more read takes it to that end,
        // so the sum is computed once, by the stream.
        uint8_t beyond = 0;
        zip.Read(&beyond, 1);
        if (zip.LastRead() != 0 || zip.GetLastError() != wxSTREAM_EOF)
            return {lmxEncodedFile::CodeZipSize, 0};
        m_text[m_length] = L'\0';
        text = std::move(m_text);
        length = m_length;
        return {};
    }

private:
    static constexpr size_t kReadPiece = 256 * 1024;

    // Room for at least units characters and a terminator; false beyond maxLength.
    bool Grow(size_t units)
    {
        if (units > m_maxLength)
            return false;
        if (m_text && units <= m_capacity)
            return true;
        const size_t capacity = std::min(std::max(units, 2 * m_capacity), m_maxLength);
        std::unique_ptr<wchar_t[]> grown(new wchar_t[capacity + 1]);
        if (m_length > 0)
            std::memcpy(grown.get(), m_text.get(), m_length * sizeof(wchar_t));
        m_text = std::move(grown);
        m_capacity = capacity;
        return true;
    }

    // Decodes the whole units of bytes[0, n) and moves what is left, an odd
    // byte or a high surrogate whose partner may follow, to the front as
    // carried; at the end of the entry a lone high surrogate is decoded as it
    // stands. False beyond maxLength.
    bool Decode(uint8_t* bytes, size_t n, bool last, size_t& carried)
    {
        size_t usable = n & ~size_t(1);
        if (!last && usable >= 2) {
            const uint32_t unit = uint32_t(bytes[usable - 2]) | uint32_t(bytes[usable - 1]) << 8;
            if (unit >= 0xD800 && unit < 0xDC00)
                usable -= 2;
        }
        size_t skip = 0;
        if (!m_started && usable >= 2) {
            m_started = true;
            skip = lmx::HasUtf16Bom(bytes, usable) ? 2 : 0;
        }
        if (!m_ended && usable > skip) {
            // Units beyond maxLength are refused, unless a NUL ends the text right there.
            size_t units = (usable - skip) / 2;
            const bool beyond = units > m_maxLength - m_length;
            if (beyond)
                units = m_maxLength - m_length;
            if (!Grow(m_length + units))
                return false;
            m_length += DecodeEntryText(bytes + skip, 2 * units, m_text.get() + m_length, m_ended);
            if (beyond && !m_ended) {
                const uint8_t* next = bytes + skip + 2 * units;
                if (next[0] != 0 || next[1] != 0)
                    return false;
                m_ended = true;
            }
        }
        carried = n - usable;
        std::memmove(bytes, bytes + usable, carried);
        return true;
    }

    const size_t m_maxLength;
    std::unique_ptr<wchar_t[]> m_text;
    size_t m_capacity = 0;
    size_t m_length = 0;
    bool m_started = false;
    // The text ends at its first NUL; the rest of the entry is only checked.
    bool m_ended = false;
};

bool BuildArchive(const lmxEncodedFile& description, const wchar_t* text, size_t length, Bytes& archive)
{
    wxLogNull quiet;
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory);
        const wxString entryName = description.GetEntryName();
        zip.SetComment(entryName.empty() ? wxString(wxT("no comment")) : entryName);
        if (!zip.PutNextEntry(entryName, wxDateTime::Now()))
            return false;
        // Byte-order mark FF FE and the text, no terminator.
        std::string data("\xFF\xFE", 2);
        lm::AppendUtf16LE(data, text, length);
        if (!zip.WriteAll(data.data(), data.size()) || !zip.Close())
            return false;
    }
    archive.resize(static_cast<size_t>(memory.GetSize()));
    memory.CopyTo(archive.data(), archive.size());
    return memory.IsOk();
}

} // namespace

// ---------------------------------------------------------------------------
// The description

uint8_t lmxEncodedFile::KeyForHeader(const wxString& header)
{
    for (const KindKey& kind : kKindKeys) {
        if (header == kind.header)
            return kind.key;
    }
    return kDefaultKey;
}

lmxEncodedFile::lmxEncodedFile()
    : m_signature(kDefaultSignature), m_entryName(kDefaultEntryName), m_rootName(kDefaultRootName),
      m_typeValue(kDefaultTypeValue), m_typeAttributeName(kTypeAttributeName), m_key(kDefaultKey)
{
}

lmxEncodedFile::lmxEncodedFile(const lmxEncodedFile* other) : lmxEncodedFile()
{
    if (other)
        *this = *other;
}

lmxEncodedFile::lmxEncodedFile(const wxString& header, const wxString& typeValue, uint8_t key) : lmxEncodedFile()
{
    m_header = header;
    m_typeValue = typeValue;
    m_key = key;
}

wxString lmxEncodedFile::GetEntryName() const { return m_entryName.empty() ? wxString(kDefaultEntryName) : m_entryName; }

wxString lmxEncodedFile::GetRootName() const { return m_rootName.empty() ? wxString(kDefaultRootName) : m_rootName; }

wxString lmxEncodedFile::GetTypeValue() const { return m_typeValue.empty() ? wxString(kDefaultTypeValue) : m_typeValue; }

wxString lmxEncodedFile::GetTypeAttributeName(const wxString& fallback) const
{
    return m_typeAttributeName.empty() ? fallback : m_typeAttributeName;
}

// ---------------------------------------------------------------------------
// Reading and writing

int32_t lmxEncodedFile::CheckFile(const wxString& fileName)
{
    struct stat info;
    if (fileName.empty() || ::stat(fileName.fn_str(), &info) != 0)
        return CodeNotFound;
    return S_ISREG(info.st_mode) ? CodeOk : CodeNotAFile;
}

lmxEncodedFile::Result lmxEncodedFile::Read(const wxString& fileName, const lmxEncodedFile& description,
                                            std::unique_ptr<wchar_t[]>& text, size_t& textLength, size_t maxLength)
{
    text.reset();
    textLength = 0;
    const wxString& signature = description.GetSignature();
    const wxString& header = description.GetHeaderText();
    const size_t plain = signature.length() + header.length();
    const int32_t check = CheckFile(fileName);
    if (check != CodeOk)
        return {check, 0};
    InputFile file(fileName);
    if (!file.IsOpen())
        return SystemFailure(CodeOpen);
    const uint64_t length = file.Length();
    if (length >= kMaxFileSize || length < plain)
        return {CodeSize, 0};
    // The file's bytes count against the bound of its text: a longer file is
    // refused by its length before anything of it is read.
    if (maxLength < SIZE_MAX / sizeof(wchar_t) && length > maxLength * sizeof(wchar_t))
        return {CodeTooLarge, 0};
    std::vector<uint8_t> front(plain);
    if (file.ReadAt(0, front.data(), plain) < plain)
        return SystemFailure(CodeSize);
    if (!MatchesText(front.data(), signature))
        return {CodeType, 0};
    if (!MatchesText(front.data() + signature.length(), header))
        return {CodeHeader, 0};
    ArchiveStream archive(file, plain, length - plain, description.GetKey());
    return EntryTextReader(maxLength).Read(archive, text, textLength);
}

lmxEncodedFile::Result lmxEncodedFile::Read(const wxString& fileName, const lmxEncodedFile& description,
                                            wxString& text)
{
    // The string holds a copy of the decoded text: both count against the bound.
    std::unique_ptr<wchar_t[]> decoded;
    size_t length = 0;
    const Result result =
        Read(fileName, description, decoded, length, lmx::GetXmlLimits().bytes / (2 * sizeof(wchar_t)));
    if (result.code == CodeOk)
        text.assign(decoded.get(), length);
    return result;
}

lmxEncodedFile::Result lmxEncodedFile::Read(const wxFileName& fileName, const lmxEncodedFile& description,
                                            wxString& text)
{
    return Read(fileName.GetFullPath(), description, text);
}

lmxEncodedFile::Result lmxEncodedFile::Write(const wxString& fileName, const lmxEncodedFile& description,
                                             const wxString& text)
{
    return Write(fileName, description, text.wc_str(), text.length());
}

lmxEncodedFile::Result lmxEncodedFile::Write(const wxString& fileName, const lmxEncodedFile& description,
                                             const wchar_t* text, size_t length)
{
    Bytes archive;
    if (!BuildArchive(description, text, length, archive))
        return {CodeWrite, 0};
    Scramble(archive.data(), archive.size(), description.GetKey());

    lmx::AtomicFile file;
    if (!file.Open(fileName))
        return {CodeCreate, file.GetLastError()};
    const wxScopedCharBuffer signature = description.GetSignature().utf8_str();
    const wxScopedCharBuffer header = description.GetHeaderText().utf8_str();
    if (!file.Write(signature.data(), signature.length()) || !file.Write(header.data(), header.length()) ||
        !file.Write(archive.data(), archive.size()) || !file.Commit())
        return {CodeWrite, file.GetLastError()};
    return {};
}

lmxEncodedFile::Result lmxEncodedFile::Write(const wxFileName& fileName, const lmxEncodedFile& description,
                                             const wxString& text)
{
    return Write(fileName.GetFullPath(), description, text);
}

lmxEncodedFile::Result lmxEncodedFile::GetFileType(const wxString& fileName, const wxArrayString& headers,
                                                   int32_t& index)
{
    index = -1;
    size_t longest = 0;
    for (const wxString& header : headers)
        longest = std::max(longest, header.length());
    if (longest == 0)
        return {};
    lm::ByteBuffer bytes;
    const Result result =
        ReadFileBytes(fileName, 0, kDefaultSignatureLength + longest, false, bytes, CodeBufferSize);
    if (result.code != CodeOk)
        return result;
    const size_t length = static_cast<size_t>(bytes.GetLength());
    // Every kind shares the one signature, whatever a description holds.
    if (length < kDefaultSignatureLength || !MatchesText(bytes.GetData(), wxString(kDefaultSignature)))
        return {CodeType, 0};
    const size_t s = kDefaultSignatureLength;
    const wxString behind = Latin1(bytes.GetData() + s, length - s);
    for (size_t i = 0; i < headers.size(); ++i) {
        if (behind.StartsWith(headers[i])) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    return {};
}

lmxEncodedFile::Result lmxEncodedFile::ReadHeaderTexts(const wxString& fileName, size_t signatureLength,
                                                       wxString& signature, size_t headerLength, wxString& header)
{
    signature.clear();
    header.clear();
    if (signatureLength == 0 && headerLength == 0)
        return {};
    const size_t total = signatureLength + headerLength;
    lm::ByteBuffer bytes;
    const Result result = ReadFileBytes(fileName, total, total, false, bytes, CodeSize);
    if (result.code != CodeOk)
        return result;
    signature = Latin1(bytes.GetData(), signatureLength);
    header = Latin1(bytes.GetData() + signatureLength, headerLength);
    return {};
}

lmxEncodedFile::Result lmxEncodedFile::ReadHeaderTexts(const wxFileName& fileName, size_t signatureLength,
                                                       wxString& signature, size_t headerLength, wxString& header)
{
    return ReadHeaderTexts(fileName.GetFullPath(), signatureLength, signature, headerLength, header);
}

lmxEncodedFile::Result lmxEncodedFile::ReadSignature(const wxString& fileName, size_t length, wxString& signature)
{
    wxString header;
    return ReadHeaderTexts(fileName, length, signature, 0, header);
}

lmxEncodedFile::Result lmxEncodedFile::ReadSignature(const wxFileName& fileName, size_t length, wxString& signature)
{
    return ReadSignature(fileName.GetFullPath(), length, signature);
}

lmxEncodedFile::Result lmxEncodedFile::CheckSignature(const wxString& fileName, const wxString& expected,
                                                      size_t headerLength, wxString& header)
{
    wxString signature;
    const Result result = ReadHeaderTexts(fileName, expected.length(), signature, headerLength, header);
    if (result.code == CodeOk && !expected.empty() && signature != expected)
        return {CodeType, 0};
    return result;
}

lmxEncodedFile::Result lmxEncodedFile::CheckSignature(const wxFileName& fileName, const wxString& expected,
                                                      size_t headerLength, wxString& header)
{
    return CheckSignature(fileName.GetFullPath(), expected, headerLength, header);
}

wxString lmxEncodedFile::GetErrorText(const wxString& fileName, int32_t code, uint32_t detail)
{
    namespace std_ = lmx::stdtext;
    const lmx::ResText* texts[] = {
        nullptr,
        &std_::ErrorFileCreate,
        &std_::ErrorFileWrite,
        &std_::ErrorFileOpen,
        &std_::ErrorFileRead,
        &std_::ErrorFileNotfound,
        &std_::ErrorFileNotafile,
        &std_::ErrorFileSize,
        &std_::ErrorFileType,
        &std_::ErrorFileHeader2,
        &ErrorZipEntry,
        &ErrorZipSize,
        &ErrorSetBufSize,
    };
    wxString text;
    // A refusal for size is the buffer's error, and says why.
    if (code == CodeTooLarge)
        text = ErrorSetBufSize.Format(fileName) + wxT("\n") + wxString(lmx::XmlNode::GetErrorText(kTooLarge));
    else if (code < 0 || code >= static_cast<int32_t>(sizeof(texts) / sizeof(texts[0])))
        text = std_::ErrorUnknown.Format(fileName);
    else if (texts[code])
        text = texts[code]->Format(fileName);
    if (detail != 0) {
        lmx::AppendIfNotEmpty(text, wxT("\n"));
        text += std_::ErrorSystem.Format(wxString::Format(wxT("%08XH"), detail), lmx::GetSystemErrorText(detail));
    }
    return text;
}

// ---------------------------------------------------------------------------
// The XML form

lmxEncodedXMLFile::lmxEncodedXMLFile(const lmxEncodedFile& description) : lmxEncodedFile(description) { Reset(); }

void lmxEncodedXMLFile::Reset()
{
    m_document = lmx::XmlNode::CreateTopNode(GetRootName().wc_str());
    m_document.AddAttribute(kTypeAttributeName, GetTypeValue().wc_str());
}

lmxEncodedFile::Result lmxEncodedXMLFile::Read(const wxString& fileName, lmx::XmlStreamedContent* streamed)
{
    // Whatever happens, the document read before is replaced: freed first,
    // its memory serves the new one.
    m_document = lmx::XmlNode();
    lmx::XmlResults parse;
    try {
        // Parsed from the decoded buffer itself: no copy of the file's text.
        // A text beyond the XML reader's bounds is refused before it is decoded.
        std::unique_ptr<wchar_t[]> text;
        size_t length = 0;
        const Result result =
            lmxEncodedFile::Read(fileName, *this, text, length, lmx::GetXmlLimits().bytes / sizeof(wchar_t));
        if (result.code != CodeOk) {
            Reset();
            return result;
        }
        // The decoded text ends at its first NUL: its length is where the parse ends too.
        m_document = lmx::XmlNode::ParseString(text.get(), length, GetRootName().wc_str(), &parse, streamed);
    } catch (const std::bad_alloc&) {
        // Memory ran out beside the parse (the parse itself reports it).
        m_document = lmx::XmlNode();
        Reset();
        return {CodeBufferSize, 0};
    }
    if (parse.error == lmx::XmlErrorNone)
        return {};
    if (parse.tooLarge) {
        m_document = lmx::XmlNode();
        Reset();
        return {CodeTooLarge, 0};
    }
    m_line = parse.line;
    m_column = parse.column;
    return {CodeXmlParse, static_cast<uint32_t>(parse.error)};
}

lmxEncodedFile::Result lmxEncodedXMLFile::Write(const wxString& fileName)
{
    lmx::XmlWriter writer = BeginWrite();
    return Write(fileName, writer);
}

lmx::XmlWriter lmxEncodedXMLFile::BeginWrite() const
{
    lmx::XmlWriter writer(true);
    m_document.WriteOpenTo(writer);
    return writer;
}

lmxEncodedFile::Result lmxEncodedXMLFile::Write(const wxString& fileName, lmx::XmlWriter& writer) const
{
    writer.EndAll();
    const std::wstring_view text = writer.GetText();
    return lmxEncodedFile::Write(fileName, *this, text.data(), text.size());
}

wxString lmxEncodedXMLFile::GetErrorText(const wxString& fileName, int32_t code, uint32_t detail)
{
    if (code == CodeXmlParse)
        return ErrorXmlParser.Format(wxString::Format(wxT("%u"), detail), fileName);
    return lmxEncodedFile::GetErrorText(fileName, code, detail);
}

// ---------------------------------------------------------------------------

namespace lmx {

wxFileName CombineFileName(const wxFileName& base, const wxFileName& relative)
{
    wxFileName combined(base);
    for (const wxString& dir : relative.GetDirs())
        combined.AppendDir(dir);
    combined.SetFullName(relative.GetFullName());
    combined.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                       wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
    return combined;
}

bool HasUtf16Bom(const void* bytes, size_t length)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    return length >= 2 && b[0] == 0xFF && b[1] == 0xFE;
}

bool HasUtf8Bom(const void* bytes, size_t length)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    return length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
}

} // namespace lmx
