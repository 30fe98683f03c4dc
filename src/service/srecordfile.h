// Firmware images for first-family drives come as Motorola S-record text
// files. The check runs before an update starts and accepts or refuses the
// whole file; the decoding turns one data line into a flash-write record while
// the update runs.
#pragma once

#include "src/comm/zspdatatypes.h"

#include <wx/string.h>

#include <cstdint>
#include <cstdio>

// One line, read as fgets reads it: up to a line feed or 511 characters.
constexpr size_t kSRecordLineSize = 512;
// The drive takes a record's data rounded up to whole 16-byte rows into a
// 250-byte transfer record: 240 data bytes are the most that fit.
constexpr unsigned kSRecordMaxDataBytes = 240;
constexpr unsigned kSRecordRowBytes = 16;

// True when the file is an acceptable S-record file: every line up to the
// first termination record (S7, S8, S9) is a well-formed record with a right
// checksum, and such a record exists. lineCount, when given, receives the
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

// Decodes an S1, S2 or S3 line into its address and a record holding its data,
// filled with 0xFF up to the next multiple of 16 bytes. False when the line is
// no data record or its data do not fit one record; nothing is read beyond the
// line's terminating zero.
bool DecodeSRecordLine(const char* line, uint32_t& address, ZSP::TransferBuffer& record);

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
