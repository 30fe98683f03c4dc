// CSV files of the one dialect: a text file read whole into memory
// (CsvTextFile) and a file written record by record in UTF-16LE (CsvFileSequential).
#pragma once

#include "common.wx/lmxcsvstring.h"

#include <wx/file.h>
#include <wx/strconv.h>
#include <wx/textfile.h>

#include <cstdint>
#include <memory>
#include <string>

namespace lmx {

class AtomicFile;

class CsvFile {
public:
    CsvFile();
    explicit CsvFile(const wxString& fileName);
    CsvFile(const wxString& separator, const wxString& quote);
    CsvFile(const wxString& fileName, const wxString& separator, const wxString& quote);
    virtual ~CsvFile() = default;
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    virtual void Reset() = 0;
    virtual bool Exists() = 0;
    virtual bool IsOpened() = 0;
    virtual bool Eof() = 0;
    virtual bool AddField(const wxString& value) = 0;
    virtual bool AddTextField(const wxString& value) = 0;
    virtual bool NewLine() = 0;
    virtual bool ReadFields(wxArrayString& fields) = 0;
    virtual wxString ReadLine() = 0;
    virtual bool OpenFile(const wxMBConv& conversion) = 0;
    virtual bool CreateFile() = 0;
    virtual bool CloseFile() = 0;

    // An empty file name keeps the current one.
    bool Create(const wxString& fileName = wxString());
    bool Open(const wxMBConv& conversion);
    bool Open(const wxString& fileName, const wxMBConv& conversion);
    bool Close() { return CloseFile(); }

    void SetSeparator(const wxString& separator) { m_separator = separator; }
    void SetQuote(const wxString& quote) { m_quote = quote; }
    const wxString& GetSeparator() const { return m_separator; }
    const wxString& GetQuote() const { return m_quote; }
    const wxString& GetFileName() const { return m_fileName; }

protected:
    wxString m_fileName;
    wxString m_separator;
    wxString m_quote;
};

// Writes UTF-16LE with the byte-order mark FF FE and CR LF line ends. The
// records go to a temporary file beside the target, which replaces the target
// only when everything was written and the file is closed: a failure, or a
// writer destroyed without Close, leaves the old file as it was.
class CsvFileSequential : public CsvFile {
public:
    CsvFileSequential();
    // Opens that file for reading at once.
    explicit CsvFileSequential(const wxString& fileName);
    CsvFileSequential(const wxString& separator, const wxString& quote);
    CsvFileSequential(const wxString& fileName, const wxString& separator, const wxString& quote);
    ~CsvFileSequential() override;

    void Reset() override;
    bool Exists() override;
    bool IsOpened() override;
    bool Eof() override;
    bool AddField(const wxString& value) override;
    bool AddTextField(const wxString& value) override;
    bool NewLine() override;
    bool ReadFields(wxArrayString& fields) override;
    wxString ReadLine() override;
    bool OpenFile(const wxMBConv& conversion) override;
    bool CreateFile() override;
    bool CloseFile() override;

    // With keep set, Create and Close fail rather than replace a file that exists.
    void SetKeepExisting(bool keep) { m_keepExisting = keep; }
    // A log rather than a save: Create empties the target itself and every record
    // lands in it as written, so what was written survives a crash or an abrupt end.
    void SetWriteThrough(bool writeThrough) { m_writeThrough = writeThrough; }
    // Hands what was written in write-through mode to the disk; false on failure.
    bool Flush();
    // The system error of the create, write or close step that failed; 0 when none did.
    uint32_t GetLastError() const { return m_lastError; }

    // Writes text as it is (no escaping, no quoting); the start-of-line mark stays.
    bool AddFieldUnmangled(const wxString& text);
    // The same for text already in the file's UTF-16LE form.
    bool AddFieldUnmangledUtf16LE(const char* bytes, size_t size);
    bool AddRecord(const CsvString& record);

private:
    bool Write(const wxString& text);
    bool WriteBytes(const char* data, size_t size);
    bool WriteDirect(const char* data, size_t size);

    // Reading.
    wxFile m_file;
    // Writing a created file: its temporary twin, renamed over it when closed.
    std::unique_ptr<AtomicFile> m_writer;
    // Writing a created file in write-through mode: the target itself.
    wxFile m_direct;
    bool m_writeThrough = false;
    bool m_atLineStart = true;
    bool m_writeFailed = false;
    bool m_keepExisting = false;
    uint32_t m_lastError = 0;
};

// The text file a CsvTextFile reads: read whole, within a bound of its size
// and its number of lines, both taken before room for its text or lines is.
class CsvTextBuffer : public wxTextFile {
public:
    // What a table may take: its bytes and its lines, each a share of the
    // XML reader's bound of what a read may take (GetXmlLimits().bytes). A
    // file's every byte can cost about twenty in memory (the byte, its wide
    // character, the line it lands in, the fields split from it and what a
    // reader builds from them); every line a few kilobytes at most (its
    // string and a reader's message about it).
    static constexpr uint64_t kBoundPerByte = 20;
    static constexpr uint64_t kBoundPerLine = 2560;
    static uint64_t MaxBytes();
    static uint64_t MaxLines();

    // True when the last Open refused the file for its size or its lines.
    bool IsTooLarge() const { return m_tooLarge; }

protected:
    bool OnOpen(const wxString& name, wxTextBufferOpenMode mode) override;
    bool OnClose() override;
    bool OnRead(const wxMBConv& conversion) override;

private:
    bool ReadLines(const wchar_t* text, size_t length);

    wxFile m_input;
    bool m_tooLarge = false;
};

// Reads a whole text file into memory; lines that end inside a quoted field are
// joined with the next one (the line break kept as backslash and "n"). A
// file beyond the bound of CsvTextBuffer is refused (IsTooLarge).
class CsvTextFile : public CsvFile {
public:
    using CsvFile::CsvFile;
    ~CsvTextFile() override;

    // The last Open failed because the file is beyond what a table may take.
    bool IsTooLarge() const { return m_text.IsTooLarge(); }
    // What follows a failed Open's error when the file was refused for its
    // size (a line that says so), else nothing.
    wxString RefusalReason() const;

    void Reset() override;
    bool Exists() override;
    bool IsOpened() override;
    bool Eof() override;
    bool AddField(const wxString& value) override;
    bool AddTextField(const wxString& value) override;
    bool NewLine() override;
    bool ReadFields(wxArrayString& fields) override;
    wxString ReadLine() override;
    bool OpenFile(const wxMBConv& conversion) override;
    bool CreateFile() override;
    bool CloseFile() override;

private:
    void JoinQuotedLineBreaks();

    CsvTextBuffer m_text;
    wxString m_line;
    size_t m_readIndex = 0;
};

} // namespace lmx
