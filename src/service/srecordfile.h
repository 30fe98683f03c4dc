// Firmware images for first-family drives come as Motorola S-record text
// files. The check runs before an update starts and accepts or refuses the
// whole file; the decoding turns one data line into the page writes that
// program it while the update runs.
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

// True when the file is an acceptable S-record file: every line up to the
// first termination record (S7, S8, S9) is a well-formed record with a right
// checksum whose data, if any, can be programmed whole (DecodeSRecordLine),
// and such a record exists. lineCount, when given, receives the
// number of lines read, whether the file is accepted or not; it is left
// untouched when the file cannot be opened.
bool CheckSRecordFile(const wxString& path, unsigned* lineCount);

enum class SRecordKind {
    Data,        // S1, S2, S3: programmed
    Termination, // S7, S8, S9: the end of the image
    Other,       // anything else: skipped when programming
};

// The kind of a line by its first two characters.
SRecordKind GetSRecordKind(const char* line);

// One page write of a data record: its bytes go to the flash at address.
struct SRecordPage {
    uint32_t address = 0;
    ZSP::TransferBuffer data;
};

// Decodes an S1, S2 or S3 line into the page writes that program it: its data,
// filled with 0xFF up to the next multiple of 16 bytes, cut into pieces of at
// most kSRecordPageBytes at rising addresses. A record without data carries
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
