// Firmware images for first-family drives come as Motorola S-record text
// files. The whole file is read and decoded once, before an update starts:
// it is accepted or refused whole, and an accepted file gives the page writes
// that put exactly its bytes into the flash, which the update then sends from
// memory.
#pragma once

#include "src/comm/zspdatatypes.h"

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <vector>

// One line, read as fgets reads it: up to a line feed or 511 characters.
constexpr size_t kSRecordLineSize = 512;
// The drive takes a record's data rounded up to whole 16-byte rows into a
// 250-byte transfer record: 240 data bytes are the most that fit.
constexpr unsigned kSRecordMaxDataBytes = 240;
constexpr unsigned kSRecordRowBytes = 16;
// The link carries at most 64 bytes in one page write: a longer record goes
// in pieces of this size (a multiple of the row size).
constexpr unsigned kSRecordPageBytes = 64;
// The most bytes the page writes of one file may carry, data and fill: more
// than a drive's flash holds, and a bound on what a file makes the program
// keep in memory.
constexpr size_t kSRecordMaxImageBytes = 4u << 20;

enum class SRecordKind {
    Data,        // S1, S2, S3: programmed
    Termination, // S7, S8, S9: the end of the image
    Other,       // anything else: skipped when programming
};

// The kind of a line by its first two characters.
SRecordKind GetSRecordKind(const char* line);

// One page write of a data record: its bytes go to the flash at address. It
// keeps no more room than one page write carries.
struct SRecordPage {
    uint32_t address = 0;
    // The file's line that holds the record (from 1), for the progress.
    unsigned line = 0;
    ZSP::PageBytes data;
};
static_assert(kSRecordPageBytes <= ZSP::PageBytes::kMaxSize, "a page write fits its page");

enum class SRecordCheck {
    Accepted,
    CannotOpen,
    NotValid,    // a line before the termination record is no record, or no termination record
    NoData,      // nothing to program: a drive would be left without its program
    Contradicts, // two records give different bytes for one address
    TooLarge,    // page writes of more than kSRecordMaxImageBytes
};

// A firmware file decoded for programming.
struct SRecordImage {
    // The page writes in the order of the file's records. A record's last row
    // is filled up to 16 bytes; where the fill lies on bytes that another
    // record gives, it carries those bytes, so that whatever the order of the
    // writes the flash ends up holding exactly the file's bytes.
    std::vector<SRecordPage> pages;
    // Lines read, up to and including the one at which the reading stopped.
    unsigned lineCount = 0;
    // Contradicts: the first address given two different bytes.
    uint32_t conflictAddress = 0;
};

// Reads and decodes the whole file. Accepted when every line up to the first
// termination record (S7, S8, S9) is a well-formed record with a right
// checksum whose data, if any, can be programmed whole (DecodeSRecordLine),
// such a record exists, the records give at least one data byte and no two of
// them give different bytes for one address. Lines after the termination
// record are not read. image.lineCount is set unless the file cannot be opened.
SRecordCheck LoadSRecordFile(const wxString& path, SRecordImage& image);

// LoadSRecordFile(path) == Accepted; lineCount, when given, receives the
// number of lines read, whether the file is accepted or not; it is left
// untouched when the file cannot be opened.
bool CheckSRecordFile(const wxString& path, unsigned* lineCount);

// Decodes an S1, S2 or S3 line into the page writes that program it alone: its
// data, filled with 0xFF up to the next multiple of 16 bytes, cut into pieces of
// at most kSRecordPageBytes at rising addresses. A record without data carries
// nothing and gives no piece. False when the line is no data record, its data
// exceed kSRecordMaxDataBytes or would run past the end of the 32-bit address
// space; nothing is read beyond the line's terminating zero.
bool DecodeSRecordLine(const char* line, std::vector<SRecordPage>& pages);

// The S-record file while a pass reads it, line by line.
class SRecordFile {
public:
    SRecordFile() = default;
    ~SRecordFile() { Close(); }
    SRecordFile(const SRecordFile&) = delete;
    SRecordFile& operator=(const SRecordFile&) = delete;

    bool Open(const wxString& path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    // Reads the next line into the zeroed buffer; false at the end of the file
    // or on a read error.
    bool ReadLine(char (&line)[kSRecordLineSize]);

private:
    std::FILE* m_file = nullptr;
};
